/*
 * Drives one video page through play, pause, scroll, end of clip, loss of active state and model
 * change, and checks what the page reports outward. The fixture builds a library asset, turns it
 * into a model and puts the page in a window, but the model is set by each test, because that is
 * what makes the page load its player. The player arrives later through the main loop, so a test
 * waits for ReadyToPlay before it taps. Two counters, fed by the page's tap block and by a
 * notification observer, record the effects of each start and stop.
 */
#include "picker/screens/FenwaVideoPreviewCell.h"
#include "picker/screens/ZKOSFenwaAssetPreviewIccpCell.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/Player.h"
#include "platform/photos/tests/PhotosTestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace {

// One display frame at 60 Hz, the step by which stepUntil moves the clock.
constexpr double kTick = 1.0 / 60.0;

// A video page in a window, over a library holding a 2-second silent clip.
class VideoPreviewPage : public tov::test::PhotoLibraryTest {
protected:
    // The order matters: the library must be open and the shared manager dropped before the asset
    // is made and its model created through a new manager. The block and the observer are in place
    // before a test can tap, so the first play is counted.
    void SetUp() override
    {
        PhotoLibraryTest::SetUp();
        openLibrary();
        ZKOSFenwaImageIccpManager::deallocManager();
        const std::string path = folder + "/clip.mp4";
        // 20 pictures at 10 a second make the 2 seconds; the tests' time limits rest on this
        // length.
        tov::test::writeMovie(path, 64, 48, 10, 20);
        const std::string identifier = createAsset(path, true);
        model = ZKOSFenwaImageIccpManager::manager()->createModelWithAsset(
            tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier }).firstObject());
        page = FenwaVideoPreviewCell::create("FenwaVideoPreviewCell");
        page->setFrame({ { 0, 0 }, { 390, 844 } });
        page->singleTapGestureBlock = [this] { ++barToggles; };
        driver.window().addSubview(page);
        plays = tov::NotificationCenter::defaultCenter()->addObserverForName(FenwaVideoPreviewCell::kVideoPlayNotification, nullptr,
            [this](const tov::Notification&) { ++playNotifications; });
    }
    // Lets go of the page, and with it its hold on the player, before the manager and the library
    // it was loaded from are taken down.
    void TearDown() override
    {
        page->removeFromSuperview();
        page.reset();
        ZKOSFenwaImageIccpManager::deallocManager();
        PhotoLibraryTest::TearDown();
    }
    // Virtual time in display ticks; real time whenever the player waits for its decoder.
    bool stepUntil(const std::function<bool()>& done, double maxSeconds = 10)
    {
        // Up to 600 ticks at the default limit. Each tick moves the virtual clock, then waits at
        // most 2 real seconds while the player is still waiting to play; a page without a player
        // ends that wait at once.
        for (double elapsed = 0; elapsed < maxSeconds; elapsed += kTick) {
            if (done())
                return true;
            tov::RunLoop::main().advance(kTick);
            tov::RunLoop::main().runUntil([&] {
                auto player = page->player();
                return done() || !player || player->timeControlStatus() != tov::PlayerTimeControlStatus::WaitingToPlayAtSpecifiedRate;
            },
                2);
        }
        // Asked once more, so a condition met by the last tick still counts.
        return done();
    }
    // Goes by the rate, not by timeControlStatus, and a page with no player counts as not playing.
    bool playing() const { return page->player() && page->player()->rate() != 0; }

    tov::UITestDriver driver { tov::Window::create({ { 0, 0 }, { 390, 844 } }) };
    std::shared_ptr<ZKOSFenwaAssetIccpModel> model;
    std::shared_ptr<FenwaVideoPreviewCell> page;
    tov::ObserverToken plays;
    int barToggles { 0 };
    int playNotifications { 0 };
};

