#pragma once

// One posted notification: its name, the object it is about (opaque; observers that
// filter on an object compare identity) and a user-info dictionary. A plain value
// handed to observers by const reference on the posting thread.

#include "platform/foundation/Value.h"

#include <memory>
#include <string>

namespace tov {

struct Notification {
    std::string name;
    std::shared_ptr<void> object;
    Value::Dictionary userInfo;

    // The object cast back to the type the poster used; the caller must know it.
    template <typename T>
    std::shared_ptr<T> objectAs() const { return std::static_pointer_cast<T>(object); }
};

} // namespace tov
