/*
 * Checks image and title overlays at three stages: as built layers, as exported pixels and as
 * layers that follow a player item. The helpers put bright overlays on a flat black clip, so a
 * pixel's luma tells whether, and how strongly, an overlay covers it. The export tests pass a
 * built composition through exportComposition and read the written movie back as pictures, 30 to
 * the second, so picture 30 shows the time 1 s. The player test moves the main run loop's clock
 * itself and reads the overlay's presentation opacity instead of pixels.
 */
#include "editing/engine/tests/EngineTestSupport.h"
#include "platform/media/tests/MediaFixtures.h"
#include "platform/media/tests/SampleReading.h"

#include "editing/engine/ZKCompositionEsecExporter.h"
#include "editing/overlays/ZKCompositionEsecBuilderFactory.h"
#include "editing/overlays/ZKImageEsecItem.h"
#include "editing/overlays/ZKImageLayerCompositionEsecBuilder.h"
#include "editing/overlays/ZKImageLayerEsecComposition.h"
#include "editing/overlays/ZKOverlayCompositionEsec.h"
#include "editing/overlays/ZKOverlayCompositionEsecBuilder.h"
#include "editing/overlays/ZKPlayerItemAdditions.h"
#include "editing/overlays/ZKTitleEsecItem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/media/AssetImageGenerator.h"
#include "platform/media/Player.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

using namespace tov;

