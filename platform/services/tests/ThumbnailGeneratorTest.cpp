/*
 * Runs thumbnail requests on real files made on the spot, such as photos, clips, PDFs and broken
 * data, and checks the sizes, colours and errors that come back. Most tests go through a helper
 * that gives each request its own serial queue, records the updates with the thread they came on,
 * and returns once the queue has drained. Sizes are in points and are multiplied by the scale to
 * give the pixel box a picture must fit. The last tests cover cancelling and replacing the shared
 * generator.
 */
#include "MediaFixtures.h"
#include "PreviewTestFiles.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/services/ThumbnailGenerator.h"

#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <mutex>

namespace tov {
namespace {

// One call of the update handler. The thread flag is taken as the call arrives, since it could not
// be found out later.
struct Update {
    std::shared_ptr<ThumbnailRepresentation> representation;
    ThumbnailRepresentationType type;
    std::optional<Error> error;
    bool onMainThread;
};

// Collects a request's updates, from whatever thread they come.
struct Recorder {
    // Guards updates, which a background queue fills while the test may be asking for the count.
    std::mutex mutex;
    std::vector<Update> updates;

    ThumbnailGenerator::UpdateHandler handler()
    {
        // Holds this, so the recorder must outlive the delivery of the request's updates.
        return [this](std::shared_ptr<ThumbnailRepresentation> representation, ThumbnailRepresentationType type, std::optional<Error> error) {
            std::lock_guard lock(mutex);
            updates.push_back({ std::move(representation), type, std::move(error), RunLoop::main().isCurrentThread() });
        };
    }
    size_t count()
    {
        std::lock_guard lock(mutex);
        return updates.size();
    }
};

// Runs one request on a serial queue of its own and waits until the queue is done,
// so everything the request will ever deliver has been delivered.
std::vector<Update> thumbnailsOf(const std::string& path, Size size, double scale, uint32_t types = kThumbnailRepresentationTypesAll)
{
    auto queue = DispatchQueue::createSerial("test.thumbnails");
    auto generator = ThumbnailGenerator::create(queue);
    Recorder recorder;
    generator->generateRepresentationsForRequest(ThumbnailRequest::create(path, size, scale, types), recorder.handler());
    // On a serial queue this empty block runs after the work queued before it. The list is then
    // complete and can be read without the lock.
    queue->sync([] {});
    return recorder.updates;
}

// Takes a position as fractions of the width and height from the top left. The min() keeps a
// fraction of 1 inside the picture: on 954 pixels it gives 954, which becomes 953. Pixels are four
// bytes in the order blue, green, red, alpha, and rows are stride bytes apart.
Color colorAt(const Image& image, double fx, double fy)
{
    const int x = std::min(image.pixelWidth() - 1, static_cast<int>(fx * image.pixelWidth()));
    const int y = std::min(image.pixelHeight() - 1, static_cast<int>(fy * image.pixelHeight()));
    const uint8_t* p = image.data() + y * image.stride() + x * 4;
    return Color::fromRGBA(p[2] / 255.0, p[1] / 255.0, p[0] / 255.0, p[3] / 255.0);
}

TEST(ThumbnailGenerator, APhotoFitsTheSizeTimesTheScaleInEveryKindAskedFor)
{
    const std::string path = test::temporaryPath("IMG_0001.JPG");
    test::writeQuartersJPEG(path, 4032, 3024);
    auto updates = thumbnailsOf(path, { 318, 240 }, 3);
    ASSERT_EQ(updates.size(), 3u);
    // From the roughest kind to the best, so a caller can show something early and replace it.
    const ThumbnailRepresentationType order[] = { ThumbnailRepresentationType::Icon, ThumbnailRepresentationType::LowQualityThumbnail,
        ThumbnailRepresentationType::Thumbnail };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(updates[i].type, order[i]);
        EXPECT_FALSE(updates[i].error);
        EXPECT_FALSE(updates[i].onMainThread) << "updates come on a background queue";
        ASSERT_TRUE(updates[i].representation && updates[i].representation->image);
        EXPECT_EQ(updates[i].representation->type, order[i]);
    }
    const Image& thumbnail = *updates[2].representation->image;
    // 4032 x 3024 into 954 x 720 pixels: the width limits, 3024 x 954 / 4032 = 715.5.
    EXPECT_EQ(thumbnail.pixelWidth(), 954);
    // The 715.5 is rounded up.
    EXPECT_EQ(thumbnail.pixelHeight(), 716);
    EXPECT_EQ(thumbnail.scale(), 3);
    // In points the result is 954 / 3 = 318 by 716 / 3 = 238.7, inside the box asked for.
    EXPECT_LE(thumbnail.size().width, 318);
    EXPECT_LE(thumbnail.size().height, 240);
    // The middle of each quarter, in the order of kQuarterColors, well away from the edges where
    // scaling and JPEG mix neighbouring colours.
    const double quarters[4][2] = { { 0.25, 0.25 }, { 0.75, 0.25 }, { 0.75, 0.75 }, { 0.25, 0.75 } };
    for (int q = 0; q < 4; ++q) {
        SCOPED_TRACE(q);
        Color seen = colorAt(thumbnail, quarters[q][0], quarters[q][1]);
        EXPECT_TRUE(test::colorNear(seen, test::kQuarterColors[q])) << test::describe(seen);
    }
    const Image& low = *updates[1].representation->image;
    // The low-quality kind ignores the request's scale of 3 and fits 318 x 240 pixels: 3024 x 318
    // / 4032 = 238.5, rounded up to 239.
    EXPECT_EQ(low.scale(), 1);
    EXPECT_EQ(low.pixelWidth(), 318);
    EXPECT_EQ(low.pixelHeight(), 239);
    const Image& icon = *updates[0].representation->image;
    EXPECT_EQ(icon.pixelWidth(), 954);
    // The bottom left quarter, so the icon carries the picture itself the right way up.
    EXPECT_TRUE(test::colorNear(colorAt(icon, 0.25, 0.75), test::kQuarterColors[3]));
    EXPECT_TRUE(test::colorNear(colorAt(icon, 0.5, 0.003), Color::white())) << "the icon's card shows at its edge";

