#pragma once

// Base of the long-running managers that report to screens: a list of observers held
// weakly, in registration order, without duplicates. Subclasses deliver their own
// protocol calls with notify([](Observer& o) { o.method(...); }); optional callbacks
// are empty virtuals of the Observer class. Main thread only: registration, removal
// and notification all happen there; the base never changes threads. The list is the
// platform's observer list, each registration a ZKModuleObserver wrapper.
//
// Re-entrancy, which differs from the platform list's default on purpose: notify()
// walks the registrations as they were when it started, so an observer removed during
// a notification still gets that notification (as the managers' screens expect when
// they unregister from inside an end call) but no later ones; one added during it gets
// only later ones; one destroyed during it is skipped, never called through a dangling
// reference. A callback may notify again; the nested delivery runs to completion first.

#include "frame/base/ZKModuleObserver.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/ObserverList.h"

#include <functional>
#include <memory>
#include <vector>

template <typename Observer>
class ZKObservable {
public:
    ZKObservable() = default;
    virtual ~ZKObservable() = default;

    // A second registration of the same object is ignored; a null pointer is ignored.
    void addObserver(const std::shared_ptr<Observer>& observer)
    {
        TOV_ASSERT_MAIN_THREAD("ZKObservable::addObserver");
        if (!observer)
            return;
        // The list holds the observer alive for the length of each call, so the raw
        // pointer in the block is valid whenever the block runs.
        m_observers.addIfAbsent(observer, ZKModuleObserver<Observer>(observer), [object = observer.get()](const Delivery& deliver) { deliver(*object); });
    }

    // Removes the object's registration; an object that is not registered changes nothing.
    void removeObserver(const std::shared_ptr<Observer>& observer)
    {
        TOV_ASSERT_MAIN_THREAD("ZKObservable::removeObserver");
        if (observer)
            m_observers.removeAll(observer.get());
    }

    // The live observers in registration order; a snapshot that later changes of the
    // list do not affect. It holds them strongly, so keep it only as long as needed.
    std::vector<std::shared_ptr<Observer>> observers() const
    {
        std::vector<std::shared_ptr<Observer>> result;
        for (const auto& entry : m_observers.filters()) {
            if (auto strong = entry.obj.lock())
                result.push_back(std::move(strong));
        }
        return result;
    }

    // Calls deliver(observer) for each observer registered when the call starts that
    // is still alive when its turn comes, synchronously on the calling thread.
    template <typename Deliver>
    void notify(Deliver&& deliver) const
    {
        TOV_ASSERT_MAIN_THREAD("ZKObservable::notify");
        const Delivery delivery = std::ref(deliver);
        m_observers.notify([](const ZKModuleObserver<Observer>&) { return true; }, delivery);
    }

private:
    using Delivery = std::function<void(Observer&)>;

    // Main thread only (the list's own lock is never contended).
    mutable tov::ObserverList<ZKModuleObserver<Observer>, const Delivery&> m_observers { tov::RemovalRule::DeliversCurrent };
};
