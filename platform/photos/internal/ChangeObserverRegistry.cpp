/*
 * Holds the observers in a shared list and hands each change to the observer queue as one block.
 * The recipients are chosen on the thread that calls tell, before the block is queued.
 */
#include "platform/photos/internal/ChangeObserverRegistry.h"

namespace tov::photos {

ChangeObserverRegistry::ChangeObserverRegistry(std::shared_ptr<DispatchQueue> observerQueue)
    : m_observerQueue(std::move(observerQueue))
{
}

void ChangeObserverRegistry::add(std::weak_ptr<PhotoLibraryChangeObserver> observer)
{
    auto target = observer.lock();
    if (!target)
        return;
    // The list holds the observer alive while it is called, so the raw pointer is safe.
    m_observers->addIfAbsent(target, 0, [object = target.get()](const PhotoChange& change) { object->photoLibraryDidChange(change); });
}

void ChangeObserverRegistry::remove(const PhotoLibraryChangeObserver* observer)
{
    m_observers->removeAll(observer);
}

void ChangeObserverRegistry::tell(PhotoChange change)
{
    auto chosen = m_observers->snapshot([](int) { return true; });
    // The block shares ownership of the list, so notifySnapshot can still run after this registry
    // is destroyed.
    m_observerQueue->async([observers = m_observers, chosen = std::move(chosen), change = std::move(change)] { observers->notifySnapshot(chosen, change); });
}

} // namespace tov::photos
