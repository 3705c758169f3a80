#pragma once

// The built-in table from hardware model identifiers (such as "iPhone14,5") to the
// vendor's marketing names (such as "iPhone 13"), kept as data in table order so a
// lookup takes the first exact match. Constant; any thread.

#include <span>
#include <string_view>

struct ZKDeviceModelEntry {
    std::string_view identifier;
    std::string_view name;
};

namespace ZKDeviceModelTable {

std::span<const ZKDeviceModelEntry> entries();

}
