/*
 * Drives the video crop screen from a loaded clip, through ratio taps and drags on the crop view,
 * to the exported file, whose real size is probed. Most tests first wait until the crop view has
 * taken over the player's picture, since areas measured earlier belong to another layout. Export
 * turns the crop view's content frame into video pixels and pushes a result screen, or stays on
 * the crop screen with a toast when it fails.
 */
#include "EditScreensTestSupport.h"

#include "editing/engine/ZKCompositionEsecExporter.h"
#include "editing/engine/ZKCropVideoEsecItem.h"
#include "editing/screens/CornerView.h"
#include "editing/screens/ZKCropEserImageView.h"
#include "editing/screens/ZKCropVideoEserViewController.h"
#include "editing/screens/ZKPlayerControlEoprView.h"
#include "editing/screens/ZKSaveVideoFileEserViewController.h"
#include "editing/screens/ZKToolbarMenuEserItem.h"

#include "platform/media/PlayerItem.h"
#include "platform/mediakit/PlayerLayer.h"
#include "platform/mediakit/PlayerView.h"
#include "platform/mediakit/VideoPlayerController.h"
#include "platform/mediakit/VideoPlayerManager.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <gtest/gtest.h>

using namespace tov;
using namespace edittest;

namespace {

// Keeps subview order, which the tests rely on as an index: 0 is free, 1 is square and 4 is 16:9.
std::vector<std::shared_ptr<ZKToolbarMenuEserItem>> menuItems(ScrollView& menu)
{
    std::vector<std::shared_ptr<ZKToolbarMenuEserItem>> items;
    for (const auto& subview : menu.subviews()) {
        if (auto item = std::dynamic_pointer_cast<ZKToolbarMenuEserItem>(subview))
            items.push_back(item);
    }
    return items;
}

struct CropScreenTest : EditScreensTest {
    std::shared_ptr<ZKCropVideoEserViewController> screen;
    std::shared_ptr<NavigationController> stack;
    std::string source;