TEST_F(VideoPreviewPage, PlaysAndPausesAndPausesWhenThePagerScrolls)
{
    page->setModel(model);
    ASSERT_TRUE(tov::test::runMainUntil([&] { return page->player() && page->player()->status() == tov::PlayerStatus::ReadyToPlay; }));
    // The button leaves 64 points free at the top and 44 at the bottom: 64 + 736 = 800 of the
    // page's 844.
    EXPECT_EQ(page->playButton()->frame(), (tov::Rect { { 0, 64 }, { 390, 844 - 108 } }));
    ASSERT_TRUE(page->playButton()->imageForState(tov::ControlStateNormal));

    driver.tap(*page->playButton());
    EXPECT_TRUE(playing());
    EXPECT_EQ(barToggles, 1) << "playing hides the pager's bars";
    EXPECT_EQ(playNotifications, 1);
    EXPECT_FALSE(page->playButton()->imageForState(tov::ControlStateNormal)) << "the play image goes while playing";
    // A rate alone does not show that pictures advance, so the position has to move too.
    ASSERT_TRUE(stepUntil([&] { return page->player()->currentTime().seconds() > 0.3; }));

    driver.tap(*page->playButton());
    EXPECT_FALSE(playing());
    EXPECT_EQ(barToggles, 2);
    EXPECT_TRUE(page->playButton()->imageForState(tov::ControlStateNormal));

    driver.tap(*page->playButton());
    ASSERT_TRUE(playing());
    // Posted directly, so no pager is needed. The second play made the toggle count 3, and the
    // pause caused by this scroll makes it 4.
    tov::NotificationCenter::defaultCenter()->postNotificationName(ZKOSFenwaAssetPreviewIccpCell::kPhotoPreviewCollectionViewDidScrollNotification);
    EXPECT_FALSE(playing()) << "scrolling the pager pauses the video";
    EXPECT_EQ(barToggles, 4) << "and brings the bars back";

    // A scroll while paused changes nothing.
    tov::NotificationCenter::defaultCenter()->postNotificationName(ZKOSFenwaAssetPreviewIccpCell::kPhotoPreviewCollectionViewDidScrollNotification);
    EXPECT_EQ(barToggles, 4);
}

TEST_F(VideoPreviewPage, TheEndPausesAndPlayStartsAgainFromTheBeginning)
{
    page->setModel(model);
    ASSERT_TRUE(tov::test::runMainUntil([&] { return page->player() && page->player()->status() == tov::PlayerStatus::ReadyToPlay; }));
    driver.tap(*page->playButton());
    // The wait would also end at once if the tap had started nothing; the two toggles and the end
    // position checked next rule that out.
    ASSERT_TRUE(stepUntil([&] { return !playing(); }, 5)) << "the end of the clip pauses";
    EXPECT_EQ(barToggles, 2);
    // The last of the 20 pictures starts at 19 / 10 = 1.9 seconds, so a position anywhere within
    // it passes.
    EXPECT_GE(page->player()->currentTime().seconds(), 1.9);

    driver.tap(*page->playButton());
    // Both halves are needed: the position must have gone back from the end, and the player must
    // be running from there. The total of 2 notifications then shows that one comes per start and
    // none from reaching the end.
    ASSERT_TRUE(stepUntil([&] { return page->player()->currentTime().seconds() < 0.5 && playing(); }, 2));
    EXPECT_EQ(playNotifications, 2);
}

TEST_F(VideoPreviewPage, ResigningActivePausesAndANewModelDropsThePlayer)
{
    page->setModel(model);
    ASSERT_TRUE(tov::test::runMainUntil([&] { return page->player() && page->player()->status() == tov::PlayerStatus::ReadyToPlay; }));
    driver.tap(*page->playButton());
    ASSERT_TRUE(playing());
    tov::NotificationCenter::defaultCenter()->postNotificationName(tov::kApplicationWillResignActiveNotification);
    EXPECT_FALSE(playing());

    auto first = page->player();
    // Setting the very same model still counts as a new one: the player is gone when the call
    // returns, and a new one comes later through the main loop.
    page->setModel(model);
    EXPECT_EQ(page->player(), nullptr) << "the old player goes at once";
    ASSERT_TRUE(tov::test::runMainUntil([&] { return page->player() != nullptr; }));
    EXPECT_NE(page->player(), first);
    EXPECT_TRUE(page->iCloudErrorIcon()->isHidden()) << "a local video shows no iCloud mark";
}

}
