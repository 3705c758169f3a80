/*
 * Appends check a sample against the writer's state and the input's own rules, then queue it; a
 * sample that breaks a rule of order or type fails the whole writer. Appending and finishing both
 * tell the writer that readiness changed. The request block runs on its own queue and reschedules
 * itself after each run, with at most one run pending.
 */
#include "platform/media/ffmpeg/InputState.h"

#include "platform/media/ffmpeg/PictureBytes.h"
#include "platform/media/ffmpeg/WriterCore.h"

namespace tov::ff {

InputState::InputState(MediaType type, size_t capacity)
    : mediaType(type)
    , queue(capacity, kPictureQueueBytes, pictureBytes)
{
}

bool InputState::append(std::shared_ptr<SampleBuffer> sample)
{
    auto writer = core.lock();
    if (!writer || writer->status() != WriterStatus::Writing || !sample)
        return false;
    if (!writer->sessionStart().isValid()) {
        writer->fail(makeMediaError(kMediaErrorOperationNotAllowed, "Samples were appended before startSessionAtSourceTime", writer->path));
        return false;
    }
    if (finished.load()) {
        writer->fail(makeMediaError(kMediaErrorOperationNotAllowed, "A sample was appended after markAsFinished", writer->path));
        return false;
    }
    if (sample->mediaType() != mediaType) {
        writer->fail(makeMediaError(kMediaErrorOperationNotAllowed, "A sample of the wrong media type was appended", writer->path));
        return false;
    }
    MediaTime time = sample->presentationTimeStamp();
    // The error is built under the lock but reported after it: m_mutex is not recursive, and
    // scheduleIfReady takes it too.
    std::optional<Error> outOfOrder;
    {
        std::lock_guard lock(m_mutex);
        // Times must strictly increase, so a repeated time is refused; the first sample passes
        // because m_lastTime is still invalid.
        if (!time.isNumeric() || (m_lastTime.isValid() && time <= m_lastTime)) {
            outOfOrder = makeMediaError(kMediaErrorOperationNotAllowed,
                "A sample's presentation time " + time.toString() + " is not after the previous one " + m_lastTime.toString(), writer->path);
        } else {
            m_lastTime = time;
            // A sample at 2 s lasting 0.5 s stores 2.5; without a numeric duration it stores 2.
            MediaTime end = sample->duration().isNumeric() ? time + sample->duration() : time;
            appendedEnd.store(end.seconds());
        }
    }
    if (outOfOrder) {
        writer->fail(std::move(*outOfOrder));
        return false;
    }
    if (!queue.push(std::move(sample)))
        return false;
    writer->readinessChanged();
    return writer->status() == WriterStatus::Writing;
}

void InputState::markAsFinished()
{
    // The exchange lets one caller through, so a repeated call does nothing.
    if (finished.exchange(true))
        return;
    queue.close();
    if (auto writer = core.lock())
        writer->readinessChanged();
}

void InputState::setRequestBlock(std::shared_ptr<DispatchQueue> blockQueue, std::function<void()> block)
{
    {
        std::lock_guard lock(m_mutex);
        m_blockQueue = std::move(blockQueue);
        m_block = std::move(block);
    }
    scheduleIfReady();
}

void InputState::scheduleIfReady()
{
    auto writer = core.lock();
    if (!writer)
        return;
    std::shared_ptr<DispatchQueue> target;
    {
        std::lock_guard lock(m_mutex);
        if (!m_block || !m_blockQueue || m_blockPending || finished.load())
            return;
        WriterStatus status = writer->status();
        // A failed writer skips the readiness check, and m_failureDelivered, which is not reset,
        // limits that to one run.
        if (status == WriterStatus::Failed) {
            if (m_failureDelivered)
                return;
            m_failureDelivered = true;
        } else if (!writer->isReady(*this)) {
            return;
        }
        // Stays set while the block runs, so appends made inside it do not schedule a second run.
        m_blockPending = true;
        target = m_blockQueue;
    }
    target->async([self = shared_from_this()] { self->runBlock(); });
}

void InputState::runBlock()
{
    // The block is copied and called without the lock, because it may call append or
    // setRequestBlock, which take m_mutex.
    std::function<void()> block;
    {
        std::lock_guard lock(m_mutex);
        block = m_block;
    }
    if (block)
        block();
    {
        std::lock_guard lock(m_mutex);
        m_blockPending = false;
    }
    // The platform calls the block again for as long as the input stays ready.
    scheduleIfReady();
}

} // namespace tov::ff
