/*
 * Plays a generated one-second clip through a VideoPlayerController and checks what reaches its
 * control view. The first test plugs in a recording view and compares the callbacks it logs, along
 * with the controller's own callbacks, against playback driven to the end. The second uses the
 * standard control view and checks glyph pixels, auto-hiding and teardown. Both share a fixture
 * that supplies a UI driver and a container view. Time moves only when a test advances the driver,
 * while waits on background work go through runMainUntil.
 */
#include "MediaFixtures.h"
#include "PlaybackGlyphPixels.h"

#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/mediakit/VideoPlayerController.h"
#include "platform/mediakit/VideoPlayerStandardControlView.h"
#include "platform/ui/Application.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

// A control view that writes down what the component tells it.
class RecordingControlView : public VideoPlayerControlView {
public:
    // Construction goes through View::make, which reaches the protected constructor through the
    // friend declaration below.
    static std::shared_ptr<RecordingControlView> create() { return View::make<RecordingControlView>({}); }
    std::vector<std::string> events;
    double pinchScale { 0 };
    void gestureSingleTapped() override { events.push_back("tap"); }
    void gesturePinched(double scale) override
    {
        events.push_back("pinch");
        pinchScale = scale;
    }
    // The enum is logged as its integer so that tests can match plain text such as "state 1".
    void videoPlayerPlayStateChanged(VideoPlayerPlaybackState state) override { events.push_back("state " + std::to_string(int(state))); }
    void videoPlayerLoadStateChanged(uint32_t state) override { events.push_back("load " + std::to_string(state)); }
    void resetControlView() override { events.push_back("reset"); }
    void videoPlayerDidToEnd() override { events.push_back("end"); }

protected:
    friend class View;
    RecordingControlView() = default;
};

struct Fixture {
    Fixture()
    {
        // The shared Application outlives a single test, so it is reset before the driver is built
        // on it.
        Application::shared().reset();
        driver = std::make_unique<UITestDriver>();
        auto root = ViewController::create();
        driver->window().setRootViewController(root);
        driver->runUntilIdle();
        // The container covers x 0 to 320 and y 100 to 280, so its centre is (160, 190), the point
        // where the gesture test taps and pinches.
        container = View::create(Rect(0, 100, 320, 180));
        root->view()->addSubview(container);
    }
    // Ticks until the predicate holds, letting the decode thread catch up when the player waits.
    bool stepUntil(const std::shared_ptr<VideoPlayerManager>& manager, const std::function<bool()>& done)
    {
        // The limit is 600 ticks of 1/60 second, which is 10 seconds of driver time, so a clip
        // that never ends fails the test instead of hanging it.
        for (int ticks = 0; ticks < 600; ++ticks) {
            if (done())
                return true;
            driver->advance(1.0 / 60);
            // After each tick this waits until the player is gone, is no longer waiting for data,
            // or the predicate holds. Without the wait, driver time could run ahead of decoding
            // and use up the ticks.
            if (!test::runMainUntil([&] { return !manager->player() || manager->player()->timeControlStatus() != PlayerTimeControlStatus::WaitingToPlayAtSpecifiedRate || done(); }))
                return false;
        }
        // The last tick may have satisfied the predicate after the check at the top of the loop,
        // so it is asked once more.
        return done();
    }
    std::unique_ptr<UITestDriver> driver;
    std::shared_ptr<View> container;
};

// One second of video takes about 60 ticks, far below the limit in stepUntil. The picture size
// equals the container's.
std::string shortClip()
{
    test::ClipSpec spec;
    spec.width = 320;
    spec.height = 180;
    spec.seconds = 1.0;
    spec.audioChannels = { 2 };
    return test::makeClip("short.mp4", spec);
}

