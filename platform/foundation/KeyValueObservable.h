#pragma once

// Property-change observation for model objects: a class derives from this and calls
// didChangeValueForKey("name") whenever it sets that property; observers of the key
// are told of every change, synchronously on the thread that made it, and read the
// new value from the object. Observers are held weakly, through an owner or a token.
//
// Re-entrancy (see ObserverList): an observer may change properties, add or remove
// observers (also itself); a removal takes effect at once, also for the change being
// delivered. The list is thread-safe; the properties' own locking is the subclass's.

#include "platform/foundation/ObserverList.h"

#include <functional>
#include <memory>
#include <string>

namespace tov {

class KeyValueObservable {
public:
    using Block = std::function<void(const std::string& key)>;

    virtual ~KeyValueObservable() = default;

    // The block runs only while observer is alive (held for the length of each call).
    void addObserver(const std::shared_ptr<void>& observer, const std::string& key, Block block);
    // Block observer: it lives as long as the returned token.
    [[nodiscard]] ObserverToken observe(const std::string& key, Block block);
    // Removes the observer's registrations for key (every key when key is empty).
    void removeObserver(const void* observer, const std::string& key = {});

protected:
    KeyValueObservable() = default;
    // Copies and moves start with no observers: observers watch one object.
    KeyValueObservable(const KeyValueObservable&) { }
    KeyValueObservable& operator=(const KeyValueObservable&) { return *this; }

    void didChangeValueForKey(const std::string& key);

    // Stores value into field and announces the change (every set counts, also one
    // that stores an equal value). Call it where the subclass's locking allows.
    template <typename T, typename U>
    void setValueForKey(T& field, U&& value, const std::string& key)
    {
        field = std::forward<U>(value);
        didChangeValueForKey(key);
    }

private:
    ObserverList<std::string, const std::string&> m_observers;
};

} // namespace tov
