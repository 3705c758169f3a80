/*
 * Turns a row's frame and a scroll position into a content offset, holding no state between calls.
 */
#include "platform/ui/TableViewScrollTarget.h"

#include <algorithm>

namespace tov {

std::optional<double> TableViewScrollTarget::offsetY(const Rect& row, TableViewScrollPosition position, const Viewport& viewport)
{
    const double visibleHeight = viewport.height - viewport.insets.top - viewport.insets.bottom;
    double y = 0;
    switch (position) {
    case TableViewScrollPosition::Top:
        y = row.minY() - viewport.insets.top;
        break;
    case TableViewScrollPosition::Middle:
        // With height 600 and insets 100 and 50, a row centred at 1000 gives 1000 - 100 - 225 =
        // 675.
        y = row.midY() - viewport.insets.top - visibleHeight / 2;
        break;
    case TableViewScrollPosition::Bottom:
        y = row.maxY() - viewport.insets.top - visibleHeight;
        break;
    case TableViewScrollPosition::None:
        return std::nullopt;
    }
    // Short content can put the maximum below the minimum; std::clamp needs ordered bounds, so the
    // minimum then wins.
    return std::clamp(y, viewport.minimumOffsetY, std::max(viewport.minimumOffsetY, viewport.maximumOffsetY));
}

} // namespace tov
