#pragma once

// Where the service stand-ins keep what they remember across launches: one user-defaults
// file per service in the device's Library/Preferences ("tov.services.<name>.json"),
// apart from the app's own preferences, as each real service keeps its own store.
// Stateless; any thread.

#include "platform/foundation/UserDefaults.h"

#include <memory>
#include <string>

namespace tov {

class ServiceStore {
public:
    // name: a fixed service name of this module (never outside input).
    static std::shared_ptr<UserDefaults> open(const std::string& name);
    // Writes now; a failed write is logged (the value stays pending and is retried by
    // the store's next write), since a service cannot do more about it.
    static void save(UserDefaults& store);
};

} // namespace tov
