#pragma once

// Private to platform/media. What a reader shares with its outputs: status,
// the first error, and how many outputs have reached their end (all of them:
// completed). Owns no threads; thread-safe.

#include "platform/foundation/Error.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace tov::ff {

enum class ReaderStatus {
    Unknown = 0,
    Reading = 1,
    Completed = 2,
    Failed = 3,
    Cancelled = 4,
};

class ReaderCore {
public:
    ReaderStatus status() const { return m_status.load(); }
    std::optional<Error> error() const
    {
        std::lock_guard lock(m_mutex);
        return m_error;
    }
    bool startReading(int outputs)
    {
        std::lock_guard lock(m_mutex);
        if (m_status.load() != ReaderStatus::Unknown)
            return false;
        m_outputs = outputs;
        m_status.store(ReaderStatus::Reading);
        return true;
    }
    void fail(Error error)
    {
        std::lock_guard lock(m_mutex);
        ReaderStatus status = m_status.load();
        if (status != ReaderStatus::Reading && status != ReaderStatus::Unknown)
            return;
        m_error = std::move(error);
        m_status.store(ReaderStatus::Failed);
    }
    bool cancel()
    {
        std::lock_guard lock(m_mutex);
        ReaderStatus status = m_status.load();
        if (status != ReaderStatus::Reading && status != ReaderStatus::Unknown)
            return false;
        m_status.store(ReaderStatus::Cancelled);
        return true;
    }
    void outputEnded()
    {
        std::lock_guard lock(m_mutex);
        if (++m_ended >= m_outputs && m_status.load() == ReaderStatus::Reading)
            m_status.store(ReaderStatus::Completed);
    }

private:
    std::atomic<ReaderStatus> m_status { ReaderStatus::Unknown };
    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::optional<Error> m_error;
    int m_outputs { 0 };
    int m_ended { 0 };
};

} // namespace tov::ff
