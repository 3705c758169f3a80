#pragma once

// The section headers and footers a table shows: only those of sections in the
// visible band with a height, each made once when it comes into the band, framed at
// its section's place, and taken off (and handed back for reuse) when it leaves.
// Owned by its table view; main thread only.

#include "platform/ui/TableViewLayout.h"
#include "platform/ui/View.h"

#include <functional>
#include <map>
#include <memory>

namespace tov {

class TableViewSupplementaryViews {
public:
    // Makes section's header (or footer) view, or nothing for none.
    using Make = std::function<std::shared_ptr<View>(int64_t section, bool footer)>;
    // A view taken off the table, for its reuse queue.
    using Recycle = std::function<void(const std::shared_ptr<View>&)>;

    // Brings the shown views in line with the band [minY, maxY) of container.
    void tile(View& container, const TableViewLayout& layout, double minY, double maxY, double width, const Make& make,
        const Recycle& recycle);
    // Takes every view off, as a reload does.
    void removeAll(const Recycle& recycle);

    std::shared_ptr<View> header(int64_t section) const;
    std::shared_ptr<View> footer(int64_t section) const;

private:
    using Shown = std::map<int64_t, std::shared_ptr<View>>;
    void tileKind(Shown& shown, bool footer, View& container, const TableViewLayout& layout, double minY, double maxY,
        double width, const Make& make, const Recycle& recycle);

    Shown m_headers;
    Shown m_footers;
};

} // namespace tov