TEST(VideoPlayerController, ReportsLoadStatesPlayStatesGesturesAndTheEnd)
{
    Fixture f;
    auto controller = VideoPlayerController::create(VideoPlayerManager::create(), f.container);
    auto controls = RecordingControlView::create();
    controller->setControlView(controls);
    // The view's link back to the controller is weak, hence the lock.
    EXPECT_EQ(controls->player.lock(), controller);
    EXPECT_EQ(controls->frame().size.width, 320);
    std::vector<uint32_t> loadStates;
    // Both callbacks are installed before the URL is set, so that the first load state cannot be
    // missed.
    controller->playerLoadStateChanged = [&](const std::shared_ptr<VideoPlayerManager>&, uint32_t state) { loadStates.push_back(state); };
    int ends = 0;
    controller->playerDidToEnd = [&](const std::shared_ptr<VideoPlayerManager>& manager) {
        ++ends;
        // Seeking back to the start at the end is what the later checks for time 0 and the Paused
        // state rely on.
        manager->seekToTime(0);
    };
    controller->setAssetURL(shortClip());
    auto manager = controller->currentPlayerManager();
    ASSERT_TRUE(f.stepUntil(manager, [&] { return ends == 1; }));
    ASSERT_GE(loadStates.size(), 2u);
    EXPECT_EQ(loadStates[0], uint32_t(VideoPlayerLoadStatePrepare));
    EXPECT_EQ(loadStates[1], uint32_t(VideoPlayerLoadStatePlayable)) << "screens wait for exactly 4 once the item is ready";
    EXPECT_EQ(manager->playState(), VideoPlayerPlaybackState::Paused);
    // The seek may finish later than the end callback, so the time is awaited rather than read
    // once.
    ASSERT_TRUE(test::runMainUntil([&] { return manager->currentTime() == 0; }));
    // Looks for an event anywhere in the log; neither its position nor its number of occurrences
    // is checked.
    auto has = [&](const std::string& event) { return std::find(controls->events.begin(), controls->events.end(), event) != controls->events.end(); };
    EXPECT_TRUE(has("reset"));
    EXPECT_TRUE(has("state 1"));
    EXPECT_TRUE(has("end"));

    // The picture's gestures reach the control view.
    f.driver->tap(Point { 160, 190 });
    f.driver->advance(0.5);
    f.driver->pinch(Point { 160, 190 }, 40, 120);
    f.driver->advance(0.5);
    EXPECT_TRUE(has("tap"));
    EXPECT_TRUE(has("pinch"));
    EXPECT_GT(controls->pinchScale, 1.0);

    // A screen that goes away pauses a playing video and resumes it when back.
    manager->play();
    controller->setViewControllerDisappear(true);
    EXPECT_FALSE(manager->isPlaying());
    controller->setViewControllerDisappear(false);
    EXPECT_TRUE(manager->isPlaying());
    // The application resigning active pauses it.
    NotificationCenter::defaultCenter()->postNotificationName(kApplicationWillResignActiveNotification);
    EXPECT_FALSE(manager->isPlaying());
}

TEST(VideoPlayerController, StandardControlsToggleOnTapAndHideThemselvesWhilePlaying)
{
    Fixture f;
    auto controller = VideoPlayerController::create(VideoPlayerManager::create(), f.container);
    auto controls = VideoPlayerStandardControlView::create();
    controls->autoHiddenTimeInterval = 5;
    controls->autoFadeTimeInterval = 0.5;
    controls->fastViewAnimated = true;
    controller->setControlView(controls);
    // With auto-play off, the clip becomes ready but stays paused, which gives the play glyph a
    // stable moment to be checked.
    controller->setShouldAutoPlay(false);
    controller->setAssetURL(shortClip());
    auto manager = controller->currentPlayerManager();
    ASSERT_TRUE(test::runMainUntil([&] { return manager->isPreparedToPlay(); }));
    EXPECT_TRUE(controls->isShowing());
    EXPECT_FALSE(manager->isPlaying());

    auto playButton = f.driver->findByIdentifier("PlayerPlayPause");
    ASSERT_TRUE(playButton);
    // The button draws the play glyph while paused and the pause glyph while playing.
    auto shot = f.driver->screenshot();
    ASSERT_FALSE(shot.isError());
    test::expectPlaybackGlyph(*f.driver, *shot.value(), *controls->playButton(), PlaybackGlyphKind::Play);
    f.driver->tap(*playButton);
    EXPECT_TRUE(manager->isPlaying());
    // A fresh screenshot is needed because the earlier one shows the button before the tap.
    shot = f.driver->screenshot();
    ASSERT_FALSE(shot.isError());
    test::expectPlaybackGlyph(*f.driver, *shot.value(), *controls->playButton(), PlaybackGlyphKind::Pause);
    // Four seconds is under the 5 second hide interval, so the controls must still show. The next
    // 1.6 seconds bring the total to 5.6, just past the interval plus the 0.5 second fade.
    f.driver->advance(4.0);
    EXPECT_TRUE(controls->isShowing());
    f.driver->advance(1.6);
    EXPECT_FALSE(controls->isShowing());
    f.driver->tap(Point { 40, 130 });
    f.driver->advance(0.5);
    EXPECT_TRUE(controls->isShowing());
    // The test still holds the control view and the manager, so an empty container shows that the
    // controller's teardown detached the views.
    controller.reset();
    EXPECT_TRUE(f.container->subviews().empty());
}

} // namespace
} // namespace tov
