#pragma once

// What selecting a table's rows means: in code, rows are selected and deselected
// without a word to the delegate; a tap asks the delegate first, which may redirect
// the tap to another row or refuse it, and hears of every row that changed. With
// single selection a new row deselects the others (each of them asked too); with
// multiple selection a tap on a selected row deselects it. The selected paths live
// in the list's selection tracker. Main thread only; owned by its table view, which
// keeps itself alive across the delegate's calls.

#include "platform/ui/IndexPath.h"

#include <functional>
#include <optional>
#include <set>

namespace tov {

class TableView;

class TableViewRowSelection {
public:
    struct Host {
        std::function<bool(const IndexPath&)> isValid;
        // Shows the row's cell selected or not, if it is on screen.
        std::function<void(const IndexPath&, bool selected, bool animated)> showSelected;
        // The delegate's answers: the row to act on instead, or none to refuse.
        std::function<std::optional<IndexPath>(const IndexPath&)> willSelect;
        std::function<std::optional<IndexPath>(const IndexPath&)> willDeselect;
        std::function<void(const IndexPath&)> didSelect;
        std::function<void(const IndexPath&)> didDeselect;
    };

    // The host that asks table's delegate.
    static Host hostFor(TableView& table);

    TableViewRowSelection(std::set<IndexPath>& selected, Host host);

    // Selects path (none deselects everything); without multiple, the others go.
    // False when path is no row.
    bool select(const std::optional<IndexPath>& path, bool multiple, bool animated);
    void deselect(const IndexPath& path, bool animated);
    // The row under a lifted touch.
    void tap(const IndexPath& path, bool multiple);

private:
    // Asks the delegate to deselect path and deselects the row it names.
    void deselectAsked(const IndexPath& path);

    std::set<IndexPath>& m_selected;
    Host m_host;
};

} // namespace tov