    void open(const std::string& url, const std::string& name)
    {
        screen = ZKCropVideoEserViewController::create();
        screen->setCurrentURL(url);
        screen->setSourceFileName(name);
        stack = present(screen);
    }
    // Ready: the crop view lies over the picture and the item is prepared.
    bool ready()
    {
        // A ratio other than 0.5625 shows that the player's picture has arrived. A clip of exactly
        // that ratio would never count as ready here.
        return test::runMainAndClockUntil(
            [&] { return !screen->videoItems().empty() && screen->cropImageView()->imageAspectRatio() != 0.5625; }, 20, 0.05);
    }
    // Returns null both when the export failed and when the time ran out, so a test that expects
    // failure has to check the toast as well.
    std::shared_ptr<ZKSaveVideoFileEserViewController> exportAndWait()
    {
        screen->onStartWorkBarItemTouched();
        std::shared_ptr<ZKSaveVideoFileEserViewController> result;
        test::runMainAndClockUntil(
            [&] {
                result = std::dynamic_pointer_cast<ZKSaveVideoFileEserViewController>(stack->topViewController());
                // Without a result screen, the wait ends early once the waiting view is gone and
                // an exporter exists that has stopped. Until an exporter is made, the wait goes
                // on.
                return result != nullptr || (!screen->convertWaitingView() && screen->exporter() && !screen->exporter()->exporting);
            },
            30, 0.1);
        return result;
    }
};

// The widths alone give the factor, and both axes use it. In the second row it is 101 / 100 =
// 1.01: the origin 10.403, 5.656 becomes 10, 6, and the size 101.2 × 51.4 is cut to the 91 × 45
// left in the picture, then lowered to the even 90 × 44. In the third row the origin is raised to
// 0 and the size is still the full 800, cut to the picture. A view of zero width gives an empty
// rectangle.
TEST(ZKCropVideoEserViewController, ThePixelRectangleIsOneFactorClampedAndEven)
{
    const struct {
        Rect content;
        double viewWidth;
        Size natural;
        Rect pixels;
    } cases[] = {
        { { 32, 42, 236, 316 }, 300, { 600, 800 }, { 64, 84, 472, 632 } },
        { { 10.3, 5.6, 100.2, 50.9 }, 100, { 101, 51 }, { 10, 6, 90, 44 } },
        { { -4, -4, 400, 400 }, 300, { 600, 800 }, { 0, 0, 600, 800 } },
        { { 250, 350, 100, 100 }, 300, { 600, 800 }, { 500, 700, 100, 100 } },
        { { 0, 0, 10, 10 }, 0, { 600, 800 }, { 0, 0, 0, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.content.origin.x << "," << c.content.origin.y);
        EXPECT_EQ(ZKCropVideoEserViewController::pixelCropRect(c.content, c.viewWidth, c.natural), c.pixels);
    }
}

// Six items of width 50 share the spare width as seven equal gaps. At 650 a gap is (650 − 300) / 7
// = 50, so the items start at 50 and step by 100; at 300 and 250 nothing is spare and they stand
// side by side.
TEST_F(CropScreenTest, TheMenuSpreadsSixRatiosAndATapResetsTheCropToItsRatio)
{
    source = makeClip("wide.mp4", 2, 1280, 720);
    open(source, "wide.mp4");
    auto menu = screen->menuScrollView();
    const struct {
        double width;
        double firstX;
        double step;
    } layouts[] = { { 300, 0, 50 }, { 250, 0, 50 }, { 650, 50, 100 } };
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.width);
        menu->setFrame({ 0, 0, l.width, 60 });
        screen->refreshToolSettings();
        const auto items = menuItems(*menu);
        ASSERT_EQ(items.size(), 6u);
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(items[i]->frame(), Rect(l.firstX + l.step * double(i), 0, 50, 60));
        EXPECT_GE(menu->contentSize().width, l.width + 1);
        EXPECT_TRUE(items[0]->selected());
        EXPECT_EQ(items[4]->title(), "16:9");
        EXPECT_EQ(items[1]->iconView()->frame(), Rect(5, 5, 40, 40));
        // Each caption gets room for its whole line at the bottom of its item.
        for (const auto& item : items) {
            SCOPED_TRACE(item->title());
            const auto& label = *item->titleLabel();
            EXPECT_EQ(label.frame().maxY(), 60);
            const Size needed = label.sizeThatFits({ label.bounds().size.width, 0 });
            EXPECT_LE(needed.height, label.bounds().size.height);
            EXPECT_LE(needed.width, label.bounds().size.width);
        }
    }
    menu->setFrame({ 0, 0, 390, 60 });
    screen->refreshToolSettings();

    // At load state 4 the crop view takes the player's picture rectangle.
    ASSERT_TRUE(ready());
    auto crop = screen->cropImageView();
    const auto& playerView = screen->player()->currentPlayerManager()->view();
    // The video rectangle is in the player view's coordinates and has to be converted before it
    // can be compared with the crop view's frame.
    const Rect video = playerView->convertRectToView(playerView->playerLayer()->videoRect(), screen->controlView().get());
    EXPECT_EQ(crop->frame(), video);
    EXPECT_NEAR(crop->imageAspectRatio(), 16.0 / 9, 1e-3);

    auto items = menuItems(*menu);
    driver->tap(*items[1]);
    EXPECT_TRUE(items[1]->selected());
    EXPECT_FALSE(items[0]->selected());
    EXPECT_EQ(crop->cropAspectRatio(), 1);
    // Kept for the second tap: the pan moves the area away, and tapping the item already selected
    // must bring it back here.
    const Rect square = crop->cropAreaFrame();
    crop->handleCropAreaPan(GestureState::Began, {});
    crop->handleCropAreaPan(GestureState::Changed, { 1000, 0 });
    ASSERT_NE(crop->cropAreaFrame(), square);
    driver->tap(*items[1]);
    EXPECT_TRUE(items[1]->selected()) << "tapping the selected item keeps it";
    EXPECT_EQ(crop->cropAreaFrame(), square) << "and resets the crop";
}

