#pragma once

// Private to platform/media. The state an asset writer shares with its inputs'
// encoder stages and with the blocks it schedules: status and error, the output
// file, and per input the bounded sample queue, the readiness bookkeeping and
// the request-when-ready block. It owns no threads, so whichever thread drops
// the last reference (a stage thread, a block's queue) may destroy it safely;
// destroying it unfinished removes the partial file.

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/ErrorOr.h"
#include "platform/media/MediaConstants.h"
#include "platform/media/MediaTime.h"
#include "platform/media/SampleBuffer.h"
#include "platform/media/ffmpeg/BoundedQueue.h"
#include "platform/media/ffmpeg/OutputFile.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tov::ff {

class WriterCore;

// Writer statuses, numbered as the platform numbers them.
enum class WriterStatus {
    Unknown = 0,
    Writing = 1,
    Completed = 2,
    Failed = 3,
    Cancelled = 4,
};

class InputState : public std::enable_shared_from_this<InputState> {
public:
    InputState(MediaType type, size_t capacity)
        : mediaType(type)
        , queue(capacity)
    {
    }

    // Validates and queues a sample; on a bad sample the writer fails. May block
    // when the caller ignored readiness and the queue is full.
    bool append(std::shared_ptr<SampleBuffer> sample);
    void markAsFinished();
    void setRequestBlock(std::shared_ptr<DispatchQueue> queue, std::function<void()> block);
    // Schedules the block on its queue when the input is ready and the block is
    // not already pending. After a failure the block runs once more (and the
    // input reads as ready) so its owner can see the failure through append.
    void scheduleIfReady();

    const MediaType mediaType;
    BoundedQueue<std::shared_ptr<SampleBuffer>> queue;
    std::weak_ptr<WriterCore> core;
    // End of the last appended sample, in seconds; read by the other inputs.
    std::atomic<double> appendedEnd { -1e300 };
    std::atomic<bool> finished { false };

private:
    void runBlock();

    // Guarded by m_mutex.
    std::mutex m_mutex;
    MediaTime m_lastTime;
    std::shared_ptr<DispatchQueue> m_blockQueue;
    std::function<void()> m_block;
    bool m_blockPending { false };
    bool m_failureDelivered { false };
};

class WriterCore : public std::enable_shared_from_this<WriterCore> {
public:
    // Inputs may run at most this far ahead of each other (in seconds of media):
    // what one reader pulls for a fast input waits in memory for the slow one,
    // and the muxer holds packets until every stream has reached the same time.
    static constexpr double kMaxInterleaveSeconds = 1.0;

    WriterStatus status() const { return m_status.load(); }
    std::optional<Error> error() const;
    MediaTime sessionStart() const;
    void setSessionStart(MediaTime start);

    // Writing → Failed with error: closes the queues, removes the partial file and
    // lets every input's block see the failure. Later failures are ignored.
    void fail(Error error);
    // Unknown or Writing → Cancelled: closes the queues and removes the file.
    bool cancel();
    // Writing → Completed when the trailer is written, else Failed.
    void complete();
    bool startWriting(std::unique_ptr<OutputFile> file);
    OutputFile* file() { return m_file.get(); }

    bool isReady(const InputState& input) const;
    void readinessChanged();

    std::vector<std::shared_ptr<InputState>> inputs;
    std::string path;

private:
    std::atomic<WriterStatus> m_status { WriterStatus::Unknown };
    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::optional<Error> m_error;
    MediaTime m_sessionStart;
    std::unique_ptr<OutputFile> m_file;
};

} // namespace tov::ff
