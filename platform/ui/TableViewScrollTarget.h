#pragma once

// Where a table scrolls to bring a row to the top, middle or bottom of what shows
// between its insets: the content offset's y for that place, held within the offsets
// the content allows, so a row near either end scrolls only as far as it can. Plain
// arithmetic; any thread.

#include "platform/graphics/Geometry.h"
#include "platform/ui/TableViewTypes.h"

#include <optional>

namespace tov {

class TableViewScrollTarget {
public:
    struct Viewport {
        // The table's bounds' height and its adjusted content insets.
        double height { 0 };
        EdgeInsets insets;
        double minimumOffsetY { 0 };
        double maximumOffsetY { 0 };
    };

    // Nothing for None: the table then scrolls only as far as it must to show the row.
    static std::optional<double> offsetY(const Rect& row, TableViewScrollPosition position, const Viewport& viewport);
};

} // namespace tov
