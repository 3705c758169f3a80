#pragma once

// The reader-to-writer pump: feeds writer inputs from sample sources (a reader output,
// or anything that makes samples), one lane per input, in the writer's pull model.
// Each lane's block runs on the lane's serial queue whenever its input is ready and
// moves samples until the input is full, the source ends, or the caller stops it; when
// every lane has ended, `ended` runs once, on the queue of the last lane to end.
//
// How a lane ends: at the source's clean end the input is marked finished; a failing
// source ends the lane without marking its input finished (an input finished early
// fails the writer with an error of its own, which would hide the source's) and its
// error is the first failure handed to `ended`; a delivery that returns false ends the
// lane the same way, without an error (the writer's own status tells why). A stop
// (shouldStop returning true) only stops feeding: nothing is marked, nothing reported,
// since whoever stopped the pump cancels the reader and writer.
//
// Ownership: the inputs' blocks hold the pump; the pump holds inputs and reader outputs
// weakly and never outlives them in a cycle. Set up on one thread, then start once.

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/ErrorOr.h"
#include "platform/media/SampleBuffer.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tov {

class AssetReaderOutput;
class AssetWriterInput;

class SamplePump : public std::enable_shared_from_this<SamplePump> {
public:
    // The next sample; null at the clean end; an error when the source failed.
    using Source = std::function<ErrorOr<std::shared_ptr<SampleBuffer>>()>;
    // Writes (or drops) one sample; false ends the lane.
    using Deliver = std::function<bool(const std::shared_ptr<SampleBuffer>&)>;
    using Ended = std::function<void(std::optional<Error> firstFailure)>;

    static std::shared_ptr<SamplePump> create();

    // A source that copies the output's next sample; it fails once the output is gone.
    static Source sourceFromOutput(const std::shared_ptr<AssetReaderOutput>& output);

    // Without deliver, each sample is appended to the input as it is.
    void addLane(const std::shared_ptr<AssetWriterInput>& input, std::shared_ptr<DispatchQueue> queue, Source source, Deliver deliver = {});
    // shouldStop is asked before each sample, on the lanes' queues. Without lanes,
    // ended runs at once, on the calling thread.
    void start(std::function<bool()> shouldStop, Ended ended);

private:
    SamplePump() = default;

    struct Lane {
        std::weak_ptr<AssetWriterInput> input;
        std::shared_ptr<DispatchQueue> queue;
        Source source;
        Deliver deliver;
        // The lane's queue only.
        bool ended { false };
    };
    void feed(Lane& lane);
    void endLane(Lane& lane, std::optional<Error> failure);

    // Set before start, read-only after.
    std::vector<std::unique_ptr<Lane>> m_lanes;
    std::function<bool()> m_shouldStop;

    // Guarded by m_mutex.
    std::mutex m_mutex;
    size_t m_running { 0 };
    std::optional<Error> m_failure;
    Ended m_ended;
};

} // namespace tov
