#pragma once

// Private to platform/media. One writer input's share of the writer's state: its
// bounded sample queue (filled by appends, drained by the input's encoder
// stage), the readiness bookkeeping the other inputs read, and the
// request-when-ready block with its queue. Thread-safe; shared by the public
// input, its stage thread, the writer's core and the blocks it schedules.

#include "platform/foundation/DispatchQueue.h"
#include "platform/media/MediaConstants.h"
#include "platform/media/MediaTime.h"
#include "platform/media/SampleBuffer.h"
#include "platform/media/ffmpeg/BoundedQueue.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace tov::ff {

class WriterCore;

class InputState : public std::enable_shared_from_this<InputState> {
public:
    // The queue holds at most capacity samples and at most kPictureQueueBytes of
    // pictures (BoundedQueue).
    InputState(MediaType type, size_t capacity);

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

} // namespace tov::ff
