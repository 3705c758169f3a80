/*
 * Checks where the player layer puts a picture under the gravity modes, and takes the full-screen
 * player through a whole visit: present, play, hide and show the controls, dismiss. Time is
 * virtual, so play() advances it in ticks and waits for the decoder in between. The visit compares
 * screenshots taken at two media times, which makes it depend on real decoded pictures and not
 * just on player state.
 */
#include "MediaFixtures.h"
#include "PlaybackGlyphPixels.h"

#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/mediakit/PlayerViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace tov {
namespace {

constexpr double kTick = 1.0 / 60.0;

// Plays seconds of media time: advances the virtual clock tick by tick, letting the
// decode thread catch up whenever the player waits for it (its clock stands still
// meanwhile, so media time may lag the virtual clock).
void play(UITestDriver& driver, Player& player, double seconds)
{
    double until = player.currentTime().seconds() + seconds;
    // The small margin absorbs rounding in the summed time. The cap of 1000 ticks, about 16.7
    // virtual seconds, ends the loop if media time stops moving.
    for (int ticks = 0; player.currentTime().seconds() < until - 1e-9 && ticks < 1000; ++ticks) {
        driver.advance(kTick);
        ASSERT_TRUE(test::runMainUntil([&] { return player.timeControlStatus() != PlayerTimeControlStatus::WaitingToPlayAtSpecifiedRate; }));
    }
}

TEST(PlayerLayer, GravityPlacesThePictureInTheBounds)
{
    struct Case {
        VideoGravity gravity;
        Size content;
        Rect bounds;
        Rect expected;
    };
    // In the first case the scale is 390 / 320 = 1.21875, so the height is 219.375 and the top
    // (844 - 219.375) / 2 = 312.3125. The second shows that the bounds' origin counts: 10 + (400 -
    // 225) / 2 = 97.5. Filling takes the larger scale, 400 / 180, so the width of 711.11 overhangs
    // by 155.56 on both sides. A picture without a size gives an empty rectangle.
    const Case cases[] = {
        { VideoGravity::ResizeAspect, { 320, 180 }, Rect(0, 0, 390, 844), Rect(0, 312.3125, 390, 219.375) },
        { VideoGravity::ResizeAspect, { 180, 320 }, Rect(10, 0, 400, 400), Rect(97.5, 0, 225, 400) },
        { VideoGravity::ResizeAspectFill, { 320, 180 }, Rect(0, 0, 400, 400), Rect(-155.5555555, 0, 711.111111, 400) },
        { VideoGravity::Resize, { 320, 180 }, Rect(0, 0, 50, 70), Rect(0, 0, 50, 70) },
        { VideoGravity::ResizeAspect, { 0, 0 }, Rect(0, 0, 50, 70), Rect() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.gravity));
        Rect r = PlayerLayer::rectForGravity(c.gravity, c.content, c.bounds);
        EXPECT_NEAR(r.origin.x, c.expected.origin.x, 1e-3);
        EXPECT_NEAR(r.origin.y, c.expected.origin.y, 1e-3);
        EXPECT_NEAR(r.size.width, c.expected.size.width, 1e-3);
        EXPECT_NEAR(r.size.height, c.expected.size.height, 1e-3);
    }
}

TEST(PlayerViewController, ShowsTheMovingPictureWithControlsAndDoneDismisses)
{
    // The application object is shared by the whole process, so state left by an earlier test is
    // cleared first.
    Application::shared().reset();
    UITestDriver driver;
    auto root = ViewController::create();
    driver.window().setRootViewController(root);
    driver.runUntilIdle();

    test::ClipSpec spec;
    spec.width = 320;
    spec.height = 180;
    // Three seconds give the remaining time of -0:03 checked below and leave room to play to 1.5
    // without reaching the end.
    spec.seconds = 3.0;
    spec.frameNumber = true;
    spec.audioChannels = { 2 };
    auto player = Player::createWithURL(test::makeClip("clip.mp4", spec));
    auto screen = PlayerViewController::create();
    screen->setPlayer(player);
    root->presentViewController(screen, false);
    driver.runUntilIdle();
    ASSERT_EQ(root->presentedViewController(), screen);
    // The first picture comes from the decode thread, so the test waits for it before taking a
    // screenshot.
    ASSERT_TRUE(test::runMainUntil([&] { return screen->isReadyForDisplay(); }));
    EXPECT_TRUE(driver.findByText("0:00"));
    EXPECT_TRUE(driver.findByText("-0:03"));
    auto paused = driver.screenshot();
    ASSERT_FALSE(paused.isError());
    test::expectPlaybackGlyph(driver, *paused.value(), *screen->playButton(), PlaybackGlyphKind::Play);

    // The picture fills the width, centred, with black above and below.
    Rect video = screen->videoBounds();
    // A 320 by 180 picture across a width of 390 is 390 * 180 / 320 = 219.375 high.
    EXPECT_NEAR(video.size.width, 390, 1e-6);
    EXPECT_NEAR(video.size.height, 219.375, 1e-3);
    player->play();
    play(driver, *player, 0.5);
    auto first = driver.screenshot();
    ASSERT_FALSE(first.isError());
    play(driver, *player, 1.0);
    auto second = driver.screenshot();
    ASSERT_FALSE(second.isError());
    // play() stops at the first tick at or past its target, so the two runs may overshoot
    // slightly. The tolerance still keeps the time between 1.4 and 1.6, where the label reads
    // 0:01.
    EXPECT_NEAR(player->currentTime().seconds(), 1.5, 0.1);
    EXPECT_TRUE(driver.findByText("0:01")) << driver.dump();
    EXPECT_TRUE(screen->playButton()->isSelected());
    test::expectPlaybackGlyph(driver, *second.value(), *screen->playButton(), PlaybackGlyphKind::Pause);
    EXPECT_FALSE(driver.findByText("Pause"));
    EXPECT_FALSE(driver.findByText("Play"));
    // The grid has 64 columns and 36 rows, 2304 samples in all, so more than 576 must differ. A
    // sample counts when its three channel differences add up to more than 0.1, which leaves out
    // faint noise.
    int differing = 0, samples = 0;
    for (double y = video.origin.y + 4; y < video.origin.y + video.size.height - 4; y += 6) {
        for (double x = 4; x < 386; x += 6) {
            ++samples;
            Color a = first.value()->colorAt({ x, y });
            Color b = second.value()->colorAt({ x, y });
            if (std::abs(a.redComponent() - b.redComponent()) + std::abs(a.greenComponent() - b.greenComponent()) + std::abs(a.blueComponent() - b.blueComponent()) > 0.1)
                ++differing;
        }
    }
    EXPECT_GT(differing, samples / 4) << "the picture did not move between the screenshots";
    // This point lies 40 above the picture's top edge, in the band that must stay black.
    Color bar = second.value()->colorAt({ 195, video.origin.y - 40 });
    EXPECT_LT(bar.redComponent() + bar.greenComponent() + bar.blueComponent(), 0.05);

    // A tap on the picture hides the controls, another shows them again.
    driver.tap(Point { 195, 400 });
    // The controls need time to go away before the lookup; Done must then no longer be found.
    driver.advance(0.5);
    EXPECT_FALSE(driver.findByIdentifier("Done"));
    driver.tap(Point { 195, 400 });
    driver.advance(0.5);
    auto done = driver.findByIdentifier("Done");
    ASSERT_TRUE(done);
    driver.tap(*done);
    driver.advance(1.0);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // The test holds its own reference to the player, so the rate can still be read after the
    // screen is dismissed.
    EXPECT_EQ(player->rate(), 0.0f);
}

} // namespace
} // namespace tov
