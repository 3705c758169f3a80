// Headless pictures of the trim, crop and result screens, checked by region colours.
// With TOVANIQUE_SCREENSHOT_DIR set, the PNGs are also written there to be looked at.

#include "EditScreensTestSupport.h"

#include "editing/screens/CornerView.h"
#include "editing/screens/CropAreaView.h"
#include "editing/screens/MidLineView.h"
#include "editing/screens/ZKCropEserImageView.h"
#include "editing/screens/ZKCropVideoEserViewController.h"
#include "editing/screens/ZKSaveVideoFileEserViewController.h"
#include "editing/screens/ZKTrimVideoEserViewController.h"
#include "timeline/TimelineContainerCore.h"
#include "timeline/TrimKnobCore.h"
#include "timeline/TrimRangeCore.h"
#include "timeline/ZKVideoTimelineTrrmmView.h"

#include "platform/media/Player.h"
#include "platform/mediakit/VideoPlayerController.h"
#include "platform/mediakit/VideoPlayerManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Snapshot.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace tov;
using namespace edittest;

namespace {

std::unique_ptr<Snapshot> shoot(UITestDriver& driver, const std::string& name)
{
    auto shot = driver.screenshot(1);
    if (shot.isError())
        return nullptr;
    if (const char* folder = std::getenv("TOVANIQUE_SCREENSHOT_DIR"))
        (void)shot.value()->writePNG(std::string(folder) + "/" + name + ".png");
    return shot.releaseValue();
}

double brightness(const Color& color)
{
    const auto c = color.rgba();
    return (c.red + c.green + c.blue) / 3;
}

bool near(const Color& color, double r, double g, double b, double tolerance = 0.04)
{
    const auto c = color.rgba();
    return std::abs(c.red - r) < tolerance && std::abs(c.green - g) < tolerance && std::abs(c.blue - b) < tolerance;
}

using EditScreensScreenshot = EditScreensTest;

TEST_F(EditScreensScreenshot, TheTrimScreenShowsTheVideoOverItsTimelineWithTheRangeFrame)
{
    auto screen = ZKTrimVideoEserViewController::create();
    screen->setCurrentURL(makeClip("clip.mp4", 10, 320, 180));
    screen->setSourceFileName("clip.mp4");
    present(screen);
    ASSERT_TRUE(screen->videoTimelineView());
    driver->tap(*screen->videoLayer());
    screen->videoTimelineView()->setTrimWithStartEnd(0, 4);
    test::runMainAndClockUntil([&] { return false; }, 1, 0.1);
    // A slow machine may still be decoding the first picture.
    ASSERT_TRUE(test::runMainUntil([&] { return screen->player()->currentImage() != nullptr; }));
    auto shot = shoot(*driver, "edit-trim-screen");
    ASSERT_TRUE(shot);
    auto& container = *screen->videoTimelineView()->timelineView();
    auto& range = container.trimView();
    const Rect bar = range.startKnob->convertRectToView(range.startKnob->bounds(), nullptr);
    EXPECT_TRUE(near(shot->colorAt({ bar.origin.x + 15, bar.origin.y + bar.size.height / 2 }), 1, 0.68, 0.2, 0.05)) << "the orange start handle";
    const Rect video = screen->videoLayer()->convertRectToView(screen->videoLayer()->bounds(), nullptr);
    EXPECT_GT(brightness(shot->colorAt({ video.origin.x + video.size.width / 2 + 50, video.origin.y + video.size.height / 2 + 40 })), 0.05)
        << "the picture shows in the player";
    const Rect icon = screen->playerStateImageView()->convertRectToView(screen->playerStateImageView()->bounds(), nullptr);
    EXPECT_GT(brightness(shot->colorAt({ icon.origin.x + icon.size.width / 2 - 2, icon.origin.y + icon.size.height / 2 })), 0.8) << "the play icon";
}

TEST_F(EditScreensScreenshot, TheCropScreenDimsOutsideTheFrameAndDrawsCornersEdgesAndThirds)
{
    auto screen = ZKCropVideoEserViewController::create();
    screen->setCurrentURL(makeClip("wide.mp4", 2, 640, 360));
    screen->setSourceFileName("wide.mp4");
    present(screen);
    auto crop = screen->cropImageView();
    ASSERT_TRUE(test::runMainAndClockUntil([&] { return crop->imageAspectRatio() != 0.5625; }, 20, 0.05));
    screen->player()->currentPlayerManager()->pause();
    test::runMainAndClockUntil([&] { return false; }, 0.5, 0.1);
    ASSERT_TRUE(test::runMainUntil([&] { return screen->player()->currentPlayerManager()->player()->currentImage() != nullptr; }));
    auto shot = shoot(*driver, "edit-crop-screen");
    ASSERT_TRUE(shot);
    auto picture = crop->imageView();
    auto toWindow = [&](Point p) { return picture->convertPointToView(p, nullptr); };
    const Rect area = crop->cropAreaFrame();
    // Corners: white L lines 4 wide, 2 outside the area.
    const Point corner = toWindow({ area.origin.x - 1, area.origin.y + 20 });
    EXPECT_TRUE(near(shot->colorAt(corner), 1, 1, 1, 0.1)) << "top-left corner";
    // Edge bar in the middle of the bottom edge (10 long, 2 thick, on the border).
    EXPECT_TRUE(near(shot->colorAt(toWindow({ area.origin.x + area.size.width / 2, area.maxY() })), 1, 1, 1, 0.15)) << "bottom edge bar";
    // A thirds line, 1 point wide wherever it falls between pixels.
    double line = 0;
    for (double dx : { -1.0, -0.5, 0.0, 0.5, 1.0 })
        line = std::max(line, brightness(shot->colorAt(toWindow({ area.origin.x + area.size.width / 3 + dx, area.origin.y + area.size.height / 2 + 7 }))));
    EXPECT_GT(line, 0.8);
    // Outside the frame is dimmed: the same picture band, darker than inside.
    const double inside = brightness(shot->colorAt(toWindow({ area.origin.x + 12, area.origin.y + area.size.height / 2 + 12 })));
    const double outside = brightness(shot->colorAt(toWindow({ area.origin.x - 12, area.origin.y + area.size.height / 2 + 12 })));
    EXPECT_LT(outside, inside * 0.85 + 0.01) << inside << " vs " << outside;
}

TEST_F(EditScreensScreenshot, TheResultScreenShowsItsPanelWithTwoButtonsAndThePath)
{
    const auto path = documents() / "clip.mp4";
    std::filesystem::copy_file(makeClip("clip.mp4", 2), path);
    auto screen = ZKSaveVideoFileEserViewController::create();
    screen->setVideoFilePath(path.string());
    auto stack = present(ViewController::create());
    stack->pushViewController(screen, false);
    test::runMainAndClockUntil([&] { return false; }, 0.5, 0.1);
    auto shot = shoot(*driver, "edit-result-screen");
    ASSERT_TRUE(shot);
    const Rect panel = screen->saveShareView()->convertRectToView(screen->saveShareView()->bounds(), nullptr);
    EXPECT_TRUE(near(shot->colorAt({ panel.origin.x + 4, panel.origin.y + 4 }), 0x19 / 255.0, 0x19 / 255.0, 0x19 / 255.0, 0.02)) << "#191919";
    const Rect save = screen->saveButton()->convertRectToView(screen->saveButton()->bounds(), nullptr);
    EXPECT_TRUE(near(shot->colorAt({ save.origin.x + 8, save.origin.y + 30 }), 0x24 / 255.0, 0x93 / 255.0, 0xE9 / 255.0, 0.06)) << "the save button";
    EXPECT_EQ(screen->saveLabel()->text(), "Save to Photos");
    EXPECT_EQ(screen->shareLabel()->text(), "Share");
    const Rect label = screen->afterCachedLabel()->convertRectToView(screen->afterCachedLabel()->bounds(), nullptr);
    EXPECT_GT(label.origin.y, save.maxY());
}

}
