#pragma once

// A notification centre: posts by name reach the observers registered for that name
// (or for every name), optionally only for one object. Observers are held weakly:
// through an owner object, or through the token returned for a block observer.
// Thread-safe; delivery is synchronous on the posting thread, in registration order.
//
// Re-entrancy (see ObserverList): a block may post, add or remove observers, also
// itself. A removal takes effect at once: an observer removed during a post and not
// yet called for it is not called. Observers added during a post miss that post.

#include "platform/foundation/Notification.h"
#include "platform/foundation/ObserverList.h"

#include <functional>
#include <memory>
#include <string>

namespace tov {

class NotificationCenter {
public:
    using Block = std::function<void(const Notification&)>;

    static std::shared_ptr<NotificationCenter> defaultCenter();
    static std::shared_ptr<NotificationCenter> create();

    // The block runs only while observer is alive (it is held for the length of each
    // call, so the block may use a plain pointer to it). An empty name means every
    // name; a null object means any object.
    void addObserver(const std::shared_ptr<void>& observer, const std::string& name, const void* object, Block block);
    // Block observer: it lives as long as the returned token.
    [[nodiscard]] ObserverToken addObserverForName(const std::string& name, const void* object, Block block);

    // Removes every registration of observer (an owner or a token).
    void removeObserver(const void* observer);
    // Removes the observer's registrations for name (and, when given, for object).
    void removeObserver(const void* observer, const std::string& name, const void* object = nullptr);

    void post(const Notification& notification);
    void postNotificationName(const std::string& name, std::shared_ptr<void> object = nullptr, Value::Dictionary userInfo = {});

private:
    NotificationCenter() = default;

    struct Filter {
        std::string name;
        const void* object { nullptr };
    };
    ObserverList<Filter, const Notification&> m_observers;
};

} // namespace tov
