#pragma once

// Base of the long-running managers that report to screens: a list of observers held
// weakly, in registration order, without duplicates. Subclasses deliver their own
// protocol calls with notify([](Observer& o) { o.method(...); }); optional callbacks
// are empty virtuals of the Observer class. Main thread only (no lock): registration,
// removal and notification all happen there; the base never changes threads.
//
// Re-entrancy: notify() walks a snapshot of the registrations taken when it starts.
// An observer removed during a notification still gets that notification (it is in
// the snapshot) but no later ones; one added during it gets only later ones; one
// destroyed during it is skipped, never called through a dangling reference. A
// callback may notify again; the nested delivery runs to completion first.

#include "frame/ZKModuleObserver.h"

#include <algorithm>
#include <memory>
#include <vector>

template <typename Observer>
class ZKObservable {
public:
    ZKObservable() { m_observers.reserve(3); }
    virtual ~ZKObservable() = default;

    // A second registration of the same object is ignored; a null pointer is ignored.
    void addObserver(const std::shared_ptr<Observer>& observer)
    {
        if (!observer)
            return;
        pruneGoneObservers();
        for (auto& entry : m_observers) {
            if (entry.holds(observer))
                return;
        }
        m_observers.emplace_back(observer);
    }

    // Removes the object's registration; an object that is not registered changes nothing.
    void removeObserver(const std::shared_ptr<Observer>& observer)
    {
        std::weak_ptr<Observer> weak = observer;
        auto it = std::find_if(m_observers.begin(), m_observers.end(), [&](auto& entry) { return entry.holds(weak); });
        if (it != m_observers.end())
            m_observers.erase(it);
        pruneGoneObservers();
    }

    // The live observers in registration order; a snapshot that later changes of the
    // list do not affect. It holds them strongly, so keep it only as long as needed.
    std::vector<std::shared_ptr<Observer>> observers() const
    {
        std::vector<std::shared_ptr<Observer>> result;
        result.reserve(m_observers.size());
        for (auto& entry : m_observers) {
            if (auto strong = entry.obj.lock())
                result.push_back(std::move(strong));
        }
        return result;
    }

    // Calls deliver(observer) for each observer of the snapshot that is still alive
    // when its turn comes, synchronously on the calling thread.
    template <typename Deliver>
    void notify(Deliver&& deliver) const
    {
        std::vector<std::weak_ptr<Observer>> snapshot;
        snapshot.reserve(m_observers.size());
        for (auto& entry : m_observers)
            snapshot.push_back(entry.obj);
        for (auto& weak : snapshot) {
            if (auto observer = weak.lock())
                deliver(*observer);
        }
    }

private:
    void pruneGoneObservers()
    {
        std::erase_if(m_observers, [](auto& entry) { return entry.obj.expired(); });
    }

    // Main thread only.
    std::vector<ZKModuleObserver<Observer>> m_observers;
};
