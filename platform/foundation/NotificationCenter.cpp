/*
 * Turns name and object filters into entries of an ObserverList, which does the locking, the weak
 * ownership and the delivery. Registering stores a Filter beside the block; posting builds a
 * predicate from the notification and lets the list call the entries that match.
 */
#include "platform/foundation/NotificationCenter.h"

namespace tov {

namespace {
// An empty object whose only job is to own a block observation.
struct BlockObservation { };
}

std::shared_ptr<NotificationCenter> NotificationCenter::defaultCenter()
{
    // Leaked on purpose: worker threads may post while the process exits.
    static auto* center = new std::shared_ptr<NotificationCenter>(create());
    return *center;
}

std::shared_ptr<NotificationCenter> NotificationCenter::create()
{
    return std::shared_ptr<NotificationCenter>(new NotificationCenter());
}

void NotificationCenter::addObserver(const std::shared_ptr<void>& observer, const std::string& name, const void* object, Block block)
{
    if (!observer || !block)
        return;
    m_observers.add(observer, Filter { name, object }, std::move(block));
}

ObserverToken NotificationCenter::addObserverForName(const std::string& name, const void* object, Block block)
{
    // The list keeps only a weak reference to this object, so the caller's token is what keeps the
    // observation going. An empty block still yields a token, but nothing is registered.
    auto token = std::make_shared<BlockObservation>();
    addObserver(token, name, object, std::move(block));
    return token;
}

void NotificationCenter::removeObserver(const void* observer)
{
    m_observers.removeAll(observer);
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name, const void* object)
{
    // The name must match exactly here: an empty name removes only registrations made with an
    // empty name, not those for every name.
    m_observers.remove(observer, [&](const Filter& filter) {
        return filter.name == name && (!object || filter.object == object);
    });
}

void NotificationCenter::post(const Notification& notification)
{
    // Both parts must match: a filter with an empty name and object X gets every notification
    // about X, whatever its name.
    m_observers.notify([&](const Filter& filter) {
        return (filter.name.empty() || filter.name == notification.name)
            && (!filter.object || filter.object == notification.object.get());
    },
        notification);
}

void NotificationCenter::postNotificationName(const std::string& name, std::shared_ptr<void> object, Value::Dictionary userInfo)
{
    post(Notification { name, std::move(object), std::move(userInfo) });
}

} // namespace tov
