// Headless pictures of the trim, crop and result screens, checked by region colours.
// With TOVANIQUE_SCREENSHOT_DIR set, the PNGs are also written there to be looked at.

#include "EditScreensTestSupport.h"

#include "editing/screens/CornerView.h"
#include "editing/screens/CropAreaView.h"
#include "editing/screens/MidLineView.h"
#include "editing/screens/ZKCropEserImageView.h"
#include "editing/screens/ZKCropVideoEserViewController.h"
#include "editing/screens/ZKOSSplitVideoViewController.h"
#include "editing/screens/ZKSaveVideoFileEserViewController.h"
#include "editing/screens/ZKSpeedTableViewCell.h"
#include "editing/screens/ZKSpeedVideoViewController.h"
#include "editing/screens/ZKSplitVideoDoesTableViewCell.h"
#include "editing/screens/ZKSplitVideoEndDoesViewController.h"
#include "editing/screens/ZKTrimVideoEserViewController.h"
#include "editing/screens/ZKVideoSpeedCustomSlider.h"
#include "timeline/TimelineContainerCore.h"
#include "timeline/TrimKnobCore.h"
#include "timeline/TrimRangeCore.h"
#include "timeline/ZKOSFrameImagesDoesView.h"
#include "timeline/ZKOSTimelineDoesScroller.h"
#include "timeline/ZKOSTimelineDoesView.h"
#include "timeline/ZKOSVideoTimelineDoesView.h"
#include "timeline/ZKVideoTimelineTrrmmView.h"

#include "platform/media/Player.h"
#include "platform/mediakit/VideoPlayerController.h"
#include "platform/mediakit/VideoPlayerManager.h"
#include "platform/mediakit/VideoPlayerStandardControlView.h"
#include "platform/mediakit/tests/PlaybackGlyphPixels.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace tov;
using namespace edittest;

