/*
 * Plays a built composition through a real player and checks what reaches the screen. A turned
 * clip is prepared, trimmed, placed on a timeline and built into a composition, whose player item
 * is then driven by a virtual clock. Since decoding takes real time, each clock step waits for the
 * player to catch up, which keeps the frame count from depending on the machine's speed.
 */
#include "EngineTestSupport.h"
#include "platform/media/tests/MediaFixtures.h"

#include "editing/engine/ZKTrimCompositionEsec.h"
#include "editing/engine/ZKTrimCompositionEsecBuilder.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/media/Player.h"

#include <gtest/gtest.h>

using namespace tov;

namespace {

constexpr double kTick = 1.0 / 60.0;

MediaTime seconds(double s) { return MediaTime::makeWithSeconds(s, 600); }

// Moves the virtual clock a tick at a time; while the player waits for its decode
// thread, real time passes until it has caught up.
bool stepUntil(Player& player, const std::function<bool()>& done, double maxSeconds = 10)
{
    // The limit counts virtual time: 10 s make about 600 ticks, however long the decoding really
    // takes.
    for (double elapsed = 0; elapsed < maxSeconds; elapsed += kTick) {
        if (done())
            return true;
        RunLoop::main().advance(kTick);
        bool caughtUp = test::runMainUntil([&] {
            // A failed player may never leave the waiting state, so it counts as caught up. The
            // condition is tested while waiting too, because it can come true without another
            // tick.
            if (player.timeControlStatus() == PlayerTimeControlStatus::WaitingToPlayAtSpecifiedRate && player.status() != PlayerStatus::Failed)
                return done();
            return true;
        });
        if (!caughtUp)
            return false;
    }
    return done();
}

bool isRed(const Image& image, int x, int y)
{
    // Rows are found through the stride, which may be larger than width × 4.
    const uint8_t* pixel = image.data() + y * image.stride() + x * 4;
    return pixel[2] > 150 && pixel[1] < 100 && pixel[0] < 100; // BGRA
}

TEST(ZKTrimCompositionEsec, ItsPlayerItemPlaysTheUprightPictureToTheCompositionsEnd)
{
    test::ClipSpec spec;
    spec.width = 320;
    spec.height = 180;
    spec.seconds = 1.0;
    spec.audioChannels = { 2 };
    spec.transform = AffineTransform::make(0, 1, -1, 0, 180, 0);
    auto item = ZKVideoEsecItem::videoItemWithURL(test::makeClip("portrait.mp4", spec));
    ASSERT_TRUE(test::prepareAndWait(*item));
    // Uses the second half of the clip and places it at 0.5 s on the timeline. The composition
    // thus lasts 0.5 + 0.5 = 1.0 s, with nothing to show in its first half.
    item->timeRange = TimeRange::make(seconds(0.5), seconds(0.5));
    item->startTimeInTimeline = seconds(0.5);
    auto timeline = std::make_shared<ZKTimelineEsec>();
    timeline->setVideos({ item });
    auto composition = ZKTrimCompositionEsecBuilder::initWithCompressVideoTimeline(timeline)->buildCompressVideoComposition();
    ASSERT_NE(composition, nullptr);

    auto playerItem = composition->makeCompressVideoPlayable();
    auto player = Player::createWithPlayerItem(playerItem);
    // The item loads asynchronously; duration and presentation size are checked only once its
    // status has settled.
    ASSERT_TRUE(test::runMainUntil([&] { return playerItem->status() != PlayerItemStatus::Unknown; }));
    ASSERT_EQ(playerItem->status(), PlayerItemStatus::ReadyToPlay);
    EXPECT_EQ(playerItem->duration(), seconds(1.0));
    EXPECT_EQ(playerItem->presentationSize().width, 180);
    EXPECT_EQ(playerItem->presentationSize().height, 320);
    int ends = 0;
    auto token = NotificationCenter::defaultCenter()->addObserverForName(kPlayerItemDidPlayToEndTimeNotification, nullptr, [&](const Notification&) { ++ends; });
    player->play();
    ASSERT_TRUE(stepUntil(*player, [&] { return ends > 0; }));
    // A second end notification would show up here as 2.
    EXPECT_EQ(ends, 1);
    EXPECT_NEAR(player->currentTime().seconds(), 1.0, 1e-3);
    auto image = player->currentImage();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->pixelWidth(), 180);
    ASSERT_EQ(image->pixelHeight(), 320);
    // The stored top-left marker shows at the upright top-right, and only there.
    EXPECT_TRUE(isRed(*image, 175, 4));
    EXPECT_FALSE(isRed(*image, 4, 4));
    EXPECT_GE(playerItem->numberOfPresentedVideoFrames(), 12);
}

} // namespace
