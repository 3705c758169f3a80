#pragma once

// The selection of a list view and the one touch that may change it, shared by the
// table and collection views: the selected index paths, and the highlight that follows
// a single touch from the row or item it began on until it lifts there (a selection)
// or moves off or is cancelled (none). The list view decides what may be highlighted
// and what a selection means; the tracker only follows the touch. Main thread only;
// owned by its list view.

#include "platform/graphics/Geometry.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Touch.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace tov {

class View;

class ListSelectionTracker {
public:
    // The row or item under a point of the list view, and the highlight of one shown cell.
    using PathAtPoint = std::function<std::optional<IndexPath>(Point)>;
    using SetHighlighted = std::function<void(const IndexPath&, bool)>;

    ListSelectionTracker(View& list, PathAtPoint pathAtPoint, SetHighlighted setHighlighted);

    // The selected rows or items, in index path order.
    std::set<IndexPath> selected;

    // Starts following touch over path and highlights it.
    void beginTouch(const std::shared_ptr<Touch>& touch, const IndexPath& path);
    // Drops the highlight when the followed touch leaves its row or item.
    void touchesMoved(const TouchSet& touches);
    // The path to select when the followed touch lifted over it; the highlight goes.
    std::optional<IndexPath> touchesEnded(const TouchSet& touches);
    void touchesCancelled();
    // Stops following the touch, or forgets the highlighted path, without touching
    // any cell (its cell is gone or about to be).
    void forgetTouch() { m_touch.reset(); }
    void forgetHighlight() { m_highlighted.reset(); }
    const std::optional<IndexPath>& highlighted() const { return m_highlighted; }
    // Every selected path mapped through map; paths it drops are no longer selected.
    void remap(const std::function<std::optional<IndexPath>(const IndexPath&)>& map);

private:
    // The followed touch, if it is one of touches.
    std::shared_ptr<Touch> followed(const TouchSet& touches) const;
    void endHighlight();

    View& m_list;
    PathAtPoint m_pathAtPoint;
    SetHighlighted m_setHighlighted;
    std::optional<IndexPath> m_highlighted;
    std::weak_ptr<Touch> m_touch;
};

} // namespace tov
