#pragma once

// A vertical list of rows in sections, plain or grouped, on a scroll view. It asks
// its data source for counts and for cells of the rows on screen only, and keeps a
// reuse queue per identifier: cells that scroll away are taken off the view and
// handed out again by dequeueReusableCellWithIdentifier (prepareForReuse first), so
// a list of any length lives on the visible cells plus a few. Heights are the
// table's, the delegate's per row, or automatic from the cell with an estimate for
// rows not yet shown. It draws separators, section headers and footers (titles or
// views) and the table header and footer views; it selects rows by touch (single or
// multiple, also in edit mode), shows edit mode's delete controls or selection
// circles, and opens a row's delete button with a leftward swipe.
// Main thread only. Data source and delegate are held weakly (see their headers for
// what may happen inside their calls); cells, headers and the reuse queues are held
// by the table.

#include "platform/ui/IndexPath.h"
#include "platform/ui/ListSelectionTracker.h"
#include "platform/ui/ListUpdate.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ReusePool.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewBatchUpdates.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TableViewHeaderFooterPool.h"
#include "platform/ui/TableViewHeaderFooterView.h"
#include "platform/ui/TableViewRowGeometry.h"
#include "platform/ui/TableViewRowSelection.h"
#include "platform/ui/TableViewSupplementaryViews.h"
#include "platform/ui/TableViewSwipeToDelete.h"
#include "platform/ui/TableViewTypes.h"
#include "platform/ui/TableViewVisibleCells.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tov {

class TableView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<TableViewCell>(const std::string& reuseIdentifier)>;
    using HeaderFooterFactory = std::function<std::shared_ptr<TableViewHeaderFooterView>(const std::string& reuseIdentifier)>;

    static std::shared_ptr<TableView> create(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;
    std::string className() const override { return "TableView"; }
    TableViewStyle style() const { return m_style; }

    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);
    std::shared_ptr<TableViewDelegate> tableDelegate() const { return m_tableDelegate.lock(); }

    // Cells. A registered factory makes cells the queue cannot supply.
    void registerCellFactory(const std::string& reuseIdentifier, CellFactory factory);
    template <typename T>
    void registerCellClass(const std::string& reuseIdentifier)
    {
        registerCellFactory(reuseIdentifier, [](const std::string& id) { return T::create(TableViewCellStyle::Default, id); });
    }
    // A queued cell, or null when none is queued and nothing is registered.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& reuseIdentifier);
    // Always a cell (the identifier must be registered), sized for the row.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifierForIndexPath(const std::string& reuseIdentifier,
        const IndexPath& indexPath);
    void registerHeaderFooterFactory(const std::string& reuseIdentifier, HeaderFooterFactory factory);
    std::shared_ptr<TableViewHeaderFooterView> dequeueReusableHeaderFooterViewWithIdentifier(const std::string& reuseIdentifier);

    // Geometry.
    double rowHeight { 44 };
    // Used for rows with automatic heights until they are shown.
    double estimatedRowHeight { 44 };
    // kTableViewAutomaticDimension: a title's height, or the style's gap.
    double sectionHeaderHeight { kTableViewAutomaticDimension };
    double sectionFooterHeight { kTableViewAutomaticDimension };
    const std::shared_ptr<View>& tableHeaderView() const { return m_tableHeaderView; }
    void setTableHeaderView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableFooterView() const { return m_tableFooterView; }
    void setTableFooterView(std::shared_ptr<View> view);
    TableViewCellSeparatorStyle separatorStyle { TableViewCellSeparatorStyle::SingleLine };
    Color separatorColor;
    EdgeInsets separatorInset { 0, 16, 0, 0 };

    // Data.
    void reloadData();
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void reloadSections(const std::set<int64_t>& sections, TableViewRowAnimation animation);
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void insertSections(const std::set<int64_t>& sections, TableViewRowAnimation animation);
    void deleteSections(const std::set<int64_t>& sections, TableViewRowAnimation animation);
    // Gathers the changes made in the block into one animated update; the completion
    // runs once the animation is over (finished false when none ran).
    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion = {});
    void beginUpdates();
    void endUpdates();
    int64_t numberOfSections();
    int64_t numberOfRowsInSection(int64_t section);

    // Rows and cells.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);
    std::optional<IndexPath> indexPathForRowAtPoint(Point point);
    std::vector<IndexPath> indexPathsForRowsInRect(const Rect& rect);
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    Rect rectForRowAtIndexPath(const IndexPath& indexPath);
    Rect rectForSection(int64_t section);
    Rect rectForHeaderInSection(int64_t section);
    Rect rectForFooterInSection(int64_t section);
    std::shared_ptr<View> headerViewForSection(int64_t section);
    std::shared_ptr<View> footerViewForSection(int64_t section);
    void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

    // Selection (selecting by code calls no delegate methods).
    bool allowsSelection { true };
    bool allowsMultipleSelection { false };
    bool allowsSelectionDuringEditing { false };
    // Rows picked in edit mode show the platform's selection circle, unless the
    // delegate's editing style for the row is None: such a row draws its own mark.
    bool allowsMultipleSelectionDuringEditing { false };
    void selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const;
    // In order of index path.
    std::vector<IndexPath> indexPathsForSelectedRows() const;

    // Edit mode.
    bool isEditing() const { return m_editing; }
    virtual void setEditing(bool editing, bool animated = false);

    // How many cells this table has made through its factories (for tests and tuning).
    size_t cellsCreatedCount() const { return m_cells.createdCount(); }

    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;

protected:
    friend class View;
    friend class TableViewCell;
    TableView(TableViewStyle style);
    void contentOffsetDidChange() override;

private:
    void rebuildLayout();
    void updateContentSize();
    void tile();
    void measureRowsOnScreen();
    void configureCell(TableViewCell& cell, const IndexPath& path, const Rect& frame);
    void cellWentAway(TableViewCell& cell, const IndexPath& path);
    void tileHeadersAndFooters(double minY, double maxY);
    std::shared_ptr<View> makeSupplementary(int64_t section, bool footer);
    void applyUpdates(ListUpdate record);
    bool multipleSelection() const;
    void accessoryButtonTapped(TableViewCell& cell);
    void editingControlTapped(TableViewCell& cell);
    void deleteConfirmed(TableViewCell& cell);
    std::optional<IndexPath> swipeStartRow();
    void handleSwipe();

    TableViewStyle m_style;
    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_tableDelegate;
    TableViewVisibleCells m_cells;
    TableViewHeaderFooterPool m_headerFooterViews;
    TableViewSupplementaryViews m_supplementaryViews;
    std::shared_ptr<View> m_tableHeaderView;
    std::shared_ptr<View> m_tableFooterView;
    TableViewRowGeometry m_geometry;
    bool m_needsReload { true };
    bool m_tiling { false };

    ListSelectionTracker m_selection;
    TableViewRowSelection m_rowSelection;
    bool m_editing { false };
    TableViewBatchUpdates m_updates;

    std::shared_ptr<PanGestureRecognizer> m_swipe;
    TableViewSwipeToDelete m_swipeToDelete;
};

} // namespace tov
