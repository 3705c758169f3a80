/*
 * Feeds samples into one queue per input, paces the inputs against each other, and moves the
 * writer from Unknown through Writing to Completed, Failed or Cancelled. An append needs
 * startWriting and a valid session start first; breaking that order, or the order of sample times,
 * fails the whole writer. Changes that can make an input ready go through readinessChanged, which
 * asks each input to schedule its request block. Where both mutexes are needed, the input's is
 * taken before the writer's, so the writer calls readinessChanged only after releasing its own.
 */
#include "platform/media/ffmpeg/WriterCore.h"

namespace tov::ff {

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
    std::optional<Error> outOfOrder;
    {
        std::lock_guard lock(m_mutex);
        if (!time.isNumeric() || (m_lastTime.isValid() && time <= m_lastTime)) {
            outOfOrder = makeMediaError(kMediaErrorOperationNotAllowed,
                "A sample's presentation time " + time.toString() + " is not after the previous one " + m_lastTime.toString(), writer->path);
        } else {
            m_lastTime = time;
            MediaTime end = sample->duration().isNumeric() ? time + sample->duration() : time;
            // The other inputs' isReady compares against this end; a sample without a numeric
            // duration counts as ending where it starts.
            appendedEnd.store(end.seconds());
        }
    }
    // Reported only after the lock is gone, because fail comes back through scheduleIfReady, which
    // takes this input's mutex again.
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
    if (finished.exchange(true))
        return;
    queue.close();
    // isReady skips finished inputs, so one that waited for this input to catch up may now go on.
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
        if (status == WriterStatus::Failed) {
            // A failed writer keeps reporting unfinished inputs as ready, so without this flag
            // runBlock would reschedule itself endlessly. The block gets one more run, in which it
            // can notice the failure.
            if (m_failureDelivered)
                return;
            m_failureDelivered = true;
        } else if (!writer->isReady(*this)) {
            return;
        }
        m_blockPending = true;
        target = m_blockQueue;
    }
    target->async([self = shared_from_this()] { self->runBlock(); });
}

void InputState::runBlock()
{
    std::function<void()> block;
    {
        std::lock_guard lock(m_mutex);
        // Copied so that the block runs without the mutex, which append takes when the block calls
        // it.
        block = m_block;
    }
    if (block)
        block();
    {
        std::lock_guard lock(m_mutex);
        // Cleared only after the block returns: appends made inside it call scheduleIfReady too,
        // and must not queue a second, overlapping run.
        m_blockPending = false;
    }
    // The platform calls the block again for as long as the input stays ready.
    scheduleIfReady();
}

std::optional<Error> WriterCore::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

MediaTime WriterCore::sessionStart() const
{
    std::lock_guard lock(m_mutex);
    return m_sessionStart;
}

void WriterCore::setSessionStart(MediaTime start)
{
    {
        std::lock_guard lock(m_mutex);
        m_sessionStart = start;
    }
    readinessChanged();
}

bool WriterCore::startWriting(std::unique_ptr<OutputFile> file)
{
    std::lock_guard lock(m_mutex);
    if (m_status.load() != WriterStatus::Unknown)
        return false;
    m_file = std::move(file);
    m_status.store(WriterStatus::Writing);
    return true;
}

void WriterCore::fail(Error error)
{
    {
        std::lock_guard lock(m_mutex);
        WriterStatus status = m_status.load();
        // The first final state wins; a later failure neither replaces the stored error nor turns
        // a cancelled or completed writer into a failed one.
        if (status != WriterStatus::Writing && status != WriterStatus::Unknown)
            return;
        m_error = std::move(error);
        m_status.store(WriterStatus::Failed);
        if (m_file)
            m_file->abort();
    }
    for (auto& input : inputs)
        input->queue.close();
    readinessChanged();
}

bool WriterCore::cancel()
{
    {
        std::lock_guard lock(m_mutex);
        WriterStatus status = m_status.load();
        if (status != WriterStatus::Writing && status != WriterStatus::Unknown)
            return false;
        m_status.store(WriterStatus::Cancelled);
        if (m_file)
            m_file->abort();
    }
    for (auto& input : inputs)
        input->queue.close();
    return true;
}

void WriterCore::complete()
{
    ErrorOr<void> result;
    {
        std::lock_guard lock(m_mutex);
        if (m_status.load() != WriterStatus::Writing)
            return;
        // Runs under the mutex, so a concurrent cancel waits and, if this succeeds, finds
        // Completed and returns false.
        result = m_file->finish();
        if (!result.isError()) {
            m_status.store(WriterStatus::Completed);
            return;
        }
    }
    // The status is still Writing here, which fail requires, and the mutex it locks has been
    // released.
    fail(result.releaseError());
}

bool WriterCore::isReady(const InputState& input) const
{
    WriterStatus status = m_status.load();
    if (status == WriterStatus::Failed)
        return !input.finished.load();
    if (status != WriterStatus::Writing || input.finished.load() || input.queue.full())
        return false;
    double mine = input.appendedEnd.load();
    for (const auto& other : inputs) {
        if (other.get() == &input || other->finished.load())
            continue;
        double theirs = other->appendedEnd.load();
        // An input that has appended nothing counts as standing at the session start, so it holds
        // the others back from there. With a limit of 1 s, say, and a start at 10 s, an input that
        // has reached 11.5 s would wait for it.
        if (theirs < -1e299)
            theirs = sessionStart().isNumeric() ? sessionStart().seconds() : mine;
        if (mine - theirs > kMaxInterleaveSeconds)
            return false;
    }
    return true;
}

void WriterCore::readinessChanged()
{
    for (auto& input : inputs)
        input->scheduleIfReady();
}

} // namespace tov::ff
