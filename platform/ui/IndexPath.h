#pragma once

// The address of a row (or item) in a table or collection view: a section and a
// row within it. A plain value, ordered by section then row.

#include <compare>
#include <cstdint>
#include <string>

namespace tov {

struct IndexPath {
    int64_t section { 0 };
    int64_t row { 0 };

    static IndexPath forRow(int64_t row, int64_t section) { return { section, row }; }
    static IndexPath forItem(int64_t item, int64_t section) { return { section, item }; }
    // Collection views call the row an item.
    int64_t item() const { return row; }

    auto operator<=>(const IndexPath&) const = default;
    bool operator==(const IndexPath&) const = default;
    std::string toString() const { return "[" + std::to_string(section) + ", " + std::to_string(row) + "]"; }
};

} // namespace tov