TEST_F(CropScreenTest, ExportsTheCropAtEvenSizesWithinThePicture)
{
    source = makeClip("wide.mp4", 2, 1280, 720);
    open(source, "wide.mp4");
    ASSERT_TRUE(ready());
    auto crop = screen->cropImageView();
    auto items = menuItems(*screen->menuScrollView());
    driver->tap(*items[4]);
    ASSERT_EQ(crop->cropAspectRatio(), 16.0 / 9);
    // Video pixels per view point. A frame 320 wide would give 4, and the width expected below
    // would be 0.8 × 1280 − 2 × 2 × 4 = 1008; the tolerance of 2.5 leaves room for rounding to
    // even sizes.
    const double k = 1280 / crop->frame().size.width;
    auto result = exportAndWait();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->videoFilePath(), (documents() / "wide.mp4").string());
    EXPECT_FALSE(result->videoAsset());
    const auto written = probe(result->videoFilePath());
    const Rect expected = ZKCropVideoEserViewController::pixelCropRect(crop->cropContentFrame(), crop->frame().size.width, { 1280, 720 });
    EXPECT_EQ(written.size, expected.size);
    EXPECT_NEAR(written.size.width, 0.8 * 1280 - 2 * 2 * k, 2.5) << "0.8 of the width less the border inset";
    EXPECT_NEAR(written.size.height, 0.8 * 720 - 2 * 2 * k, 2.5);
    EXPECT_EQ(int(written.size.width) % 2, 0);
    EXPECT_EQ(int(written.size.height) % 2, 0);
    // If the result screen stayed on top, the next wait would find it at once and return the old
    // result.
    stack->popViewController(false);
    driver->runUntilIdle();

    // Free, dragged into the bottom-right corner and stretched past it.
    driver->tap(*items[0]);
    // The pan moves the area without resizing it; the two opposite corners then stretch it over
    // the picture. The border inset still costs some pixels, so the width is checked against 1200
    // and not 1280.
    crop->handleCropAreaPan(GestureState::Began, {});
    crop->handleCropAreaPan(GestureState::Changed, { 5000, 5000 });
    crop->handleCornerPan(*crop->corners()[3], { 5000, 5000 });
    crop->handleCornerPan(*crop->corners()[0], { -5000, -5000 });
    result = exportAndWait();
    ASSERT_TRUE(result);
    // The first export still holds the plain name, so the second gets a number instead of
    // replacing it.
    EXPECT_EQ(result->videoFilePath(), (documents() / "wide(1).mp4").string());
    const auto whole = probe(result->videoFilePath());
    EXPECT_LE(whole.size.width, 1280);
    EXPECT_LE(whole.size.height, 720);
    EXPECT_GT(whole.size.width, 1200);
}

// The player may be ready before the screen has its final size (loaded, then shown
// after a transition); the frame must still end up over the picture as it is laid out,
// or an untouched export crops a region worked out for another picture.
TEST_F(CropScreenTest, TheCropFrameFollowsThePictureWhenTheScreenIsLaidOutAfterTheVideoIsReady)
{
    source = makeClip("wide.mp4", 2, 1280, 720);
    screen = ZKCropVideoEserViewController::create();
    screen->setCurrentURL(source);
    screen->setSourceFileName("wide.mp4");
    // Loading under a small frame, before the screen is presented, makes the player ready while
    // the layout is still due to change.
    screen->view()->setFrame({ 0, 0, 200, 300 });
    auto manager = screen->player()->currentPlayerManager();
    ASSERT_TRUE(test::runMainAndClockUntil(
        [&] { return manager->playerItem() && manager->playerItem()->status() == PlayerItemStatus::ReadyToPlay; }, 20, 0.05));
    stack = present(screen);
    ASSERT_TRUE(ready());
    auto crop = screen->cropImageView();
    const auto& playerView = manager->view();
    const Rect video = playerView->convertRectToView(playerView->playerLayer()->videoRect(), screen->controlView().get());
    EXPECT_EQ(crop->frame(), video);
    EXPECT_NEAR(crop->imageAspectRatio(), 16.0 / 9, 1e-3);

    auto result = exportAndWait();
    ASSERT_TRUE(result);
    const auto written = probe(result->videoFilePath());
    EXPECT_NEAR(written.size.width / written.size.height, 16.0 / 9, 0.02) << "the untouched crop keeps the picture's shape";
    EXPECT_NEAR(written.size.width, 0.8 * 1280, 20) << "and 0.8 of it, centred";
}

