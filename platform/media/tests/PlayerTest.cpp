#include "MediaFixtures.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/media/Player.h"

#include <cmath>
#include <gtest/gtest.h>

namespace tov {
namespace {

constexpr double kTick = 1.0 / 60.0;

// A 2 s clip at 30 fps with a key frame every 0.5 s, its frame numbers drawn in,
// and stereo sound (so the sound is the clock).
std::string numberedClip(bool sound = true)
{
    test::ClipSpec spec;
    spec.width = 320;
    spec.height = 180;
    spec.seconds = 2.0;
    spec.maxKeyFrameInterval = 15;
    spec.frameNumber = true;
    if (sound)
        spec.audioChannels = { 2 };
    return test::makeClip(sound ? "numbered.mp4" : "silent.mp4", spec);
}

// Moves the virtual clock one tick at a time; whenever a player waits for its
// decode thread, lets real time pass until it has caught up (its clock stands
// still meanwhile, as it would on a slow device).
bool stepUntil(const std::vector<std::shared_ptr<Player>>& players, const std::function<bool()>& done, double maxSeconds = 10)
{
    for (double elapsed = 0; elapsed < maxSeconds; elapsed += kTick) {
        if (done())
            return true;
        RunLoop::main().advance(kTick);
        bool caughtUp = test::runMainUntil([&] {
            for (const auto& player : players) {
                if (player->timeControlStatus() == PlayerTimeControlStatus::WaitingToPlayAtSpecifiedRate && player->status() != PlayerStatus::Failed)
                    return done();
            }
            return true;
        });
        if (!caughtUp)
            return false;
    }
    return done();
}

bool seekAndWait(Player& player, double seconds, double tolerance)
{
    bool finished = false;
    player.seekToTimeToleranceBeforeToleranceAfter(MediaTime::makeWithSeconds(seconds, 600), MediaTime::makeWithSeconds(tolerance, 600),
        MediaTime::makeWithSeconds(tolerance, 600), [&](bool ok) { finished = ok; });
    return test::runMainUntil([&] { return finished; });
}

TEST(Player, PlaysToTheEndWithPeriodicTicksAndOneEndNotificationThenSeeks)
{
    auto player = Player::createWithURL(numberedClip());
    std::vector<double> ticks;
    auto observer = player->addPeriodicTimeObserverForInterval(MediaTime::make(1, 2), DispatchQueue::main(), [&](MediaTime time) { ticks.push_back(time.seconds()); });
    std::vector<PlayerTimeControlStatus> statuses;
    auto statusToken = player->observe("timeControlStatus", [&](const std::string&) { statuses.push_back(player->timeControlStatus()); });
    int ends = 0;
    auto endToken = NotificationCenter::defaultCenter()->addObserverForName(kPlayerItemDidPlayToEndTimeNotification, nullptr, [&](const Notification& n) {
        EXPECT_EQ(n.objectAs<PlayerItem>(), player->currentItem());
        ++ends;
    });

    player->play();
    ASSERT_TRUE(stepUntil({ player }, [&] { return ends > 0; }));
    // A few more ticks: nothing more happens once it has ended.
    (void)stepUntil(
        { player }, [] { return false; }, 0.5);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(player->rate(), 0.0f);
    EXPECT_DOUBLE_EQ(player->currentTime().seconds(), 2.0);
    EXPECT_EQ(player->currentTime().value, player->currentItem()->duration().value) << "screens restart when the two are the same";
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(statuses.back(), PlayerTimeControlStatus::Paused);
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), PlayerTimeControlStatus::Playing), statuses.end());
    EXPECT_GE(player->currentItem()->numberOfPresentedVideoFrames(), 54);

    // One tick per half second of media time, each within a tick of its mark.
    ASSERT_FALSE(ticks.empty());
    EXPECT_NEAR(ticks.front(), 0, 1e-9);
    for (int mark = 1; mark <= 4; ++mark) {
        SCOPED_TRACE(mark);
        int count = int(std::count_if(ticks.begin(), ticks.end(), [&](double t) { return t >= mark * 0.5 - 1e-9 && t < mark * 0.5 + 2 * kTick; }));
        EXPECT_EQ(count, 1);
    }
    EXPECT_EQ(ticks.size(), 5u);

    // Exact seeks land on the picture shown at that time; tolerant ones on a key frame.
    struct Case {
        double seconds;
        double tolerance;
        int frame;
        double landed;
    };
    const Case cases[] = { { 1.0, 0, 30, 1.0 }, { 1.49, 0, 44, 1.49 }, { 0.1, 0, 3, 0.1 }, { 1.3, 1.0, 45, 1.5 }, { 0.2, 1.0, 0, 0.0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        ASSERT_TRUE(seekAndWait(*player, c.seconds, c.tolerance));
        ASSERT_TRUE(player->currentImage());
        EXPECT_EQ(test::readFrameNumber(*player->currentImage()), c.frame) << "key frames every 15 pictures (x264 may add some at scene cuts)";
        EXPECT_NEAR(player->currentTime().seconds(), c.landed, 1e-3);
    }
    player->removeTimeObserver(observer);
}

