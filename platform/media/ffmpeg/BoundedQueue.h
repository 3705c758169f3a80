#pragma once

// Private to platform/media. A bounded blocking queue joining two pipeline
// stages. The producer blocks while it is full, the consumer while it is empty;
// close() ends the stream (the consumer drains what is left, then sees the end)
// and a stop request on the given stop_token wakes both sides at once.
//
// It holds at most capacity items and, when given a byte limit and a cost per
// item, at most that many bytes, but always room for kMinimumItems whatever
// their size, so that the two stages still overlap. A queue of pictures so holds
// few of a large size and more of a small one: its memory follows the picture
// size, not a count chosen for one size.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

namespace tov::ff {

template <typename T>
class BoundedQueue {
public:
    using Cost = std::function<size_t(const T&)>;
    static constexpr size_t kMinimumItems = 2;

    explicit BoundedQueue(size_t capacity, size_t byteLimit = std::numeric_limits<size_t>::max(), Cost cost = {})
        : m_capacity(capacity)
        , m_byteLimit(byteLimit)
        , m_cost(std::move(cost))
    {
    }

    // False when the queue was closed or stop was requested (the item is dropped).
    bool push(T item, std::stop_token stop = {})
    {
        size_t cost = m_cost ? m_cost(item) : 0;
        std::unique_lock lock(m_mutex);
        if (!m_notFull.wait(lock, stop, [&] { return m_closed || hasRoomFor(cost); }) || m_closed)
            return false;
        m_items.emplace_back(std::move(item), cost);
        m_bytes += cost;
        m_lastCost = cost;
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
        T item = std::move(m_items.front().first);
        m_bytes -= m_items.front().second;
        m_items.pop_front();
        m_notFull.notify_all();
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
    size_t bytes() const
    {
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }
    // No room for another item the size of the last one pushed.
    bool full() const
    {
        std::lock_guard lock(m_mutex);
        return !hasRoomFor(m_lastCost);
    }

private:
    bool hasRoomFor(size_t cost) const
    {
        if (m_items.size() >= m_capacity)
            return false;
        return m_items.size() < kMinimumItems || m_bytes + cost <= m_byteLimit;
    }

    const size_t m_capacity;
    const size_t m_byteLimit;
    const Cost m_cost;
    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable_any m_notEmpty;
    std::condition_variable_any m_notFull;
    std::deque<std::pair<T, size_t>> m_items;
    size_t m_bytes { 0 };
    size_t m_lastCost { 0 };
    bool m_closed { false };
};

} // namespace tov::ff