TEST_F(CropScreenTest, DragsOnTheCropViewMoveTheFrameOnlyWhileATapStillTogglesPlayback)
{
    source = makeClip("wide.mp4", 4, 640, 360);
    open(source, "wide.mp4");
    ASSERT_TRUE(ready());
    auto manager = screen->player()->currentPlayerManager();
    // Playback has to be running first, or the checks below could not show that a drag leaves it
    // alone.
    ASSERT_TRUE(test::runMainAndClockUntil([&] { return manager->isPlaying(); }, 5, 0.05));
    auto crop = screen->cropImageView();
    auto picture = crop->imageView();
    const Rect before = crop->cropAreaFrame();
    // A corner handle wins over the area under it.
    const Rect corner = crop->corners()[3]->frame();
    // Half of the 44-point handle, so the drag starts at its centre, which also lies inside the
    // crop area.
    const Point from = picture->convertPointToView({ corner.origin.x + 22, corner.origin.y + 22 }, nullptr);
    driver->drag(from, { from.x - 40, from.y - 30 }, 0.3, 10);
    Rect after = crop->cropAreaFrame();
    // The bottom-right corner changes the size alone. A moved origin would mean that the area's
    // own pan had taken the drag.
    EXPECT_EQ(after.origin, before.origin);
    EXPECT_LT(after.size.width, before.size.width);
    EXPECT_LT(after.size.height, before.size.height);
    EXPECT_TRUE(manager->isPlaying()) << "a drag is no tap";
    EXPECT_EQ(manager->scalingMode(), VideoPlayerScalingMode::AspectFit);
    // The area itself moves with a drag inside it.
    const Point inside = picture->convertPointToView({ after.origin.x + after.size.width / 2, after.origin.y + after.size.height / 2 }, nullptr);
    driver->drag(inside, { inside.x + 15, inside.y + 10 }, 0.3, 10);
    EXPECT_NEAR(crop->cropAreaFrame().origin.x, after.origin.x + 15, 1);
    EXPECT_TRUE(manager->isPlaying());
    // Two fingers on the area size it; the picture stays aspect-fit.
    driver->pinch(inside, 60, 120, 0.3, 10);
    // The pan in between left the size alone, so the size measured before it still serves as the
    // baseline.
    EXPECT_GT(crop->cropAreaFrame().size.width, after.size.width);
    EXPECT_EQ(manager->scalingMode(), VideoPlayerScalingMode::AspectFit);
    // A tap still plays or pauses.
    driver->tap(inside);
    ASSERT_TRUE(test::runMainAndClockUntil([&] { return !manager->isPlaying(); }, 2, 0.05));
}

TEST_F(CropScreenTest, ASourceRemovedBeforeExportSaysFailedAndWritesNothing)
{
    source = makeClip("wide.mp4", 2, 1280, 720);
    const std::string copy = (std::filesystem::path(folder) / "copy.mp4").string();
    std::filesystem::copy_file(source, copy);
    open(copy, "wide.mp4");
    ASSERT_TRUE(ready());
    // Removed only once the screen is ready, so loading has succeeded and the export is the step
    // that meets the lost file.
    std::filesystem::remove(copy);
    EXPECT_FALSE(exportAndWait());
    EXPECT_EQ(toastText(*screen->view()), "Failed");
    EXPECT_FALSE(screen->convertWaitingView());
    EXPECT_EQ(stack->viewControllers().size(), 1u);
    EXPECT_TRUE(filesIn(documents()).empty());
}

}