TEST(Player, ThreePlayersOnOneAssetPlayAtOnce)
{
    auto asset = Asset::createWithURL(numberedClip());
    std::vector<std::shared_ptr<Player>> players;
    for (int i = 0; i < 3; ++i)
        players.push_back(Player::createWithPlayerItem(PlayerItem::create(asset)));
    for (auto& player : players)
        player->play();
    ASSERT_TRUE(stepUntil(players, [&] {
        return std::all_of(players.begin(), players.end(), [](const auto& p) { return p->timeControlStatus() == PlayerTimeControlStatus::Paused; });
    }));
    for (size_t i = 0; i < players.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(players[i]->currentTime().seconds(), 2.0, 0.1);
        EXPECT_GE(players[i]->currentItem()->numberOfPresentedVideoFrames(), 54);
    }
}

TEST(Player, TheClockFollowsVirtualTimeWithAndWithoutSound)
{
    for (bool sound : { true, false }) {
        SCOPED_TRACE(sound ? "sound is the clock" : "the main loop is the clock");
        auto player = Player::createWithURL(numberedClip(sound));
        player->play();
        // Until it really plays (loaded, first picture and some sound buffered).
        ASSERT_TRUE(stepUntil({ player }, [&] { return player->timeControlStatus() == PlayerTimeControlStatus::Playing; }));
        double start = player->currentTime().seconds();
        double clock = RunLoop::main().now();
        ASSERT_TRUE(stepUntil({ player }, [&] { return RunLoop::main().now() - clock >= 0.5 - 1e-9; }));
        // Waiting for the decoder stops the clock, so media time never runs ahead.
        double played = player->currentTime().seconds() - start;
        EXPECT_LE(played, 0.5 + kTick);
        EXPECT_GE(played, 0.3);
        int shown = test::readFrameNumber(*player->currentImage());
        EXPECT_NEAR(shown, player->currentTime().seconds() * 30, 1.5);
        player->pause();
        double paused = player->currentTime().seconds();
        RunLoop::main().advance(0.5);
        EXPECT_DOUBLE_EQ(player->currentTime().seconds(), paused);
    }
}

TEST(Player, ASupersededSeekOrAReplacedItemEndsTheEarlierSeekWithFalse)
{
    auto player = Player::createWithURL(numberedClip(false));
    std::vector<std::pair<int, bool>> completions;
    player->seekToTimeToleranceBeforeToleranceAfter(MediaTime::make(1, 2), MediaTime::zero(), MediaTime::zero(), [&](bool ok) { completions.push_back({ 1, ok }); });
    player->seekToTimeToleranceBeforeToleranceAfter(MediaTime::make(1, 1), MediaTime::zero(), MediaTime::zero(), [&](bool ok) { completions.push_back({ 2, ok }); });
    ASSERT_TRUE(test::runMainUntil([&] { return completions.size() == 2; }));
    EXPECT_EQ(completions[0], std::make_pair(1, false));
    EXPECT_EQ(completions[1], std::make_pair(2, true));
    EXPECT_EQ(test::readFrameNumber(*player->currentImage()), 30);

    auto other = PlayerItem::createWithURL(numberedClip(true));
    player->seekToTimeToleranceBeforeToleranceAfter(MediaTime::make(3, 2), MediaTime::zero(), MediaTime::zero(), [&](bool ok) { completions.push_back({ 3, ok }); });
    player->replaceCurrentItemWithPlayerItem(other);
    ASSERT_EQ(completions.size(), 3u);
    EXPECT_EQ(completions[2], std::make_pair(3, false));
    EXPECT_EQ(player->currentImage(), nullptr);
    EXPECT_DOUBLE_EQ(player->currentTime().seconds(), 0);
    // The new item shows its first picture once it is ready.
    ASSERT_TRUE(test::runMainUntil([&] { return player->currentImage() != nullptr; }));
    EXPECT_EQ(test::readFrameNumber(*player->currentImage()), 0);
    player->replaceCurrentItemWithPlayerItem(nullptr);
    EXPECT_EQ(player->status(), PlayerStatus::Unknown);
}

