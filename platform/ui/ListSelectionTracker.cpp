/*
 * Keeps a touch and a highlighted path together from beginTouch until a lift, a move away or a
 * cancel. Moves and lifts pass through followed() first, so other fingers change nothing.
 */
#include "platform/ui/ListSelectionTracker.h"

#include "platform/ui/View.h"

#include <algorithm>

namespace tov {

ListSelectionTracker::ListSelectionTracker(View& list, PathAtPoint pathAtPoint, SetHighlighted setHighlighted)
    : m_list(list)
    , m_pathAtPoint(std::move(pathAtPoint))
    , m_setHighlighted(std::move(setHighlighted))
{
}

void ListSelectionTracker::beginTouch(const std::shared_ptr<Touch>& touch, const IndexPath& path)
{
    m_touch = touch;
    m_highlighted = path;
    m_setHighlighted(path, true);
}

// An expired touch or a forgotten highlight also yields null, so callers may read m_highlighted
// after a non-null result.
std::shared_ptr<Touch> ListSelectionTracker::followed(const TouchSet& touches) const
{
    auto touch = m_touch.lock();
    if (!touch || !m_highlighted || std::find(touches.begin(), touches.end(), touch) == touches.end())
        return nullptr;
    return touch;
}

void ListSelectionTracker::endHighlight()
{
    if (m_highlighted)
        m_setHighlighted(*m_highlighted, false);
    m_highlighted.reset();
    m_touch.reset();
}

void ListSelectionTracker::touchesMoved(const TouchSet& touches)
{
    auto touch = followed(touches);
    // A point over no row gives nullopt, which differs from the held path and ends the highlight
    // too.
    if (touch && m_pathAtPoint(touch->locationInView(&m_list)) != m_highlighted)
        endHighlight();
}

std::optional<IndexPath> ListSelectionTracker::touchesEnded(const TouchSet& touches)
{
    if (!followed(touches))
        return std::nullopt;
    const IndexPath path = *m_highlighted;
    // The state is cleared before the highlight goes, so that a cell's reaction can
    // start a new touch cleanly.
    m_highlighted.reset();
    m_touch.reset();
    m_setHighlighted(path, false);
    return path;
}

void ListSelectionTracker::touchesCancelled() { endHighlight(); }

void ListSelectionTracker::remap(const std::function<std::optional<IndexPath>(const IndexPath&)>& map)
{
    // Built apart because a new path can equal an old one still to be visited: when rows 1 and 2
    // both move down by one, row 1 lands on the old row 2.
    std::set<IndexPath> moved;
    for (const IndexPath& path : selected) {
        if (auto to = map(path))
            moved.insert(*to);
    }
    selected = std::move(moved);
}

} // namespace tov