    // Only the kinds asked for; a small picture is never enlarged.
    const std::string small = test::temporaryPath("small.png");
    test::writeQuartersPNG(small, 40, 30);
    // A mask with a single kind must give a single update. The box is 954 x 720 pixels, yet the
    // picture keeps its 40 x 30.
    auto one = thumbnailsOf(small, { 318, 240 }, 3, static_cast<uint32_t>(ThumbnailRepresentationType::Thumbnail));
    ASSERT_EQ(one.size(), 1u);
    ASSERT_TRUE(one[0].representation);
    EXPECT_EQ(one[0].type, ThumbnailRepresentationType::Thumbnail);
    EXPECT_EQ(one[0].representation->image->pixelWidth(), 40);
    EXPECT_EQ(one[0].representation->image->pixelHeight(), 30);
}

TEST(ThumbnailGenerator, AClipGivesItsUprightFirstPictureAndAPDFItsFirstPage)
{
    test::ClipSpec spec;
    spec.width = 320;
    spec.height = 180;
    spec.seconds = 1;
    spec.frameNumber = true;
    auto clip = thumbnailsOf(test::makeClip("clip.mp4", spec), { 106, 80 }, 2, static_cast<uint32_t>(ThumbnailRepresentationType::Thumbnail));
    ASSERT_EQ(clip.size(), 1u);
    ASSERT_TRUE(clip[0].representation) << (clip[0].error ? clip[0].error->toString() : "");
    const Image& picture = *clip[0].representation->image;
    // 320 x 180 into 212 x 160 pixels: the width limits, and 180 x 212 / 320 = 119.25 gives 119
    // rows.
    EXPECT_EQ(picture.pixelWidth(), 212);
    EXPECT_EQ(picture.pixelHeight(), 119);
    EXPECT_EQ(picture.scale(), 2);
    // The number drawn into the frame shows which one was taken; 0 is the first.
    EXPECT_EQ(test::readFrameNumber(picture), 0);

    spec.frameNumber = false;
    // A quarter turn that sends (x, y) to (180 - y, x), so the stored corner (0, 0) lands at (180,
    // 0), the top right of a 180 x 320 picture.
    spec.transform = AffineTransform { 0, 1, -1, 0, 180, 0 };
    auto portrait = thumbnailsOf(test::makeClip("portrait.mp4", spec), { 106, 80 }, 2, static_cast<uint32_t>(ThumbnailRepresentationType::Thumbnail));
    ASSERT_EQ(portrait.size(), 1u);
    ASSERT_TRUE(portrait[0].representation);
    const Image& upright = *portrait[0].representation->image;
    // Now the height limits: 180 x 160 / 320 = 90. Sizing by the stored 320 x 180 would give 212 x
    // 119 instead.
    EXPECT_EQ(upright.pixelHeight(), 160);
    EXPECT_EQ(upright.pixelWidth(), 90);
    // The stored top-left marker shows at the top right once turned upright.
    EXPECT_TRUE(test::colorNear(colorAt(upright, 0.97, 0.01), Color::red(), 0.35)) << test::describe(colorAt(upright, 0.97, 0.01));

    const std::string pdf = test::temporaryPath("two pages.pdf");
    test::writePDF(pdf, { Color::green(), Color::blue() });
    auto page = thumbnailsOf(pdf, { 106, 80 }, 3);
    // No kinds are named, so all three come, and the full thumbnail is the last of them.
    ASSERT_EQ(page.size(), 3u);
    ASSERT_TRUE(page[2].representation);
    const Image& first = *page[2].representation->image;
    // An A5 page (420 x 595 points) in 318 x 240 pixels: the height limits.
    EXPECT_EQ(first.pixelHeight(), 240);
    // 420 x 240 / 595 = 169.4, rounded down.
    EXPECT_EQ(first.pixelWidth(), 169);
    // The three heights fall in the black bar over the top quarter, in the unpainted band between
    // 0.25 and 0.5, which must come out as white paper, and in the coloured lower half.
    EXPECT_TRUE(test::colorNear(colorAt(first, 0.5, 0.1), Color::black()));
    EXPECT_TRUE(test::colorNear(colorAt(first, 0.5, 0.35), Color::white()));
    EXPECT_TRUE(test::colorNear(colorAt(first, 0.5, 0.8), Color::green())) << "the first page, not the second";
}

TEST(ThumbnailGenerator, FilesWithoutAPictureGiveOneErrorUpdate)
{
    const std::string corrupt = test::temporaryPath("broken.jpg");
    // Starts as a JPEG does and goes on with filler, so a check of the first bytes alone would
    // accept it.
    test::writeBytes(corrupt, std::string("\xFF\xD8\xFF\xE0", 4) + std::string(2000, '\x55'));
    const std::string truncatedPNG = test::temporaryPath("cut.png");
    {
        auto bytes = test::quartersImage(64, 64)->pngData().releaseValue();
        // A PNG's signature and header chunk take 33 bytes, so a cut at 60 leaves the picture's
        // size readable but not its pixels.
        test::writeBytes(truncatedPNG, std::string(bytes.begin(), bytes.begin() + 60));
    }
    const std::string binary = test::temporaryPath("data.bin");
    // The length is given because the zero byte at the front would otherwise end the string at
    // once. It counts four bytes, ten characters and the literal's closing zero.
    test::writeBytes(binary, std::string("\x00\x01\x02\x03 not media", 15));
    const std::string text = test::temporaryPath("notes.txt");
    test::writeBytes(text, "just words\n");
    const std::string audio = test::temporaryPath("tone.m4a");
    {
        test::ClipSpec spec;
        // A sound media file with no picture in it, as opposed to the damaged ones.
        spec.video = false;
        spec.audioChannels = { 2 };
        spec.seconds = 0.5;
        std::filesystem::rename(test::makeClip("tone.mp4", spec), audio);
    }
    const std::string brokenPDF = test::temporaryPath("broken.pdf");
    test::writeBytes(brokenPDF, "%PDF-1.4\nnothing else\n");
    struct Case {
        std::string path;
        Size size;
        ThumbnailErrorCode code;
    };
    // The text file appears twice: with a usable size it fails for its contents, with a width of 0
    // the request itself is refused. The differing codes therefore come from the size.
    const Case cases[] = {
        { corrupt, { 100, 100 }, ThumbnailErrorCode::GenerationFailed },
        { truncatedPNG, { 100, 100 }, ThumbnailErrorCode::GenerationFailed },
        { binary, { 100, 100 }, ThumbnailErrorCode::GenerationFailed },
        { text, { 100, 100 }, ThumbnailErrorCode::GenerationFailed },
        { audio, { 100, 100 }, ThumbnailErrorCode::GenerationFailed },
        { brokenPDF, { 100, 100 }, ThumbnailErrorCode::GenerationFailed },
        { test::temporaryPath("missing.jpg"), { 100, 100 }, ThumbnailErrorCode::GenerationFailed },
        { text, { 0, 100 }, ThumbnailErrorCode::RequestInvalid },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto updates = thumbnailsOf(c.path, c.size, 2);
        // All three kinds are asked for, yet a failure is reported once and not once per kind.
        ASSERT_EQ(updates.size(), 1u);
        EXPECT_FALSE(updates[0].representation);
        ASSERT_TRUE(updates[0].error);
        EXPECT_EQ(updates[0].error->domain, kThumbnailErrorDomain);
        EXPECT_EQ(updates[0].error->code, static_cast<int64_t>(c.code));
        EXPECT_EQ(updates[0].type, ThumbnailRepresentationType::Thumbnail) << "an error names the best kind asked for";
    }
}

TEST(ThumbnailGenerator, ACancelledRequestNeverAnswersAndAHandlerMayCancelItsOwnRequest)
{
    const std::string path = test::temporaryPath("photo.png");
    test::writeQuartersPNG(path, 200, 100);
    auto queue = DispatchQueue::createSerial("test.thumbnails");
    auto generator = ThumbnailGenerator::create(queue);

    // The queue is held up until the request is cancelled, so the cancel comes first.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // A shared_future can be copied, so the block carries its own handle on the promise.
    queue->async([released] { released.wait(); });
    Recorder cancelled;
    auto request = ThumbnailRequest::create(path, { 50, 50 }, 2);
    generator->generateRepresentationsForRequest(request, cancelled.handler());
    generator->cancelRequest(request);
    EXPECT_TRUE(request->isCancelled());
    // Must come before the sync() below, which would otherwise wait for ever behind the blocked
    // queue.
    release.set_value();
    queue->sync([] {});
    EXPECT_EQ(cancelled.count(), 0u);

    // Cancelled from inside its first update: no second one.
    Recorder self;
    auto second = ThumbnailRequest::create(path, { 50, 50 }, 2);
    // The handler refers to its request weakly, so it does not become an owner of it. The request
    // stays alive in this scope, so lock() finds it.
    std::weak_ptr<ThumbnailRequest> weakSecond = second;
    auto recordAndCancel = self.handler();
    generator->generateRepresentationsForRequest(second, [&, generator, weakSecond](auto representation, auto type, auto error) {
        // Recorded first, so the one update that did arrive is counted before the request is
        // cancelled.
        recordAndCancel(representation, type, error);
        generator->cancelRequest(weakSecond.lock());
    });
    queue->sync([] {});
    EXPECT_EQ(self.count(), 1u);
}

// A generator that answers as a test tells it, standing in for the system's service.
class ScriptedGenerator : public ThumbnailGenerator {
public:
    ScriptedGenerator()
        : ThumbnailGenerator(DispatchQueue::main())
    {
    }
    // Counts the request and leaves the handler uncalled, which is why the test below can pass an
    // empty one.
    void generateRepresentationsForRequest(std::shared_ptr<ThumbnailRequest>, UpdateHandler) override { ++asked; }
    int asked { 0 };
};

TEST(ThumbnailGenerator, TheSharedGeneratorCanBeReplacedAndRestored)
{
    auto stock = ThumbnailGenerator::sharedGenerator();
    ASSERT_TRUE(stock);
    EXPECT_EQ(ThumbnailGenerator::sharedGenerator(), stock);
    auto scripted = std::make_shared<ScriptedGenerator>();
    // Callers that go through sharedGenerator() get the replacement from here on, as the count of
    // 1 shows.
    ThumbnailGenerator::setSharedGenerator(scripted);
    ThumbnailGenerator::sharedGenerator()->generateRepresentationsForRequest(ThumbnailRequest::create("/x.jpg", { 1, 1 }, 1), {});
    EXPECT_EQ(scripted->asked, 1);
    // Null takes the replacement out again, so that it is not left behind for tests that run later
    // in the same process.
    ThumbnailGenerator::setSharedGenerator(nullptr);
    EXPECT_NE(ThumbnailGenerator::sharedGenerator(), scripted);
}

}
} // namespace tov