namespace {

constexpr double kTick = 1.0 / 60.0;
// Video-range luma of white and black, and a threshold between them.
constexpr int kWhite = 235;
constexpr int kBlack = 16;
constexpr int kLit = 128;

MediaTime seconds(double s) { return MediaTime::makeWithSeconds(s, 600); }

std::shared_ptr<Image> whiteImage(int width, int height)
{
    // Every byte is 255, so the image is white and opaque whatever order the four channels have.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 255);
    return Image::fromPixels(width, height, pixels.data(), width * 4).releaseValue();
}

std::shared_ptr<ZKTimelineEsec> timelineOf(std::shared_ptr<ZKVideoEsecItem> video)
{
    auto timeline = std::make_shared<ZKTimelineEsec>();
    timeline->setVideos({ std::move(video) });
    return timeline;
}

std::shared_ptr<ZKImageEsecItem> imageItem(Rect frame, std::optional<std::pair<double, double>> startAndLength = std::nullopt)
{
    auto item = ZKImageEsecItem::initWithImage(whiteImage(16, 16));
    item->frame = frame;
    if (startAndLength) {
        item->startTimeInTimeline = seconds(startAndLength->first);
        item->timeRange = TimeRange::make(MediaTime::zero(), seconds(startAndLength->second));
    }
    return item;
}

// Runs an export to its end and returns the path or URL that the completion reports. The
// completion fills url and done by reference, so the wait on done has to come before the return. A
// failed export is recorded as a test failure but does not stop the caller, whose later check on
// the number of pictures then ends the test.
std::string exportComposition(std::shared_ptr<ZKCompositionEsec> composition, const std::string& name)
{
    auto exporter = ZKCompositionEsecExporter::initWithCompressVideoComposition(std::move(composition));
    exporter->setDestFilePath(test::temporaryPath(name));
    bool done = false;
    std::string url;
    exporter->beginCompressVideoExportWithProgressHandleCompletion({}, [&](const std::string& written, const std::optional<Error>& error) {
        EXPECT_FALSE(error) << error->toString();
        url = written;
        done = true;
    });
    EXPECT_TRUE(test::runMainAndClockUntil([&] { return done; }, 600, 0.1, 180));
    test::waitForWorkers();
    RunLoop::main().runUntilIdle();
    return url;
}

// Lit pixels of a row, and of a column within rows [top, bottom).
int litInRow(const test::LumaPicture& p, int y)
{
    int n = 0;
    for (int x = 0; x < p.width; ++x)
        n += p.at(x, y) > kLit;
    return n;
}

int litInColumn(const test::LumaPicture& p, int x, int top, int bottom)
{
    int n = 0;
    for (int y = top; y < bottom; ++y)
        n += p.at(x, y) > kLit;
    return n;
}

// How many rows of [top, bottom) hold lit pixels: the ink's height.
int inkHeight(const test::LumaPicture& p, int top, int bottom)
{
    int first = -1, last = -1;
    for (int y = top; y < bottom; ++y) {
        if (litInRow(p, y)) {
            last = y;
            if (first < 0)
                first = y;
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

// Moves the clock in steps of one tick and, after each, lets the main loop run until the player is
// no longer waiting for data. One large step could outrun the decoding and leave the overlay's
// time behind the clock.
void playFor(Player& player, double seconds)
{
    for (double elapsed = 0; elapsed < seconds; elapsed += kTick) {
        RunLoop::main().advance(kTick);
        test::runMainUntil([&] { return player.timeControlStatus() != PlayerTimeControlStatus::WaitingToPlayAtSpecifiedRate; });
    }
}

// Builds a two-second title over a black clip of the same length, so 25, 50 and 75 % of the title
// fall on pictures 15, 30 and 45. The cast gives null if the builder returns another kind of
// composition.
std::shared_ptr<ZKOverlayCompositionEsec> titled(const std::string& name, bool largeFont)
{
    auto title = ZKTitleEsecItem::titleItemWithCompressVideoTextImage("Tovanique", whiteImage(160, 120));
    title->animateImage = true;
    title->useLargeFont = largeFont;
    title->startTimeInTimeline = MediaTime::zero();
    title->timeRange = TimeRange::make(MediaTime::zero(), seconds(2));
    auto timeline = timelineOf(test::flatClipItem(name, 1280, 720, kBlack, 2));
    timeline->titles = { title };
    return std::dynamic_pointer_cast<ZKOverlayCompositionEsec>(ZKOverlayCompositionEsecBuilder::initWithCompressVideoTimeline(timeline)->buildCompressVideoComposition());
}

} // namespace

// An empty frame counts as not placed. On its own such an item yields no layer, but the builder
// gives it the whole render rectangle first.
TEST(ZKImageEsecItem, AnUnplacedItemGetsTheRenderRectangleInsideTheBuilderAndNoLayerOutside)
{
    auto item = imageItem(Rect());
    EXPECT_EQ(item->buildCompressVideoLayer(), nullptr) << "logged: you should set frame first";
    EXPECT_EQ(ZKImageEsecItem::initWithImage(nullptr)->buildCompressVideoLayer(), nullptr);

    auto builder = ZKImageLayerCompositionEsecBuilder::initWithCompressVideoTimeline(timelineOf(test::flatClipItem("plain.mp4", 160, 90, kBlack, 1)));
    builder->timeline->imageItems = { item };
    auto built = std::dynamic_pointer_cast<ZKImageLayerEsecComposition>(builder->buildCompressVideoComposition());
    ASSERT_TRUE(built && built->imageLayer);
    EXPECT_EQ(built->imageLayer->bounds(), Rect(0, 0, 160, 90));
    // The builder writes the rectangle into the shared item itself, so the item stays placed after
    // the build.
    EXPECT_EQ(item->frame, Rect(0, 0, 160, 90));
    ASSERT_EQ(built->imageLayer->sublayers().size(), 1u);
    EXPECT_EQ(built->imageLayer->sublayers()[0]->frame(), Rect(0, 0, 160, 90));
    EXPECT_TRUE(built->imageLayer->sublayers()[0]->masksToBounds());

    builder->timeline->imageItems.clear();
    EXPECT_EQ(builder->buildImageLayer(), nullptr);
}

// The fade takes the first and the last quarter of the range. Here the range is [2 s, 6 s), so it
// rises from 2 to 3 s, holds, and falls from 5 to 6 s; 2.5 s is halfway up and gives 0.5.
TEST(ZKImageEsecItem, FadesInAndOutOverItsRangeAndStaysShownWithoutOne)
{
    auto fading = imageItem(Rect(0, 0, 10, 10), std::pair { 2.0, 4.0 });
    auto layer = fading->buildCompressVideoLayer();
    ASSERT_TRUE(layer);
    // The layer's own opacity is 0 so that the image is hidden wherever the animation gives no
    // value.
    EXPECT_EQ(layer->opacity(), 0);
    ASSERT_EQ(layer->mediaAnimations().size(), 1u);
    const auto& fade = *layer->mediaAnimations()[0];
    EXPECT_FALSE(fade.removedOnCompletion);
    struct Case {
        double time;
        double opacity;
    } cases[] = { { 1, 0 }, { 2, 0 }, { 2.5, 0.5 }, { 3, 1 }, { 4, 1 }, { 5, 1 }, { 5.5, 0.5 }, { 6, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        // valueAt may return nothing outside the animation; the layer's own opacity then applies,
        // as it would on screen.
        EXPECT_NEAR(fade.valueAt(c.time, layer->opacity()).value_or(layer->opacity()), c.opacity, 1e-9);
    }

    auto still = imageItem(Rect(0, 0, 10, 10));
    EXPECT_EQ(still->makeFadeInFadeOutAnimation(), nullptr);
    auto shown = still->buildCompressVideoLayer();
    EXPECT_EQ(shown->opacity(), 1);
    EXPECT_TRUE(shown->mediaAnimations().empty());
}

// Overlay frames count y upwards from the bottom, while picture rows count downwards from the top.
// The frame (0, 0, 80, 45) therefore covers rows 45 to 89, and its centre is read at (40, 67); the
// one at (80, 45) lands in the top right, read at (120, 22).
TEST(ZKImageLayerCompositionEsecBuilder, ExportDrawsImagesFromTheBottomLeftAndFadesThem)
{
    auto timeline = timelineOf(test::flatClipItem("dark.mp4", 160, 90, kBlack, 2));
    // Half size at (0, 0): the bottom-left quarter, for the whole clip.
    auto corner = imageItem(Rect(0, 0, 80, 45));
    // The top-right quarter, fading over [0.2 s, 1.8 s).
    auto fading = imageItem(Rect(80, 45, 80, 45), std::pair { 0.2, 1.6 });
    timeline->imageItems = { corner, fading };
    auto built = ZKCompositionEsecBuilderFactory().builderCompressVideoForTimelineWithType(timeline, 3)->buildCompressVideoComposition();
    ASSERT_TRUE(built);
    auto pictures = test::readPictures(Asset::createWithURL(exportComposition(built, "images.mp4")));
    // Two seconds at 30 pictures a second make about 60; one fewer is accepted, and the highest
    // index used below is 54.
    ASSERT_GE(pictures.size(), 59u);

    const auto& p = pictures[30];
    EXPECT_GT(p.at(40, 67), kWhite - 20);
    // The top-left and bottom-right quarters hold no image and must stay black, which catches a
    // flipped or stretched overlay.
    EXPECT_LT(p.at(40, 22), kBlack + 20);
    EXPECT_LT(p.at(120, 67), kBlack + 20);
    // 0, 12.5, 25, 75, 87.5 and 100 % of the fading image's range.
    struct Case {
        size_t frame;
        double opacity;
    } cases[] = { { 6, 0 }, { 12, 0.5 }, { 18, 1 }, { 42, 1 }, { 48, 0.5 }, { 54, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        // Blends linearly between black and white: opacity 0.5 expects 16 + 219 * 0.5 = 125.5. The
        // margin of 14 leaves room for encoding and rounding.
        EXPECT_NEAR(pictures[c.frame].at(120, 22), kBlack + (kWhite - kBlack) * c.opacity, 14);
        EXPECT_GT(pictures[c.frame].at(40, 67), kWhite - 20) << "without a range the image stays shown";
    }
}

TEST(ZKPlayerItemAdditions, TheImageCompositionsItemCarriesASynchronizedLayerThatFollowsItsTime)
{
    auto timeline = timelineOf(test::flatClipItem("synced.mp4", 160, 90, kBlack, 2));
    auto fading = imageItem(Rect(0, 0, 80, 45), std::pair { 0.2, 1.6 });
    timeline->imageItems = { fading };
    auto built = std::dynamic_pointer_cast<ZKImageLayerEsecComposition>(
        ZKImageLayerCompositionEsecBuilder::initWithCompressVideoTimeline(timeline)->buildCompressVideoComposition());
    ASSERT_TRUE(built);
    auto item = built->makeCompressVideoPlayable();
    auto sync = ZKPlayerItemAdditions::syncLayer(*item);
    ASSERT_TRUE(sync);
    // The layer must be bound to this very item, since its time is what the overlay's animation
    // follows.
    EXPECT_EQ(sync->playerItem(), item);
    ASSERT_EQ(sync->sublayers().size(), 1u);
    EXPECT_EQ(sync->sublayers()[0], built->imageLayer);
    const auto overlay = built->imageLayer->sublayers()[0];
    // An export made meanwhile leaves the overlay with the player.
    ASSERT_TRUE(built->makeCompressVideoExportable());
    // The overlay's parent is the image layer and its grandparent the synchronized layer. Had the
    // export taken the image layer into its own tree, this chain would be broken and the player
    // would lose the overlay.
    EXPECT_EQ(overlay->superlayer()->superlayer(), sync);

    auto player = Player::createWithPlayerItem(item);
    ASSERT_TRUE(test::runMainUntil([&] { return item->status() == PlayerItemStatus::ReadyToPlay; }));
    // 12.5 % of the image's range.
    bool sought = false;
    player->seekToTime(seconds(0.4), [&](bool) { sought = true; });
    ASSERT_TRUE(test::runMainUntil([&] { return sought; }));
    // The range starts at 0.2 s and lasts 1.6 s, so 0.4 s is 0.2 / 1.6 = 12.5 % into it, halfway
    // through the fade-in.
    EXPECT_NEAR(overlay->presentationOpacity(), 0.5, 1e-6);
    // Still while paused.
    RunLoop::main().advance(0.5);
    // The clock has moved on by half a second but the item's time has not; an animation tied to
    // the clock would have reached full opacity by now.
    EXPECT_NEAR(overlay->presentationOpacity(), 0.5, 1e-6);
    player->play();
    playFor(*player, 0.1);
    player->pause();
    // Playing on to about 0.5 s is 0.3 / 1.6 = 18.75 % of the range, an opacity near 0.75; 0.6
    // leaves room for a late start.
    EXPECT_GT(overlay->presentationOpacity(), 0.6);
    // Has to be cleared before the second seek, or the wait below would end at once on the first
    // seek's result.
    sought = false;
    player->seekToTime(seconds(0.2), [&](bool) { sought = true; });
    ASSERT_TRUE(test::runMainUntil([&] { return sought; }));
    EXPECT_NEAR(overlay->presentationOpacity(), 0, 1e-6) << "jumps back with the seek";
}

// The item owns its layer. The weak pointer shows when the last owner is gone, which works only
// after the test has dropped its own pointers.
TEST(ZKPlayerItemAdditions, TheSyncLayerIsReplacedBySecondSetAndDiesWithItsItem)
{
    auto item = PlayerItem::createWithURL(test::makeClip("any.mp4", {}));
    EXPECT_EQ(ZKPlayerItemAdditions::syncLayer(*item), nullptr);
    auto first = SynchronizedLayer::synchronizedLayerWithPlayerItem(item);
    auto second = SynchronizedLayer::synchronizedLayerWithPlayerItem(item);
    ZKPlayerItemAdditions::setSyncLayer(*item, first);
    ZKPlayerItemAdditions::setSyncLayer(*item, second);
    EXPECT_EQ(ZKPlayerItemAdditions::syncLayer(*item), second);
    std::weak_ptr<SynchronizedLayer> kept = second;
    first.reset();
    second.reset();
    ASSERT_FALSE(kept.expired()) << "the item holds it";
    ZKPlayerItemAdditions::setSyncLayer(*item, nullptr);
    EXPECT_EQ(ZKPlayerItemAdditions::syncLayer(*item), nullptr);
    EXPECT_TRUE(kept.expired());

    auto again = SynchronizedLayer::synchronizedLayerWithPlayerItem(item);
    ZKPlayerItemAdditions::setSyncLayer(*item, again);
    kept = again;
    again.reset();
    // Lets loading settle before the item is released, whether it succeeds or fails.
    test::runMainUntil([&] { return item->status() != PlayerItemStatus::Unknown; });
    item.reset();
    // Passes only if nothing else keeps the item alive, the layer included: a strong reference
    // from the layer back to its item would form a cycle and neither would go.
    EXPECT_TRUE(kept.expired());
}

TEST(ZKOverlayCompositionEsecBuilder, TitlesFadeSpinAndPopOverTheExportedPicture)
{
    auto built = titled("titled.mp4", false);
    ASSERT_TRUE(built && built->titleLayer);
    EXPECT_EQ(built->titleLayer->bounds(), Rect(0, 0, 1280, 720));
    std::string url = exportComposition(built, "titles.mp4");
    auto pictures = test::readPictures(Asset::createWithURL(url));
    ASSERT_GE(pictures.size(), 59u);

    // The text, centred on y = 470: nothing at the title's start, there from 25 to 75 %.
    EXPECT_EQ(inkHeight(pictures[0], 0, 720), 0);
    for (size_t frame : { 15u, 30u, 45u }) {
        SCOPED_TRACE(frame);
        // Rows 420 to 519 hold the text alone; the picture at rest ends at row 330.
        int ink = inkHeight(pictures[frame], 420, 520);
        EXPECT_GT(ink, 30);
        EXPECT_GT(litInRow(pictures[frame], 470), 100);
    }
    // The picture (160 x 120 around (620, 270)) at rest, after the spin and the pop.
    const auto& rest = pictures[40];
    EXPECT_NEAR(litInRow(rest, 270), 160, 4);
    EXPECT_NEAR(litInColumn(rest, 620, 150, 400), 120, 4);
    // Edge-on during the spin.
    int narrowest = 1280;
    for (size_t frame = 6; frame < 30; ++frame)
        narrowest = std::min(narrowest, litInRow(pictures[frame], 270));
    EXPECT_LT(narrowest, 160 * 0.3);
    // The pop: larger than at rest once the spin is over.
    EXPECT_GT(litInColumn(pictures[30], 620, 150, 400), 120 * 1.12);

    // One frame mid-spin with the text, kept as PNG to look at.
    auto generator = AssetImageGenerator::create(Asset::createWithURL(url));
    // With zero tolerance on both sides the generator must return the picture at 23/30 s itself,
    // not a neighbour.
    generator->requestedTimeToleranceBefore = MediaTime::zero();
    generator->requestedTimeToleranceAfter = MediaTime::zero();
    auto frame = generator->copyCGImageAtTime(MediaTime::make(23, 30));
    ASSERT_FALSE(frame.isError()) << frame.error().toString();
    auto png = frame.value()->pngData();
    ASSERT_FALSE(png.isError());
    std::string path = test::temporaryPath("title.png");
    if (const char* keep = std::getenv("TOV_TITLE_FRAME_PNG"))
        path = keep;
    // The stream is a temporary, destroyed at the end of this statement; the file is thus written
    // out and closed before it is read back below.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.value().data()), std::streamsize(png.value().size()));
    auto decoded = Image::fromFile(path);
    ASSERT_FALSE(decoded.isError());
    EXPECT_EQ(decoded.value()->pixelSize(), (Size { 1280, 720 }));
}

TEST(ZKOverlayCompositionEsecBuilder, LargeTitleTextIsTallerAndNoTitlesMeansNoAnimationTool)
{
    // Indexed by the loop's bool: 0 holds the normal font, 1 the large one. A failed ASSERT leaves
    // the test, so neither is read unset.
    int heights[2];
    for (bool large : { false, true }) {
        auto built = titled(large ? "large.mp4" : "small.mp4", large);
        auto session = built->makeCompressVideoExportable();
        ASSERT_TRUE(session && session->videoComposition && session->videoComposition->animationTool);
        EXPECT_FALSE(built->videoComposition->animationTool) << "the stored composition stays without a tool";
        // Reads straight through the session's video composition, without writing a movie. At 1 s
        // the title is halfway through its range, when its text is fully shown.
        auto pictures = test::readPictures(built->composition->copy(), session->videoComposition, TimeRange::make(seconds(1), seconds(0.05)));
        ASSERT_FALSE(pictures.empty());
        // The band reaches down to row 560, further than for the normal font, to leave room for
        // the taller text.
        heights[large] = inkHeight(pictures.front(), 420, 560);
    }
    EXPECT_GT(heights[1], heights[0] + 4) << heights[0] << " vs " << heights[1];

    auto timeline = timelineOf(test::flatClipItem("untitled.mp4", 64, 36, kBlack, 1));
    auto built = std::dynamic_pointer_cast<ZKOverlayCompositionEsec>(ZKOverlayCompositionEsecBuilder::initWithCompressVideoTimeline(timeline)->buildCompressVideoComposition());
    EXPECT_EQ(built->titleLayer, nullptr);
    auto session = built->makeCompressVideoExportable();
    ASSERT_TRUE(session && session->videoComposition);
    // Without titles the export still has a video composition, only no tool, and the playable item
    // gets no synchronized layer.
    EXPECT_FALSE(session->videoComposition->animationTool);
    EXPECT_EQ(ZKPlayerItemAdditions::syncLayer(*built->makeCompressVideoPlayable()), nullptr);
}
