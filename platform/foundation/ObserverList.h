#pragma once

// The observer list behind notifications, property observation and the operation
// count: each entry is a block plus an owner held weakly, so an owner destroyed before
// a notification is never called. Thread-safe; blocks run on the notifying thread,
// outside the list's lock, with the owner held alive for the length of the call.
//
// Re-entrancy: a block may add or remove any observer, also itself. A removal takes
// effect at once, also for a notification in progress (a removed entry not yet called
// is skipped); an entry added during a notification is first called by the next one.
// A removal from another thread does not wait for a call already running there.

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tov {

// Keeps a block-based observation alive: the observation ends when the last copy of
// its token is dropped (or when it is removed explicitly).
using ObserverToken = std::shared_ptr<void>;

template <typename Filter, typename... Args>
class ObserverList {
public:
    using Block = std::function<void(Args...)>;

    void add(const std::shared_ptr<void>& owner, Filter filter, Block block)
    {
        auto entry = std::make_shared<Entry>();
        entry->owner = owner;
        entry->ownerIdentity = owner.get();
        entry->filter = std::move(filter);
        entry->block = std::move(block);
        std::vector<std::shared_ptr<Entry>> dropped;
        std::lock_guard lock(m_mutex);
        dropped = takeExpired();
        m_entries.push_back(std::move(entry));
    }

    // Removes the owner's entries for which matches(filter) holds.
    template <typename Predicate>
    void remove(const void* owner, Predicate matches)
    {
        std::vector<std::shared_ptr<Entry>> dropped;
        std::lock_guard lock(m_mutex);
        auto kept = std::stable_partition(m_entries.begin(), m_entries.end(), [&](const std::shared_ptr<Entry>& entry) {
            return entry->ownerIdentity != owner || !matches(entry->filter);
        });
        for (auto it = kept; it != m_entries.end(); ++it) {
            (*it)->removed = true;
            dropped.push_back(std::move(*it));
        }
        m_entries.erase(kept, m_entries.end());
    }

    void removeAll(const void* owner)
    {
        remove(owner, [](const Filter&) { return true; });
    }

    // Calls every live entry for which wanted(filter) holds, in registration order.
    template <typename Predicate>
    void notify(Predicate wanted, Args... args)
    {
        std::vector<std::shared_ptr<Entry>> snapshot;
        std::vector<std::shared_ptr<Entry>> dropped;
        {
            std::lock_guard lock(m_mutex);
            dropped = takeExpired();
            for (const auto& entry : m_entries) {
                if (wanted(entry->filter))
                    snapshot.push_back(entry);
            }
        }
        for (const auto& entry : snapshot) {
            if (entry->removed)
                continue;
            auto owner = entry->owner.lock();
            if (!owner)
                continue;
            entry->block(args...);
        }
    }

    size_t size() const
    {
        std::lock_guard lock(m_mutex);
        return static_cast<size_t>(std::count_if(m_entries.begin(), m_entries.end(), [](const std::shared_ptr<Entry>& entry) { return !entry->owner.expired(); }));
    }

private:
    struct Entry {
        std::weak_ptr<void> owner;
        // Identity only, for removal by owner; never dereferenced.
        const void* ownerIdentity { nullptr };
        Filter filter;
        Block block;
        std::atomic<bool> removed { false };
    };

    // Called with m_mutex held. The caller destroys what it gets after unlocking, since
    // a block's captures may call back into this list from their destructors.
    std::vector<std::shared_ptr<Entry>> takeExpired()
    {
        auto kept = std::stable_partition(m_entries.begin(), m_entries.end(), [](const std::shared_ptr<Entry>& entry) { return !entry->owner.expired(); });
        std::vector<std::shared_ptr<Entry>> expired(std::make_move_iterator(kept), std::make_move_iterator(m_entries.end()));
        m_entries.erase(kept, m_entries.end());
        return expired;
    }

    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Entry>> m_entries;
};

} // namespace tov
