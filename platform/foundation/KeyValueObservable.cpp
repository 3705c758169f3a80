/*
 * Passes registration, removal and change announcements on to one ObserverList, using the property
 * name as the key to match on.
 */
#include "platform/foundation/KeyValueObservable.h"

namespace tov {

namespace {
// An empty object whose only job is to own a block observation.
struct BlockObservation { };
}

void KeyValueObservable::addObserver(const std::shared_ptr<void>& observer, const std::string& key, Block block)
{
    // A null observer or empty block registers nothing; observe() still returns a token in that
    // case.
    if (!observer || !block)
        return;
    m_observers.add(observer, key, std::move(block));
}

ObserverToken KeyValueObservable::observe(const std::string& key, Block block)
{
    // Each call makes its own token, so dropping one ends only that observation.
    auto token = std::make_shared<BlockObservation>();
    addObserver(token, key, std::move(block));
    return token;
}

void KeyValueObservable::removeObserver(const void* observer, const std::string& key)
{
    m_observers.remove(observer, [&](const std::string& observedKey) { return key.empty() || observedKey == key; });
}

void KeyValueObservable::didChangeValueForKey(const std::string& key)
{
    m_observers.notify([&](const std::string& observedKey) { return observedKey == key; }, key);
}

} // namespace tov
