/*
 * Opens a single clip through the picker's one-video flow and checks what its preview does while
 * playing, on losing focus and on Done. The fixture builds the library, presents the picker and
 * taps the cell, so each test starts from a real preview on top of the navigation stack. Playback,
 * still images and export finish later on the main loop, so the tests wait on conditions before
 * asserting. Results are read from the player, from the bars and from the delegate's record of
 * calls.
 */
#include "picker/screens/ZKOSFenwaVideoPlayerIccpController.h"
#include "picker/screens/tests/PickerScreenTestSupport.h"
#include "platform/media/MediaTime.h"

#include <gtest/gtest.h>

namespace {

class VideoPreview : public picker_test::PickerScreens {
protected:
    // The one-video flow with one clip; a tap on its picture opens the preview.
    std::shared_ptr<ZKOSFenwaVideoPlayerIccpController> openPreview(int seconds = 2, bool allowEditVideo = false)
    {
        openLibrary();
        addVideo("clip.mov", seconds);
        auto made = makePicker(1, true);
        made->allowEditVideo = allowEditVideo;
        present(made);
        auto cell = cellNamed("clip.mov");
        EXPECT_NE(cell, nullptr);
        EXPECT_TRUE(cell->selectPhotoButton()->isHidden()) << "a one-video pick only opens the video";
        driver->tap(*cell);
        // Time must pass here so that the push is over before the top controller is read.
        driver->advance(1);
        auto preview = std::dynamic_pointer_cast<ZKOSFenwaVideoPlayerIccpController>(picker->topViewController());
        EXPECT_NE(preview, nullptr);
        if (!preview)
            return nullptr;
        // The play button and the still image are awaited together, since the tests tap play or
        // Done straight after this returns.
        EXPECT_TRUE(tov::test::runMainUntil([&] { return preview->playButton() && preview->cover(); }));
        driver->advance(0.5);
        return preview;
    }
    bool barsShown(const ZKOSFenwaVideoPlayerIccpController& preview) const
    {
        // Both bars must be visible for true, so a false result only proves that at least one of
        // them is hidden.
        return !preview.toolBar()->isHidden() && !picker->isNavigationBarHidden();
    }
};

TEST_F(VideoPreview, PlayingAtTheEndStartsAgainFromTheBeginning)
{
    auto preview = openPreview(2);
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(barsShown(*preview));
    driver->tap(*preview->playButton());
    EXPECT_NE(preview->player()->rate(), 0);
    EXPECT_FALSE(barsShown(*preview)) << "playing hides the bars";
    EXPECT_TRUE(preview->prefersStatusBarHidden());

    // Played to the end: paused with the bars back.
    ASSERT_TRUE(tov::test::runMainUntil([&] {
        // The loop is advanced inside the condition, so playback time moves on with each check
        // until the player stops by itself.
        tov::RunLoop::main().advance(0.1);
        return preview->player()->rate() == 0;
    }));
    driver->advance(0.2);
    EXPECT_TRUE(barsShown(*preview));
    auto item = preview->player()->currentItem();
    EXPECT_NEAR(item->currentTime().seconds(), item->duration().seconds(), 0.05);

    driver->tap(*preview->playButton());
    driver->advance(0.3);
    EXPECT_NE(preview->player()->rate(), 0);
    // The clip lasts 2 seconds and only 0.3 have passed since the tap, so a position below 1.0 can
    // only come from a rewind.
    EXPECT_LT(preview->player()->currentTime().seconds(), 1.0) << "it plays from the start again";
}

TEST_F(VideoPreview, TheAppGoingInactivePausesAndShowsTheBars)
{
    // A 20-second clip is far from its end after half a second, so the pause below cannot be the
    // one that comes from finishing.
    auto preview = openPreview(20);
    ASSERT_NE(preview, nullptr);
    driver->tap(*preview->playButton());
    driver->advance(0.5);
    ASSERT_FALSE(barsShown(*preview));
    driver->resignActive();
    EXPECT_EQ(preview->player()->rate(), 0);
    EXPECT_TRUE(barsShown(*preview));
    EXPECT_FALSE(preview->prefersStatusBarHidden());
}

TEST_F(VideoPreview, DoneWaitsForTheStillImageThenDismissesFirstAndCallsTheDelegateSecond)
{
    // Done is disabled until the still image is there.
    openLibrary();
    const auto clip = addVideo("clip.mov", 2);
    // This controller is built by hand, without the picker flow, because openPreview returns only
    // once the still image has arrived.
    auto early = ZKOSFenwaVideoPlayerIccpController::create();
    early->setModel(ZKOSFenwaImageIccpManager::manager()->createModelWithAsset(assetFor(clip)));
    early->loadViewIfNeeded();
    early->configBottomToolBar();
    ASSERT_EQ(early->cover(), nullptr) << "the still image comes later";
    EXPECT_FALSE(early->doneButton()->isEnabled());
    ASSERT_TRUE(tov::test::runMainUntil([&] { return early->cover() != nullptr; }));
    EXPECT_TRUE(early->doneButton()->isEnabled());
    host->dismissViewController(false);

    auto preview = openPreview(2);
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->doneButton()->isEnabled());
    driver->tap(*preview->doneButton());
    driver->advance(1);
    EXPECT_EQ(host->presentedViewController(), nullptr);
    // Comparing the whole list also proves that the delegate was called exactly once.
    ASSERT_EQ(delegate->calls, std::vector<std::string> { "video clip.mov with cover" });
    EXPECT_FALSE(delegate->pickerStillPresented[0]) << "dismissed first, delegate second";
}

TEST_F(VideoPreview, InEditModeDoneExportsTheVideoAndReportsTheFile)
{
    auto preview = openPreview(3, true);
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(preview->editButton(), nullptr) << "edit mode adds the edit button";
    EXPECT_TRUE(preview->editButton()->isEnabled());
    driver->tap(*preview->doneButton());
    // The export runs on after the tap, so the test waits for the delegate's first call instead of
    // a fixed time.
    ASSERT_TRUE(tov::test::runMainUntil([&] {
        tov::RunLoop::main().advance(0.05);
        return !delegate->calls.empty();
    }));
    EXPECT_EQ(delegate->calls, std::vector<std::string> { "edited to a file with cover" });
    // This has to be an ASSERT, because the lines below dereference the optional path.
    ASSERT_TRUE(delegate->editedPath);
    EXPECT_TRUE(std::filesystem::exists(*delegate->editedPath));
    EXPECT_GT(std::filesystem::file_size(*delegate->editedPath), 0u);
    EXPECT_FALSE(delegate->pickerStillPresented[0]);
}

}
