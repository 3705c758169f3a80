#pragma once

// What a table view tells and asks its delegate, besides the scroll view's calls:
// heights (nullopt means "use the table's own value"; kTableViewAutomaticDimension
// sizes the row from its cell), header and footer views, display of cells,
// highlighting and selection (will-select may redirect or refuse by returning
// another path or nullopt), the detail button, and edit mode.
// Called on the main thread. Height and view calls come during layout and must not
// change the table; selection, display and editing calls come outside layout and
// may reload or change the table, or drop it (the table keeps itself alive for the
// call). The table holds its delegate weakly.

#include "platform/foundation/SystemText.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"

#include <memory>
#include <optional>
#include <string>

namespace tov {

class TableView;
class TableViewCell;
class View;
enum class TableViewCellEditingStyle;

// A height that sizes a row (or header) from its content.
inline constexpr double kTableViewAutomaticDimension = -1;

class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, const IndexPath&) { return std::nullopt; }
    virtual std::optional<double> tableViewHeightForHeaderInSection(TableView&, int64_t) { return std::nullopt; }
    virtual std::optional<double> tableViewHeightForFooterInSection(TableView&, int64_t) { return std::nullopt; }
    virtual std::shared_ptr<View> tableViewViewForHeaderInSection(TableView&, int64_t) { return nullptr; }
    virtual std::shared_ptr<View> tableViewViewForFooterInSection(TableView&, int64_t) { return nullptr; }

    virtual void tableViewWillDisplayCellForRowAtIndexPath(TableView&, TableViewCell&, const IndexPath&) { }
    virtual void tableViewDidEndDisplayingCellForRowAtIndexPath(TableView&, TableViewCell&, const IndexPath&) { }

    virtual bool tableViewShouldHighlightRowAtIndexPath(TableView&, const IndexPath&) { return true; }
    virtual std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) { return indexPath; }
    virtual void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath&) { }
    virtual std::optional<IndexPath> tableViewWillDeselectRowAtIndexPath(TableView&, const IndexPath& indexPath) { return indexPath; }
    virtual void tableViewDidDeselectRowAtIndexPath(TableView&, const IndexPath&) { }
    virtual void tableViewAccessoryButtonTappedForRowWithIndexPath(TableView&, const IndexPath&) { }

    virtual TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(TableView&, const IndexPath&);
    virtual bool tableViewShouldIndentWhileEditingRowAtIndexPath(TableView&, const IndexPath&) { return true; }
    virtual std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(TableView&, const IndexPath&) { return SystemText::localized("Delete"); }
    // Around a swipe that opens a row's delete button.
    virtual void tableViewWillBeginEditingRowAtIndexPath(TableView&, const IndexPath&) { }
    virtual void tableViewDidEndEditingRowAtIndexPath(TableView&, const std::optional<IndexPath>&) { }
};

} // namespace tov
