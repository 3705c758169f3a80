#pragma once

// What the library screen keeps when it lists its folder again: whether the new list
// is the very list it showed (the same paths in the same order, none rewritten since),
// which decides whether a highlight survives, and the thumbnails and pixel sizes the
// earlier items were given, which live only in the items. Also where a path is in a
// list. Stateless; main thread only, as the items are.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZKFileEoesModel;

class ZKFileLibraryEoesListing {
public:
    using Items = std::vector<std::shared_ptr<ZKFileEoesModel>>;

    static bool isSameList(const Items& fresh, const Items& previous);
    // An item of fresh whose file is unchanged since its earlier item (same path and
    // modification date) gets that item's thumbnail and video size where it has none.
    static void carryOverComputedValues(const Items& fresh, const Items& previous);
    static std::optional<int64_t> rowOfPath(const Items& items, const std::string& path);
};
