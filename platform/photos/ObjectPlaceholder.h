#pragma once

// Stands for an asset or album created inside a change block: its local identifier
// is known at once, and after the change succeeds a fetch by it finds the new object.
// Plain value.

#include <string>

namespace tov {

struct ObjectPlaceholder {
    std::string localIdentifier;
};

} // namespace tov
