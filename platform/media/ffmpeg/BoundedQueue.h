#pragma once

// Private to platform/media. A bounded blocking queue joining two pipeline
// stages. The producer blocks while it is full, the consumer while it is empty;
// close() ends the stream (the consumer drains what is left, then sees the end)
// and a stop request on the given stop_token wakes both sides at once.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>

namespace tov::ff {

template <typename T>
class BoundedQueue {
public:
    explicit BoundedQueue(size_t capacity)
        : m_capacity(capacity)
    {
    }

    // False when the queue was closed or stop was requested (the item is dropped).
    bool push(T item, std::stop_token stop = {})
    {
        std::unique_lock lock(m_mutex);
        if (!m_notFull.wait(lock, stop, [&] { return m_closed || m_items.size() < m_capacity; }) || m_closed)
            return false;
        m_items.push_back(std::move(item));
        m_notEmpty.notify_one();
        return true;
    }

    // Waits for an item; nullopt once the queue is closed and drained, or on stop.
    std::optional<T> pop(std::stop_token stop = {})
    {
        std::unique_lock lock(m_mutex);
        if (!m_notEmpty.wait(lock, stop, [&] { return m_closed || !m_items.empty(); }))
            return std::nullopt;
        if (m_items.empty())
            return std::nullopt;
        T item = std::move(m_items.front());
        m_items.pop_front();
        m_notFull.notify_one();
        return item;
    }

    void close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_notEmpty.notify_all();
        m_notFull.notify_all();
    }

    size_t size() const
    {
        std::lock_guard lock(m_mutex);
        return m_items.size();
    }
    bool full() const
    {
        std::lock_guard lock(m_mutex);
        return m_items.size() >= m_capacity;
    }

private:
    const size_t m_capacity;
    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable_any m_notEmpty;
    std::condition_variable_any m_notFull;
    std::deque<T> m_items;
    bool m_closed { false };
};

} // namespace tov::ff
