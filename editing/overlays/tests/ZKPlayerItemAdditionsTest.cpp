/*
 * Checks the player item helpers against real clips: when a duration counts as valid, and what
 * muting does to an item's tracks. Items load asynchronously, so the tests wait for the status to
 * leave Unknown before they look at tracks or durations. Playback runs on the run loop's own
 * clock, which playFor moves tick by tick.
 */
#include "platform/media/tests/MediaFixtures.h"

#include "editing/overlays/ZKPlayerItemAdditions.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/media/Player.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace tov;

namespace {

constexpr double kTick = 1.0 / 60.0;

std::string clip(const std::string& name, bool sound)
{
    test::ClipSpec spec;
    spec.seconds = 2.0;
    if (sound)
        spec.audioChannels = { 2 };
    return test::makeClip(name, spec);
}

// Plays on the virtual clock for seconds, letting the decode thread catch up.
void playFor(Player& player, double seconds)
{
    for (double elapsed = 0; elapsed < seconds; elapsed += kTick) {
        RunLoop::main().advance(kTick);
        test::runMainUntil([&] { return player.timeControlStatus() != PlayerTimeControlStatus::WaitingToPlayAtSpecifiedRate; });
    }
}

} // namespace

TEST(ZKPlayerItemAdditions, ValidDurationOnlyOnceReady)
{
    auto item = PlayerItem::createWithURL(clip("ready.mp4", true));
    // The main loop has not run since the item was created, so its status cannot have been
    // delivered yet.
    EXPECT_FALSE(ZKPlayerItemAdditions::hasCompressVideoValidDuration(*item)) << "still loading";
    ASSERT_TRUE(test::runMainUntil([&] { return item->status() != PlayerItemStatus::Unknown; }));
    EXPECT_TRUE(ZKPlayerItemAdditions::hasCompressVideoValidDuration(*item));

    std::string broken = test::temporaryPath("broken.mp4");
    std::ofstream(broken) << "not a movie";
    auto failed = PlayerItem::createWithURL(broken);
    // Waits for any result rather than for ReadyToPlay, which a file that is not a movie would
    // never reach.
    ASSERT_TRUE(test::runMainUntil([&] { return failed->status() != PlayerItemStatus::Unknown; }));
    EXPECT_EQ(failed->status(), PlayerItemStatus::Failed);
    EXPECT_FALSE(ZKPlayerItemAdditions::hasCompressVideoValidDuration(*failed));
}

TEST(ZKPlayerItemAdditions, MutingSilencesOnlyTheSoundAndUnmutingRestoresIt)
{
    auto player = Player::createWithURL(clip("sound.mp4", true));
    auto item = player->currentItem();
    ASSERT_TRUE(test::runMainUntil([&] { return item->status() == PlayerItemStatus::ReadyToPlay; }));
    // One video and one audio track; the loop below relies on both being there.
    ASSERT_EQ(item->tracks().size(), 2u);
    player->play();
    playFor(*player, 0.3);
    EXPECT_TRUE(player->isAudible());

    ZKPlayerItemAdditions::muteCompressVideoAudioTracks(*item, true);
    for (const auto& track : item->tracks())
        EXPECT_EQ(track->isEnabled(), track->assetTrack()->mediaType != MediaType::Audio);
    EXPECT_FALSE(player->isAudible());
    double before = player->currentTime().seconds();
    auto image = player->currentImage();
    playFor(*player, 0.5);
    // Half a second is played but only 0.3 s of progress is asked for, which leaves room for
    // waiting on the decoder.
    EXPECT_GT(player->currentTime().seconds(), before + 0.3) << "the picture plays on";
    EXPECT_NE(player->currentImage(), image);

    ZKPlayerItemAdditions::muteCompressVideoAudioTracks(*item, false);
    EXPECT_TRUE(player->isAudible());

    // A player muted on its own stays silent whatever the tracks say.
    player->setMuted(true);
    // The tracks are enabled again at this point, so the silence comes from the player's own flag
    // alone.
    EXPECT_FALSE(player->isAudible());
    player->setMuted(false);

    // An item without sound is left as it was.
    auto silent = Player::createWithURL(clip("silent.mp4", false));
    auto silentItem = silent->currentItem();
    ASSERT_TRUE(test::runMainUntil([&] { return silentItem->status() == PlayerItemStatus::ReadyToPlay; }));
    ZKPlayerItemAdditions::muteCompressVideoAudioTracks(*silentItem, true);
    ASSERT_EQ(silentItem->tracks().size(), 1u);
    // The clip's single track is video, so muting finds nothing to switch off.
    EXPECT_TRUE(silentItem->tracks()[0]->isEnabled());
    EXPECT_FALSE(silent->isAudible());
}