namespace {

// Takes the picture through the driver and returns null when that fails, so the tests assert the
// result before they read a colour. The PNG is an extra: it is written only when the folder
// variable is set, and the (void) drops the result of the write, so a failed write does not fail a
// test.
std::unique_ptr<Snapshot> shoot(UITestDriver& driver, const std::string& name)
{
    auto shot = driver.screenshot(1);
    if (shot.isError())
        return nullptr;
    if (const char* folder = std::getenv("TOVANIQUE_SCREENSHOT_DIR"))
        (void)shot.value()->writePNG(std::string(folder) + "/" + name + ".png");
    return shot.releaseValue();
}

// A plain mean of the three channels, not weighted for the eye: white gives 1, black 0 and pure
// red 0.33.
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

// The null target asks for window coordinates, the space in which the tests sample the screenshot.
Rect onWindow(const View& view) { return view.convertRectToView(view.bounds(), nullptr); }

// The export item at the right of the navigation bar keeps its own colours: a white
// arrow in the middle of a blue pill. Tinted as a template it is one blue pill.
void expectExportButtonInItsOwnColours(const Snapshot& shot, ViewController& screen)
{
    const auto& items = screen.navigationItem()->rightBarButtonItems();
    // An ASSERT in this helper leaves the helper alone: the calling test is marked as failed but
    // carries on with its next line.
    ASSERT_FALSE(items.empty());
    auto view = items.front()->viewIfShown();
    ASSERT_TRUE(view);
    auto button = std::dynamic_pointer_cast<Button>(view);
    ASSERT_TRUE(button);
    const Rect image = onWindow(*button->imageView());
    const Point middle { image.origin.x + image.size.width / 2, image.origin.y + image.size.height / 2 };
    EXPECT_TRUE(near(shot.colorAt(middle), 1, 1, 1, 0.15)) << "the white arrow in the middle of the pill";
    // Six points in from the image's left edge, at half height, is beside the arrow. The expected
    // colour is about 0.10, 0.52, 1.
    EXPECT_TRUE(near(shot.colorAt({ image.origin.x + 6, middle.y }), 0x1A / 255.0, 0x85 / 255.0, 1, 0.08)) << "the blue pill";
}

using EditScreensScreenshot = EditScreensTest;

// The URL and the file name are set before the screen is presented, because presenting loads its
// views; the timeline is asserted straight afterwards, before anything is done with it.
TEST_F(EditScreensScreenshot, TheTrimScreenShowsTheVideoOverItsTimelineWithTheRangeFrame)
{
    auto screen = ZKTrimVideoEserViewController::create();
    screen->setCurrentURL(makeClip("clip.mp4", 10, 320, 180));
    screen->setSourceFileName("clip.mp4");
    present(screen);
    ASSERT_TRUE(screen->videoTimelineView());
    driver->tap(*screen->videoLayer());
    screen->videoTimelineView()->setTrimWithStartEnd(0, 4);
    // The predicate never holds, so this wait runs to its limit and simply lets main-thread work
    // and the clock move on. The other tests use the same form to let a screen settle.
    test::runMainAndClockUntil([&] { return false; }, 1, 0.1);
    // A slow machine may still be decoding the first picture.
    ASSERT_TRUE(test::runMainUntil([&] { return screen->player()->currentImage() != nullptr; }));
    auto shot = shoot(*driver, "edit-trim-screen");
    ASSERT_TRUE(shot);
    auto& container = *screen->videoTimelineView()->timelineView();
    auto& range = container.trimView();
    const Rect bar = range.startKnob->convertRectToView(range.startKnob->bounds(), nullptr);
    // The knob's rectangle is converted to the window first; the sample is 15 in from its left
    // edge at half height.
    EXPECT_TRUE(near(shot->colorAt({ bar.origin.x + 15, bar.origin.y + bar.size.height / 2 }), 1, 0.68, 0.2, 0.05)) << "the orange start handle";
    const Rect video = screen->videoLayer()->convertRectToView(screen->videoLayer()->bounds(), nullptr);
    // Sampled 50 right of and 40 below the middle, away from the centre of the player. An
    // all-black area has brightness 0, so passing 0.05 takes some picture there.
    EXPECT_GT(brightness(shot->colorAt({ video.origin.x + video.size.width / 2 + 50, video.origin.y + video.size.height / 2 + 40 })), 0.05)
        << "the picture shows in the player";
    const Rect icon = screen->playerStateImageView()->convertRectToView(screen->playerStateImageView()->bounds(), nullptr);
    EXPECT_GT(brightness(shot->colorAt({ icon.origin.x + icon.size.width / 2 - 2, icon.origin.y + icon.size.height / 2 })), 0.8) << "the play icon";
    expectExportButtonInItsOwnColours(*shot, *screen);
}

// The samples are worked out from the crop area's frame as it stands at the time of the shot, so
// the test holds no fixed window positions.
TEST_F(EditScreensScreenshot, TheCropScreenDimsOutsideTheFrameAndDrawsCornersEdgesAndThirds)
{
    auto screen = ZKCropVideoEserViewController::create();
    screen->setCurrentURL(makeClip("wide.mp4", 2, 640, 360));
    screen->setSourceFileName("wide.mp4");
    present(screen);
    auto crop = screen->cropImageView();
    // The wait ends as soon as the ratio is anything but 0.5625, so a clip that yields exactly
    // that ratio would time out here. The value is 9/16, which a double holds exactly, so the
    // plain comparison is sound.
    ASSERT_TRUE(test::runMainAndClockUntil([&] { return crop->imageAspectRatio() != 0.5625; }, 20, 0.05));
    // Paused before the shot so that playback does not go on changing the picture under the lines
    // while the test waits.
    screen->player()->currentPlayerManager()->pause();
    test::runMainAndClockUntil([&] { return false; }, 0.5, 0.1);
    ASSERT_TRUE(test::runMainUntil([&] { return screen->player()->currentPlayerManager()->player()->currentImage() != nullptr; }));
    auto shot = shoot(*driver, "edit-crop-screen");
    ASSERT_TRUE(shot);
    auto picture = crop->imageView();
    // The crop area's frame is in the coordinates of the picture view, not of the crop view or the
    // window, so every sample point goes through this conversion.
    auto toWindow = [&](Point p) { return picture->convertPointToView(p, nullptr); };
    const Rect area = crop->cropAreaFrame();
    // Corners: white L lines 4 wide, 2 outside the area.
    const Point corner = toWindow({ area.origin.x - 1, area.origin.y + 20 });
    // The line runs from 2 outside the edge to 2 inside it, so a point 1 outside falls on it; 20
    // down is along the upright arm of the L.
    EXPECT_TRUE(near(shot->colorAt(corner), 1, 1, 1, 0.1)) << "top-left corner";
    // Edge bar in the middle of the bottom edge (10 long, 2 thick, on the border).
    EXPECT_TRUE(near(shot->colorAt(toWindow({ area.origin.x + area.size.width / 2, area.maxY() })), 1, 1, 1, 0.15)) << "bottom edge bar";
    // A thirds line, 1 point wide wherever it falls between pixels: white at 0.8 over
    // the picture, so clearly brighter than the picture beside it. How bright
    // exactly depends on the encoded picture under it, which varies with the
    // encoder's thread count (0.796 on four cores, 0.810 on eight).
    const double lineY = area.origin.y + area.size.height / 2 + 7;
    // Five samples half a point apart cover 2 points around the expected third, and the brightest
    // counts, so the line is found even when it falls between pixels.
    double line = 0;
    for (double dx : { -1.0, -0.5, 0.0, 0.5, 1.0 })
        line = std::max(line, brightness(shot->colorAt(toWindow({ area.origin.x + area.size.width / 3 + dx, lineY }))));
    // The reference is the darker of the points 4 to each side, far enough out to miss the line.
    double beside = 1;
    for (double dx : { -4.0, 4.0 })
        beside = std::min(beside, brightness(shot->colorAt(toWindow({ area.origin.x + area.size.width / 3 + dx, lineY }))));
    // White at 0.8 over a picture of brightness p gives 0.8 + 0.2p, so even over black the line
    // reaches 0.8 and clears 0.75. Over p = 0.5 it is 0.9, which is 0.4 above the picture beside
    // it; the second check needs p below about 0.81.
    EXPECT_GT(line, 0.75);
    EXPECT_GT(line, beside + 0.15) << line << " vs " << beside;
    // Outside the frame is dimmed: the same picture band, darker than inside.
    const double inside = brightness(shot->colorAt(toWindow({ area.origin.x + 12, area.origin.y + area.size.height / 2 + 12 })));
    const double outside = brightness(shot->colorAt(toWindow({ area.origin.x - 12, area.origin.y + area.size.height / 2 + 12 })));
    // An inside brightness of 0.4 allows at most 0.35 outside. The added 0.01 keeps the strict
    // comparison passable when the picture is black on both sides.
    EXPECT_LT(outside, inside * 0.85 + 0.01) << inside << " vs " << outside;
    expectExportButtonInItsOwnColours(*shot, *screen);
}

TEST_F(EditScreensScreenshot, TheResultScreenShowsItsPanelWithTwoButtonsAndThePath)
{
    const auto path = documents() / "clip.mp4";
    // Without an overwrite option copy_file throws when the target exists, so Documents must not
    // yet hold a clip.mp4 at this point.
    std::filesystem::copy_file(makeClip("clip.mp4", 2), path);
    auto screen = ZKSaveVideoFileEserViewController::create();
    screen->setVideoFilePath(path.string());
    // The result screen is pushed over an empty controller, so it is second in the stack, as when
    // an editing screen pushes it.
    auto stack = present(ViewController::create());
    stack->pushViewController(screen, false);
    test::runMainAndClockUntil([&] { return false; }, 0.5, 0.1);
    auto shot = shoot(*driver, "edit-result-screen");
    ASSERT_TRUE(shot);
    const Rect panel = screen->saveShareView()->convertRectToView(screen->saveShareView()->bounds(), nullptr);
    // Four points in from the panel's corner, where only its background is expected; 0x19 / 255 is
    // 0.098, and the tolerance of 0.02 is about 5 steps of 255.
    EXPECT_TRUE(near(shot->colorAt({ panel.origin.x + 4, panel.origin.y + 4 }), 0x19 / 255.0, 0x19 / 255.0, 0x19 / 255.0, 0.02)) << "#191919";
    const Rect save = screen->saveButton()->convertRectToView(screen->saveButton()->bounds(), nullptr);
    EXPECT_TRUE(near(shot->colorAt({ save.origin.x + 8, save.origin.y + 30 }), 0x24 / 255.0, 0x93 / 255.0, 0xE9 / 255.0, 0.06)) << "the save button";
    EXPECT_EQ(screen->saveLabel()->text(), "Save to Photos");
    EXPECT_EQ(screen->shareLabel()->text(), "Share");
    const Rect label = screen->afterCachedLabel()->convertRectToView(screen->afterCachedLabel()->bounds(), nullptr);
    // Window y grows downwards, so this places the path label wholly below the save button.
    EXPECT_GT(label.origin.y, save.maxY());
    // The player's button is the play glyph, not a word over the picture.
    test::expectPlaybackGlyph(*driver, *shot, *screen->controlView()->playButton(), PlaybackGlyphKind::Play);
    EXPECT_FALSE(driver->findByText("Play"));
}

// One clip serves twice: as a file for the asset and URL, and imported into the photo library for
// the model. The test then takes two pictures of the same screen, in manual mode first and in auto
// mode after the switch.
TEST_F(EditScreensScreenshot, TheSplitScreenShowsMarkersTheModeBarAndTheAutoRow)
{
    const std::string clip = makeClip("clip.mp4", 10, 320, 180);
    auto photo = importVideo(clip);
    auto screen = ZKOSSplitVideoViewController::create();
    auto asset = Asset::createWithURL(clip);
    screen->setAsset(asset);
    screen->setUrl(clip);
    screen->setZkAssetModel(ZKAssetEmslModel::modelWithAsset(photo));
    auto stack = present(ViewController::create());
    stack->pushViewController(screen, false);
    driver->runUntilIdle();
    screen->playButtonAction();
    // The timeline is moved to 3 of the clip's 10 seconds without animation, so the split falls
    // inside the clip. It stays there afterwards, and the split button is expected in its delete
    // state.
    screen->videoTimelineView()->moveTo(3, false);
    driver->advance(0.1);
    screen->splitButtonAction();
    test::runMainAndClockUntil([&] { return false; }, 1, 0.1);
    auto shot = shoot(*driver, "edit-split-screen");
    ASSERT_TRUE(shot);
    const Rect bar = onWindow(*screen->splitModeView());
    EXPECT_TRUE(near(shot->colorAt({ bar.origin.x + 4, bar.origin.y + 4 }), 0x4D / 255.0, 0x4B / 255.0, 0x4B / 255.0, 0.03)) << "the mode bar";
    const Rect split = onWindow(*screen->splitButton());
    EXPECT_TRUE(near(shot->colorAt({ split.origin.x + 6, split.origin.y + split.size.height / 2 }), 0xE9 / 255.0, 0x4B / 255.0, 0x3C / 255.0, 0.08))
        << "the red delete state of the split button";
    auto& strip = screen->videoTimelineView()->container().splitScroller().splitStrip();
    // Exactly one split was made, so one marker is expected; the ASSERT also guards the index 0
    // below.
    ASSERT_EQ(strip.splitView.size(), 1u);
    const Rect marker = onWindow(*strip.splitView[0]);
    const Color line = shot->colorAt({ marker.origin.x + marker.size.width / 2, marker.origin.y + marker.size.height / 2 });
    // The bounds are wide because a thin line can blend with what lies under it: clearly red is
    // enough.
    EXPECT_GT(line.rgba().red, 0.6) << "the red marker line";
    EXPECT_LT(line.rgba().green, 0.4);

    screen->splitModeSegmentedControl()->setSelectedSegmentIndex(1);
    // The action is called by hand with the same index, so the test does not depend on the setter
    // to run it.
    screen->splitModeSegmentedControlActionWithSender(1);
    test::runMainAndClockUntil([&] { return false; }, 0.5, 0.1);
    shot = shoot(*driver, "edit-split-screen-auto");
    ASSERT_TRUE(shot);
    const Rect row = onWindow(*screen->autoContentView());
    EXPECT_TRUE(near(shot->colorAt({ row.origin.x + 4, row.origin.y + 4 }), 0x4D / 255.0, 0x4B / 255.0, 0x4B / 255.0, 0.03)) << "the auto row";
    const Rect arrow = onWindow(*screen->autoArrowImageView());
    double brightest = 0;
    // The arrow fills only part of its image, so the row at half height is scanned in 1-point
    // steps and the brightest point counts.
    for (double dx = 0; dx < arrow.size.width; dx += 1)
        brightest = std::max(brightest, brightness(shot->colorAt({ arrow.origin.x + dx, arrow.origin.y + arrow.size.height / 2 })));
    EXPECT_GT(brightest, 0.8) << "the white arrow";
    const Rect below = onWindow(*screen->autoView());
    // Two points under the top of the auto view, the plain background of 0x33 / 255 = 0.2 must
    // show on all three channels.
    EXPECT_TRUE(near(shot->colorAt({ below.origin.x + 4, below.origin.y + 2 }), 0x33 / 255.0, 0x33 / 255.0, 0x33 / 255.0, 0.03)) << "no timeline in auto mode";
    expectExportButtonInItsOwnColours(*shot, *screen);
}

TEST_F(EditScreensScreenshot, TheSplitResultRowsShowPictureSaveButtonAndTheBottomBar)
{
    std::vector<std::shared_ptr<ZKAssetEmslModel>> models;
    for (int i = 1; i <= 2; ++i) {
        const auto path = documents() / ("clip_" + std::to_string(i) + ".mp4");
        std::filesystem::copy_file(makeClip("segment" + std::to_string(i) + ".mp4", 1, 320, 180), path);
        auto model = ZKAssetEmslModel::create();
        model->destFilePath = path.string();
        // The model's size is read from the copied file, so the row describes a file that really
        // exists.
        model->afterRealFileSize = std::filesystem::file_size(path);
        models.push_back(model);
    }
    auto screen = ZKSplitVideoEndDoesViewController::create();
    screen->setZkAssetModels(models);
    auto stack = present(ViewController::create());
    stack->pushViewController(screen, false);
    test::runMainAndClockUntil([&] { return false; }, 0.5, 0.1);
    auto shot = shoot(*driver, "edit-split-result");
    ASSERT_TRUE(shot);
    // The cast gives null when the table has no cell for the first row or one of another type; the
    // ASSERT stops the test before the cell is used.
    auto cell = std::dynamic_pointer_cast<ZKSplitVideoDoesTableViewCell>(screen->mTableView()->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(cell);
    const Rect rowRect = onWindow(*cell);
    EXPECT_TRUE(near(shot->colorAt({ rowRect.maxX() - 4, rowRect.origin.y + 4 }), 0x1F / 255.0, 0x1F / 255.0, 0x1F / 255.0, 0.03)) << "#1F1F1F row";
    const Rect picture = onWindow(*cell->mImageView());
    EXPECT_GT(brightness(shot->colorAt({ picture.origin.x + 6, picture.maxY() - 6 })), 0.05) << "the segment's picture";
    const Rect save = onWindow(*cell->saveButton());
    bool blue = false;
    // The icon's blue covers only part of the button, so its middle column is scanned from top to
    // bottom and one matching point is enough.
    for (double dy = 0; dy < save.size.height; dy += 1)
        blue = blue || near(shot->colorAt({ save.origin.x + save.size.width / 2, save.origin.y + dy }), 0x24 / 255.0, 0x93 / 255.0, 0xE9 / 255.0, 0.15);
    EXPECT_TRUE(blue) << "the row's blue save icon";
    const Rect bottom = onWindow(*screen->bottomView());
    EXPECT_TRUE(near(shot->colorAt({ bottom.origin.x + 4, bottom.origin.y + 4 }), 0x27 / 255.0, 0x26 / 255.0, 0x27 / 255.0, 0.03)) << "#272627 bar";
    const Rect saveAll = onWindow(*screen->saveAllButton());
    // Sampled 15 left of the centre, so that the check does not depend on what is drawn at the
    // very middle.
    EXPECT_TRUE(near(shot->colorAt({ saveAll.origin.x + saveAll.size.width / 2 - 15, saveAll.origin.y + saveAll.size.height / 2 }), 0x24 / 255.0, 0x93 / 255.0, 0xE9 / 255.0, 0.08))
        << "the save-all button in the middle";
}

TEST_F(EditScreensScreenshot, TheSpeedTableShowsTheSliderRowAndTheSettings)
{
    const std::string clip = makeClip("clip.mp4", 2, 320, 180);
    auto screen = ZKSpeedVideoViewController::create();
    screen->setVideoURL(clip);
    screen->setAssetModel(ZKAssetEmslModel::modelWithAsset(importVideo(clip)));
    present(screen);
    test::runMainAndClockUntil([&] { return false; }, 0.5, 0.1);
    auto shot = shoot(*driver, "edit-speed-screen");
    ASSERT_TRUE(shot);
    auto speed = std::dynamic_pointer_cast<ZKSpeedTableViewCell>(screen->tableView()->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(speed);
    const Rect slider = onWindow(*speed->slider());
    // The track is in the slider's own coordinates, so the slider's window origin is added to each
    // sample; the extra 1 lands in the middle of the 2-point track.
    const Rect track = speed->slider()->trackRectForBounds(speed->slider()->bounds());
    // Left of the thumb (at 1 of 0.1 to 10) the blue track, right of it the grey one.
    EXPECT_TRUE(near(shot->colorAt({ slider.origin.x + 4, slider.origin.y + track.origin.y + 1 }), 0, 0x7A / 255.0, 1, 0.1)) << "#007AFF";
    // The thumb stands at (1 - 0.1) / 9.9, about 9% of the way along, so the left sample has to
    // stay close to the edge while the right one is far beyond the thumb.
    EXPECT_TRUE(near(shot->colorAt({ slider.maxX() - 6, slider.origin.y + track.origin.y + 1 }), 0xB6 / 255.0, 0xB6 / 255.0, 0xB6 / 255.0, 0.1)) << "#B6B6B6";
    // Four points under the slider's top is above the track for any slider more than 10 high,
    // since the track starts at (height - 2) / 2.
    EXPECT_TRUE(near(shot->colorAt({ slider.maxX() - 6, slider.origin.y + 4 }), 1, 1, 1, 0.05)) << "nothing above the 2-point track";
    const Rect table = onWindow(*screen->tableView());
    const Rect container = onWindow(*screen->containerView());
    // Half a point of slack absorbs rounding in the layout.
    EXPECT_NEAR(table.origin.y, container.maxY(), 0.5) << "the table starts under the player";
    expectExportButtonInItsOwnColours(*shot, *screen);
    test::expectPlaybackGlyph(*driver, *shot, *screen->controlView()->playButton(), PlaybackGlyphKind::Play);
    EXPECT_FALSE(driver->findByText("Play"));
}

}
