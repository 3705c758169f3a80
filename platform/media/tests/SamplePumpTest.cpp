/*
 * Runs SamplePump against real AssetWriter inputs and checks how feeding ends: after several
 * lanes, after a stop, and with no lane at all. The chunks helper makes sources that count their
 * calls, so the tests can tell exactly how often a lane pulled. Where lanes run on their own
 * queues, the results shared with them are atomics or guarded by a mutex, and the test runs the
 * main loop until the expected state appears.
 */
#include "MediaFixtures.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/media/AssetWriter.h"
#include "platform/media/MediaError.h"
#include "platform/media/SamplePump.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

using namespace tov;

namespace {

constexpr int kChunk = 1024;

std::shared_ptr<AssetWriterInput> addMonoAudio(AssetWriter& writer)
{
    AudioOutputSettings settings;
    settings.formatID = kAudioFormatMPEG4AAC;
    settings.numberOfChannels = 1;
    settings.sampleRate = 44100;
    settings.encoderBitRate = 64000;
    auto input = AssetWriterInput::create(MediaType::Audio, settings);
    EXPECT_TRUE(writer.canAddInput(input));
    writer.addInput(input);
    return input;
}

// Silence in chunks; after `count` chunks the clean end, or failure when given.
SamplePump::Source chunks(std::shared_ptr<std::atomic<int>> calls, int count, std::optional<Error> failure = std::nullopt)
{
    return [=]() -> ErrorOr<std::shared_ptr<SampleBuffer>> {
        // The call that ends the source is counted too: with a count of 3, indices 0 to 2 give
        // buffers and the fourth call gives the end, leaving the counter at 4. The counter is
        // shared, so copies of the source continue one sequence.
        int index = (*calls)++;
        if (index >= count) {
            if (failure)
                return *failure;
            return std::shared_ptr<SampleBuffer> {};
        }
        std::vector<float> silence(kChunk);
        // Each chunk starts where the one before ended: index 2 starts at 2048/44100.
        return SampleBuffer::createWithInterleavedFloat(silence.data(), kChunk, 1, 44100, MediaTime::make(int64_t(index) * kChunk, 44100));
    };
}

// The end callback writes this while the test reads it, so both fields are touched only with the
// mutex held.
struct Outcome {
    std::mutex mutex;
    int endedCalls { 0 };
    std::optional<Error> failure;
};

} // namespace

TEST(SamplePump, EndsOnceAfterEveryLaneWithTheFirstSourceFailure)
{
    auto writer = AssetWriter::create(test::temporaryPath("pump.m4a"), kFileTypeAppleM4A).releaseValue();
    auto failing = addMonoAudio(*writer);
    auto clean = addMonoAudio(*writer);
    ASSERT_TRUE(writer->startWriting());
    writer->startSessionAtSourceTime(MediaTime::zero());

    auto failingCalls = std::make_shared<std::atomic<int>>(0);
    auto cleanCalls = std::make_shared<std::atomic<int>>(0);
    auto delivered = std::make_shared<std::atomic<int>>(0);
    auto outcome = std::make_shared<Outcome>();
    auto pump = SamplePump::create();
    pump->addLane(failing, DispatchQueue::createSerial("failing"), chunks(failingCalls, 3, makeMediaError(kMediaErrorDecodeFailed, "broken source")));
    // The handler below locks this for each sample instead of owning the input; once the input is
    // gone it returns false.
    std::weak_ptr<AssetWriterInput> weakClean = clean;
    pump->addLane(clean, DispatchQueue::createSerial("clean"), chunks(cleanCalls, 5), [=](const std::shared_ptr<SampleBuffer>& sample) {
        ++*delivered;
        auto input = weakClean.lock();
        return input && input->appendSampleBuffer(sample);
    });
    pump->start({}, [outcome](std::optional<Error> failure) {
        std::lock_guard lock(outcome->mutex);
        ++outcome->endedCalls;
        outcome->failure = std::move(failure);
    });
    // Keeps the main loop running while waiting, and the limit turns an end that is never reported
    // into a failed test.
    ASSERT_TRUE(test::runMainUntil([&] {
        std::lock_guard lock(outcome->mutex);
        return outcome->endedCalls > 0;
    },
        60));

    std::lock_guard lock(outcome->mutex);
    EXPECT_EQ(outcome->endedCalls, 1);
    ASSERT_TRUE(outcome->failure.has_value());
    EXPECT_EQ(outcome->failure->code, kMediaErrorDecodeFailed);
    // Both lanes ran to their own end: the failure stops only its own lane.
    EXPECT_EQ(failingCalls->load(), 4);
    // Five buffers and the null that ends the source make six calls; the null is not delivered, so
    // the handler below saw five.
    EXPECT_EQ(cleanCalls->load(), 6);
    EXPECT_EQ(delivered->load(), 5);
    writer->cancelWriting();
}

TEST(SamplePump, AStopEndsFeedingWithoutReportingAnEnd)
{
    auto writer = AssetWriter::create(test::temporaryPath("stopped.m4a"), kFileTypeAppleM4A).releaseValue();
    auto input = addMonoAudio(*writer);
    ASSERT_TRUE(writer->startWriting());
    writer->startSessionAtSourceTime(MediaTime::zero());

    auto calls = std::make_shared<std::atomic<int>>(0);
    auto endedCalls = std::make_shared<std::atomic<int>>(0);
    auto queue = DispatchQueue::createSerial("stopped");
    auto pump = SamplePump::create();
    // 1000 chunks are far more than the stop allows, so the source cannot run out first.
    pump->addLane(input, queue, chunks(calls, 1000));
    // The stop condition reads the counter that the source raises. It turns true with the fourth
    // pull, so the pump has to ask again before a fifth for the count to stay at 4.
    pump->start([calls] { return calls->load() >= 4; }, [endedCalls](std::optional<Error>) { ++*endedCalls; });
    ASSERT_TRUE(test::runMainUntil([&] { return calls->load() >= 4; }, 60));
    // Whatever the input had queued for the lane has run once this returns.
    queue->sync([] {});
    EXPECT_EQ(calls->load(), 4);
    EXPECT_EQ(endedCalls->load(), 0);
    EXPECT_EQ(writer->status(), AssetWriterStatus::Writing) << "a stop leaves the writer to whoever stopped the pump";
    writer->cancelWriting();
}

TEST(SamplePump, APumpWithNothingToFeedEndsAtOnce)
{
    int ended = 0;
    // A clean end adds 1 and a failure 10, so a total of 1 proves a single clean call, while 0, 2
    // or 10 would show none, a repeat or a failure. The callback must have run before start
    // returns, as nothing waits for it here.
    SamplePump::create()->start({}, [&](std::optional<Error> failure) { ended += failure ? 10 : 1; });
    EXPECT_EQ(ended, 1) << "a waiter for the end must not wait for ever";
}
