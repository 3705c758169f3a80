#pragma once

// One registration in a ZKObservable's list: a weak reference to the observer. The
// list never keeps an observer alive, and a gone observer is simply skipped, so an
// observer that forgets to remove itself costs nothing worse than a dead entry.
// Plain value; used on the main thread together with its list.

#include <memory>

template <typename Observer>
class ZKModuleObserver {
public:
    // An empty registration, as the observer list makes one before filling it in.
    ZKModuleObserver() = default;
    explicit ZKModuleObserver(const std::shared_ptr<Observer>& object)
        : obj(object)
    {
    }

    // Two registrations are equal when they refer to the same object. Comparison is by
    // owner, so it stays correct after the object is gone and never confuses a new
    // object that happens to reuse a freed address with the old one.
    bool holds(const std::weak_ptr<Observer>& other) const
    {
        return !obj.owner_before(other) && !other.owner_before(obj);
    }
    bool operator==(const ZKModuleObserver& other) const { return holds(other.obj); }

    std::weak_ptr<Observer> obj;
};
