#pragma once

// The photo library's change observers: who is registered, and the telling of each
// change on one serial observer queue in the order the changes were made. Observers
// are chosen when a change is told, so one registered later hears from the next
// change on and one unregistered before its turn is skipped. Thread-safe; the
// deliveries already queued never need the library (or this registry) alive.

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/ObserverList.h"
#include "platform/photos/PhotoChange.h"
#include "platform/photos/PhotoLibraryChangeObserver.h"

#include <memory>

namespace tov::photos {

class ChangeObserverRegistry {
public:
    explicit ChangeObserverRegistry(std::shared_ptr<DispatchQueue> observerQueue);

    // Registering one observer twice tells it once; an expired one is ignored.
    void add(std::weak_ptr<PhotoLibraryChangeObserver> observer);
    void remove(const PhotoLibraryChangeObserver* observer);
    void tell(PhotoChange change);

    const std::shared_ptr<DispatchQueue>& observerQueue() const { return m_observerQueue; }

private:
    using Observers = ObserverList<int, const PhotoChange&>;
    const std::shared_ptr<DispatchQueue> m_observerQueue;
    const std::shared_ptr<Observers> m_observers { std::make_shared<Observers>() };
};

} // namespace tov::photos
