/*
 * Exercises a stream that one side fills with timed stereo samples and the other drains, either by
 * mixing into a buffer or at the pace of a clock. The played time follows the frames taken, so the
 * checks pair frame counts with times at 48000 Hz. Flushing empties the stream and moves it to a
 * seek generation, which decides whether later writes are kept.
 */
#include "platform/media/AudioStream.h"

#include <cmath>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace tov {
namespace {

// Two floats are stored per frame, so 960 frames make 1920 values; indexes into a mix are doubled
// likewise.
std::vector<float> constant(int frames, float value) { return std::vector<float>(size_t(frames) * 2, value); }

TEST(AudioStream, MixesAtItsVolumeAndKeepsTheTimeOfTheNextSample)
{
    AudioStream stream(48000, 48000);
    auto samples = constant(960, 0.5f);
    ASSERT_TRUE(stream.write(samples.data(), 960, 1.0, {}));
    // With nothing written there is no time to report, and NaN says so; 0 would look like a real
    // position.
    EXPECT_TRUE(std::isnan(AudioStream(48000, 10).playedSeconds()));
    EXPECT_DOUBLE_EQ(stream.playedSeconds(), 1.0);

    // The mix starts at 0.25, not silence, to tell adding from overwriting: 0.25 + 0.5 × 0.5 =
    // 0.5.
    std::vector<float> mix(480 * 2, 0.25f);
    EXPECT_EQ(stream.pull(mix.data(), 480), 0) << "a new stream is paused";
    stream.setPaused(false);
    stream.volume = 0.5f;
    EXPECT_EQ(stream.pull(mix.data(), 240), 240);
    EXPECT_FLOAT_EQ(mix[0], 0.5f) << "added to what the mix held, at half volume";
    EXPECT_FLOAT_EQ(mix[240 * 2], 0.25f) << "untouched past what was taken";
    EXPECT_DOUBLE_EQ(stream.playedSeconds(), 1.0 + 240.0 / 48000);
    stream.muted = true;
    // Muted sound is still consumed, so the clock moves on while the mix stays at 0.25.
    EXPECT_EQ(stream.pull(mix.data() + 480, 240), 240);
    EXPECT_FLOAT_EQ(mix[480], 0.25f);

    // Asking for more than is there takes what there is: the clock stops there.
    EXPECT_EQ(stream.pull(mix.data(), 480), 480);
    EXPECT_EQ(stream.bufferedFrames(), 0);
    // All 960 frames are gone by now: 1.0 + 960 / 48000 = 1.02.
    EXPECT_DOUBLE_EQ(stream.playedSeconds(), 1.02);
    // An empty stream may just be waiting for more sound; it finishes only once the end is marked
    // too.
    EXPECT_FALSE(stream.isFinished());
    stream.markEndOfStream();
    EXPECT_TRUE(stream.isFinished());
    stream.flush();
    EXPECT_FALSE(stream.isEndOfStream());
    EXPECT_TRUE(std::isnan(stream.playedSeconds()));
}

TEST(AudioStream, SoundOfAnEarlierSeekGenerationIsDroppedEvenWhenItWasWaitingForSpace)
{
    AudioStream stream(48000, 960);
    auto samples = constant(960, 0.5f);
    stream.flush(1);
    ASSERT_TRUE(stream.write(samples.data(), 960, 2.0, {}, 1));
    ASSERT_EQ(stream.bufferedFrames(), 960);
    // The producer has more sound of generation 1 for the full stream while a seek
    // flushes: whether it is already waiting or not, its sound must not go in.
    std::thread producer([&] { EXPECT_TRUE(stream.write(samples.data(), 960, 2.02, {}, 1)); });
    stream.flush(2);
    producer.join();
    EXPECT_EQ(stream.bufferedFrames(), 0) << "the waiting write was dropped, not written after the flush";
    EXPECT_TRUE(std::isnan(stream.playedSeconds()));
    // A dropped write still returns true, so a producer can't take the result as proof that its
    // samples were queued.
    ASSERT_TRUE(stream.write(samples.data(), 960, 2.04, {}, 1));
    EXPECT_EQ(stream.bufferedFrames(), 0) << "decoded before the seek, written after it";
    ASSERT_TRUE(stream.write(samples.data(), 960, 1.0, {}, 2));
    EXPECT_DOUBLE_EQ(stream.playedSeconds(), 1.0);
}

TEST(AudioStream, TheNullSinkDrainsAtTheClocksPaceAndDiscardingSkipsAhead)
{
    AudioStream stream(48000, 48000);
    auto samples = constant(4800, 0.1f);
    ASSERT_TRUE(stream.write(samples.data(), 4800, 0.0, {}));
    stream.setPaused(false);
    EXPECT_EQ(stream.pullUntil(100.0), 0) << "the first call after a resume only starts counting";
    // 0.02 s × 48000 = 960 frames; asking again for the same moment yields none.
    EXPECT_EQ(stream.pullUntil(100.02), 960);
    EXPECT_EQ(stream.pullUntil(100.02), 0);
    EXPECT_NEAR(stream.playedSeconds(), 0.02, 1e-9);
    stream.setPaused(true);
    EXPECT_EQ(stream.pullUntil(105.0), 0);
    stream.setPaused(false);
    EXPECT_EQ(stream.pullUntil(105.0), 0) << "time spent paused is not made up";
    EXPECT_EQ(stream.pullUntil(105.01), 480);

    // 960 + 480 frames have been played, which is 0.03 s; skipping to 0.075 s puts the position at
    // frame 3600 and leaves 1200.
    stream.discardUntil(0.075);
    EXPECT_NEAR(stream.playedSeconds(), 0.075, 1e-9);
    EXPECT_EQ(stream.bufferedFrames(), 4800 - 3600);
}

} // namespace
} // namespace tov