TEST(Player, AFileThatCannotPlayFailsTheItemAndNeverPlays)
{
    auto player = Player::createWithURL(test::temporaryPath("missing.mp4"));
    player->play();
    ASSERT_TRUE(test::runMainUntil([&] { return player->status() != PlayerStatus::Unknown; }));
    EXPECT_EQ(player->status(), PlayerStatus::Failed);
    EXPECT_EQ(player->currentItem()->status(), PlayerItemStatus::Failed);
    EXPECT_TRUE(player->error());
    EXPECT_FALSE(player->currentItem()->duration().isNumeric());
    RunLoop::main().advance(0.5);
    EXPECT_NE(player->timeControlStatus(), PlayerTimeControlStatus::Playing);
    EXPECT_EQ(player->currentImage(), nullptr);
}

void setVideoEnabled(PlayerItem& item, bool enabled)
{
    for (const auto& track : item.tracks()) {
        if (track->assetTrack()->mediaType == MediaType::Video)
            track->setEnabled(enabled);
    }
}

TEST(Player, WithItsVideoTrackDisabledAPlayerDecodesNoPictureAndPlaysItsSound)
{
    const std::string clip = numberedClip();
    struct Case {
        const char* name;
        // When the video track is disabled: as the item becomes ready (before the
        // player starts decoding), or while it plays.
        bool whileReady;
        bool whilePlaying;
    };
    const Case cases[] = {
        { "enabled: pictures are decoded (the counts are real)", false, false },
        { "disabled as the item becomes ready", true, false },
        { "disabled while playing", false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = PlayerItem::createWithURL(clip);
        auto player = Player::createWithPlayerItem(item);
        ObserverToken ready;
        if (c.whileReady) {
            ready = item->observe("status", [&](const std::string&) {
                if (item->status() == PlayerItemStatus::ReadyToPlay)
                    setVideoEnabled(*item, false);
            });
        }
        int pictureChanges = 0;
        auto owner = std::make_shared<int>();
        player->addImageObserver(owner, [&] { ++pictureChanges; });
        player->play();
        ASSERT_TRUE(stepUntil({ player }, [&] { return player->currentTime().seconds() >= 0.5; }));
        const bool disabled = c.whileReady || c.whilePlaying;
        if (c.whilePlaying) {
            ASSERT_TRUE(player->hasVideoDecoder());
            ASSERT_NE(player->currentImage(), nullptr);
            const double before = player->currentTime().seconds();
            pictureChanges = 0;
            setVideoEnabled(*item, false);
            EXPECT_EQ(player->currentImage(), nullptr) << "a disabled video track is not shown";
            EXPECT_EQ(pictureChanges, 1) << "the picture's observers hear that it went";
            EXPECT_NEAR(player->currentTime().seconds(), before, 1e-6) << "it plays on from where it stood";
            ASSERT_TRUE(stepUntil({ player }, [&] { return player->currentTime().seconds() >= before + 0.5; }));
            pictureChanges = 0;
        }
        // The sound is the clock, which moved only while sound flowed.
        EXPECT_TRUE(player->isAudible());
        EXPECT_EQ(player->hasVideoDecoder(), !disabled);
        if (disabled) {
            EXPECT_EQ(player->numberOfDecodedVideoFrames(), 0);
            EXPECT_EQ(player->currentImage(), nullptr);
            EXPECT_EQ(pictureChanges, 0);
        } else {
            EXPECT_GE(player->numberOfDecodedVideoFrames(), 15);
            EXPECT_GT(pictureChanges, 0);
        }
        if (c.whileReady) {
            EXPECT_EQ(item->numberOfPresentedVideoFrames(), 0);
            // A seek without pictures completes once the sound is there.
            ASSERT_TRUE(seekAndWait(*player, 1.2, 0));
            EXPECT_NEAR(player->currentTime().seconds(), 1.2, 1e-3);
            EXPECT_EQ(player->numberOfDecodedVideoFrames(), 0);
        }
        if (disabled) {
            // Enabled again, the picture where the player stands comes back.
            setVideoEnabled(*item, true);
            ASSERT_TRUE(stepUntil({ player }, [&] { return player->currentImage() != nullptr; }));
            EXPECT_TRUE(player->hasVideoDecoder());
            EXPECT_NEAR(test::readFrameNumber(*player->currentImage()), player->currentTime().seconds() * 30, 1.5);
        }
        player->pause();
    }

    // With nothing left to decode (a silent clip), the main loop's clock plays it to its end.
    auto item = PlayerItem::createWithURL(numberedClip(false));
    auto player = Player::createWithPlayerItem(item);
    auto ready = item->observe("status", [&](const std::string&) { setVideoEnabled(*item, false); });
    player->play();
    ASSERT_TRUE(stepUntil({ player }, [&] { return player->currentTime().seconds() >= 2.0; }));
    EXPECT_EQ(player->rate(), 0.0f);
    EXPECT_FALSE(player->hasVideoDecoder());
    EXPECT_EQ(player->currentImage(), nullptr);
}

TEST(Player, APausedPlayerKeepsOnePictureReadyAndAPlayingOneSeveral)
{
    auto player = Player::createWithURL(numberedClip());
    ASSERT_TRUE(test::runMainUntil([&] { return player->status() == PlayerStatus::ReadyToPlay; }));
    // Exact seeks while paused: the picture at the target and the one after it, no more
    // (a scrubbed player seeks at every frame, and pictures decoded ahead are thrown away).
    for (double target : { 0.5, 1.2, 0.3 }) {
        SCOPED_TRACE(target);
        const int64_t before = player->numberOfDecodedVideoFrames();
        ASSERT_TRUE(seekAndWait(*player, target, 0));
        EXPECT_EQ(test::readFrameNumber(*player->currentImage()), int(std::lround(target * 30)));
        ASSERT_TRUE(test::runMainUntil([&] { return player->numberOfDecodedVideoFrames() >= before + 2; }));
        // Given a moment, a decoder that kept more ready would decode them now.
        EXPECT_FALSE(RunLoop::main().runUntil([&] { return player->numberOfDecodedVideoFrames() > before + 2; }, 0.3))
            << "decoded: " << player->numberOfDecodedVideoFrames() - before;
    }
    // Playing, it decodes ahead of the clock (the clock stands still here).
    const int64_t before = player->numberOfDecodedVideoFrames();
    player->play();
    ASSERT_TRUE(test::runMainUntil([&] { return player->numberOfDecodedVideoFrames() >= before + 3; }));
    player->pause();
}

TEST(Player, TimeObserversMayRemoveThemselvesAndAddOthersWhileCalled)
{
    auto player = Player::createWithURL(numberedClip(false));
    player->play();
    ASSERT_TRUE(stepUntil({ player }, [&] { return player->currentTime().seconds() > 0.2; }));
    // Observers added while playing steadily are called together, once per interval.
    int removerCalls = 0, removedCalls = 0, laterCalls = 0;
    double addedAt = -1, firstCallOfAdded = -1;
    std::shared_ptr<void> remover, removed, later;
    remover = player->addPeriodicTimeObserverForInterval(MediaTime::make(1, 10), DispatchQueue::main(), [&](MediaTime time) {
        ++removerCalls;
        player->removeTimeObserver(remover);
        player->removeTimeObserver(removed); // not called yet in this round: it must not be
        addedAt = time.seconds();
        player->addPeriodicTimeObserverForInterval(MediaTime::make(1, 10), DispatchQueue::main(), [&](MediaTime time) {
            if (firstCallOfAdded < 0)
                firstCallOfAdded = time.seconds();
        });
    });
    removed = player->addPeriodicTimeObserverForInterval(MediaTime::make(1, 10), DispatchQueue::main(), [&](MediaTime) { ++removedCalls; });
    later = player->addPeriodicTimeObserverForInterval(MediaTime::make(1, 10), DispatchQueue::main(), [&](MediaTime) { ++laterCalls; });
    ASSERT_TRUE(stepUntil({ player }, [&] { return laterCalls >= 3; }));
    EXPECT_EQ(removerCalls, 1);
    EXPECT_EQ(removedCalls, 0);
    EXPECT_GT(firstCallOfAdded, addedAt) << "an observer added during a round is first called at the next one";
}

} // namespace
} // namespace tov
