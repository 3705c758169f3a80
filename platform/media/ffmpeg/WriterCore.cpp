#include "platform/media/ffmpeg/WriterCore.h"

namespace tov::ff {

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
        result = m_file->finish();
        if (!result.isError()) {
            m_status.store(WriterStatus::Completed);
            return;
        }
    }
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
