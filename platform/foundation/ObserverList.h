#pragma once

// The observer list behind notifications, property observation and the operation
// count: each entry is a block plus an owner held weakly, so an owner destroyed before
// a notification is never called. Thread-safe; blocks run on the notifying thread,
// outside the list's lock, with the owner held alive for the length of the call.
//
// Re-entrancy: a block may add or remove any observer, also itself. By default a
// removal takes effect at once, also for a notification in progress (a removed entry
// not yet called is skipped); a list made with RemovalRule::DeliversCurrent still
// calls an entry removed during a notification for that notification (its owner must
// still live), and never again. Either way an entry added during a notification is
// first called by the next one, and a nested notification runs to its end first.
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

enum class RemovalRule {
    // A removed entry is not called again, not even by the notification in progress.
    SkipsRemoved,
    // A removed entry still gets the notification in progress, then no later one.
    DeliversCurrent,
};

template <typename Filter, typename... Args>
class ObserverList {
    struct Entry;

public:
    using Block = std::function<void(Args...)>;
    // The entries one notification calls, taken now to call later.
    using Snapshot = std::vector<std::shared_ptr<Entry>>;

    explicit ObserverList(RemovalRule rule = RemovalRule::SkipsRemoved)
        : m_rule(rule)
    {
    }

    void add(const std::shared_ptr<void>& owner, Filter filter, Block block)
    {
        auto entry = makeEntry(owner, std::move(filter), std::move(block));
        std::vector<std::shared_ptr<Entry>> dropped;
        std::lock_guard lock(m_mutex);
        dropped = takeExpired();
        m_entries.push_back(std::move(entry));
    }

    // add, unless a live entry of the owner is registered already; says whether it added.
    bool addIfAbsent(const std::shared_ptr<void>& owner, Filter filter, Block block)
    {
        auto entry = makeEntry(owner, std::move(filter), std::move(block));
        std::vector<std::shared_ptr<Entry>> dropped;
        std::lock_guard lock(m_mutex);
        dropped = takeExpired();
        if (std::any_of(m_entries.begin(), m_entries.end(), [&](const std::shared_ptr<Entry>& existing) { return existing->ownerIdentity == owner.get(); }))
            return false;
        m_entries.push_back(std::move(entry));
        return true;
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

    // Whether a live entry of the owner is registered.
    bool contains(const void* owner) const
    {
        std::lock_guard lock(m_mutex);
        return std::any_of(m_entries.begin(), m_entries.end(), [&](const std::shared_ptr<Entry>& entry) { return entry->ownerIdentity == owner && !entry->owner.expired(); });
    }

    // The filters of the live entries, in registration order.
    std::vector<Filter> filters() const
    {
        std::lock_guard lock(m_mutex);
        std::vector<Filter> result;
        for (const auto& entry : m_entries) {
            if (!entry->owner.expired())
                result.push_back(entry->filter);
        }
        return result;
    }

    // Calls every live entry for which wanted(filter) holds, in registration order.
    template <typename Predicate>
    void notify(Predicate wanted, Args... args)
    {
        notifySnapshot(snapshot(wanted), args...);
    }

    // notify in two steps, for a notification delivered later (on another queue):
    // the entries are chosen now, the removal rule applies when they are called.
    template <typename Predicate>
    Snapshot snapshot(Predicate wanted)
    {
        Snapshot chosen;
        std::vector<std::shared_ptr<Entry>> dropped;
        std::lock_guard lock(m_mutex);
        dropped = takeExpired();
        for (const auto& entry : m_entries) {
            if (wanted(entry->filter))
                chosen.push_back(entry);
        }
        return chosen;
    }

    void notifySnapshot(const Snapshot& chosen, Args... args)
    {
        for (const auto& entry : chosen) {
            if (entry->removed && m_rule == RemovalRule::SkipsRemoved)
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

    static std::shared_ptr<Entry> makeEntry(const std::shared_ptr<void>& owner, Filter filter, Block block)
    {
        auto entry = std::make_shared<Entry>();
        entry->owner = owner;
        entry->ownerIdentity = owner.get();
        entry->filter = std::move(filter);
        entry->block = std::move(block);
        return entry;
    }

    // Called with m_mutex held. The caller destroys what it gets after unlocking, since
    // a block's captures may call back into this list from their destructors.
    std::vector<std::shared_ptr<Entry>> takeExpired()
    {
        auto kept = std::stable_partition(m_entries.begin(), m_entries.end(), [](const std::shared_ptr<Entry>& entry) { return !entry->owner.expired(); });
        std::vector<std::shared_ptr<Entry>> expired(std::make_move_iterator(kept), std::make_move_iterator(m_entries.end()));
        m_entries.erase(kept, m_entries.end());
        return expired;
    }

    const RemovalRule m_rule;

    // Guarded by m_mutex.
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Entry>> m_entries;
};

} // namespace tov
