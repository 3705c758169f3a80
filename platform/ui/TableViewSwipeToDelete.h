#pragma once

// The one row of a table that a leftward swipe (or edit mode's delete control) has
// opened on its delete button: opening and closing it, following the finger while it
// drags, and what its release does. The table hands over what it knows of rows and
// its delegate through a Host; each opening is bracketed by the host's will-begin
// and did-end editing calls, a confirmed delete included. Main thread only; owned by
// its table view, which keeps itself alive across these calls (the host may reload
// or drop the table inside them).

#include "platform/graphics/Geometry.h"
#include "platform/ui/IndexPath.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tov {

class TableView;
class TableViewCell;

class TableViewSwipeToDelete {
public:
    struct Host {
        // The row's shown cell, or null when it is off screen.
        std::function<std::shared_ptr<TableViewCell>(const IndexPath&)> cellAt;
        // Whether the row may be swiped open (editable, with the delete style).
        std::function<bool(const IndexPath&)> canDelete;
        std::function<std::string(const IndexPath&)> deleteTitle;
        std::function<void(const IndexPath&)> willBeginEditing;
        std::function<void(const IndexPath&)> didEndEditing;
        std::function<void(const IndexPath&)> commitDelete;
    };

    static constexpr double kAnimationDuration = 0.25;

    // The host that asks table's data source and delegate.
    static Host hostFor(TableView& table);

    explicit TableViewSwipeToDelete(Host host);

    const std::optional<IndexPath>& openRow() const { return m_open; }
    // Opens path's delete button, closing another open row first.
    void open(const IndexPath& path, bool animated);
    void close(bool animated);
    // The rows changed under the open one (a reload or an update): it is closed with
    // them, and nobody is told.
    void forget() { m_open.reset(); }
    // The open row's delete button was confirmed: the host commits the delete.
    void confirmDelete(const IndexPath& path);

    // Whether a drag by translation that began over row may start a swipe: a mostly
    // horizontal one, leftward, or rightward over the open row to close it.
    bool mayBegin(Point translation, const std::optional<IndexPath>& row) const;
    // The drag started over row: it becomes the open row, from where it stood.
    void began(const IndexPath& row);
    // The finger moved translationX from where it began, in a table rowWidth wide.
    void moved(double translationX, double rowWidth);
    // The finger lifted (ended) or the drag was cancelled, at velocityX.
    void released(bool ended, double velocityX, double rowWidth);

private:
    void setReveal(TableViewCell& cell, double reveal, bool animated);
    std::shared_ptr<TableViewCell> openWithButton(const IndexPath& path);

    Host m_host;
    std::optional<IndexPath> m_open;
    // How far the open row was revealed when the current drag began.
    double m_startReveal { 0 };
};

} // namespace tov
