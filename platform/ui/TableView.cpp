/*
 * Keeps the cells, headers and footers of a scrolling list in step with the visible part of its
 * content. The bounds are the window on that content: tile() compares them with the row geometry,
 * asks the data source for cells that come on screen and gives back those that leave. A new data
 * source or delegate just marks the table, and the next tile() drops the old views and rebuilds
 * the geometry before it places anything. Layout passes and offset changes lead to tile(), and
 * queries run it first when their answer depends on it.
 */
#include "platform/ui/TableView.h"

#include "platform/ui/SystemColor.h"
#include "platform/ui/TableViewEditingControl.h"
#include "platform/ui/TableViewScrollTarget.h"
#include "platform/ui/TableViewSectionHeights.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace tov {

namespace {

// Grouped tables end with this margin under the last section.
constexpr double kGroupedBottomPadding = 18;

}

TableViewCellEditingStyle TableViewDelegate::tableViewEditingStyleForRowAtIndexPath(TableView&, const IndexPath&)
{
    // A delegate that does not override this gets the same style configureCell uses when there is
    // no delegate.
    return TableViewCellEditingStyle::Delete;
}

std::shared_ptr<TableView> TableView::create(const Rect& frame, TableViewStyle style)
{
    return make<TableView>(frame, style);
}

// m_rowSelection is built from m_selection.selected, so m_selection must stay declared before it
// in the class: members are initialised in declaration order, whatever the order written here.
TableView::TableView(TableViewStyle style)
    : separatorColor(SystemColor::separator())
    , m_style(style)
    , m_selection(
          *this, [this](Point point) { return indexPathForRowAtPoint(point); },
          [this](const IndexPath& path, bool highlighted) {
              // A row without a cell is skipped here; configureCell sets its highlight from
              // m_selection when it gets one.
              if (auto cell = cellForRowAtIndexPath(path))
                  cell->setHighlighted(highlighted);
          })
    , m_rowSelection(m_selection.selected, TableViewRowSelection::hostFor(*this))
    , m_swipeToDelete(TableViewSwipeToDelete::hostFor(*this))
{
    alwaysBounceVertical = true;
    if (style == TableViewStyle::Grouped)
        setBackgroundColor(SystemColor::secondarySystemBackground());
    else
        setBackgroundColor(SystemColor::systemBackground());
    // The handler finds the table through the recognizer's view and captures nothing, so the
    // recognizer held in m_swipe does not own the table in a cycle.
    m_swipe = PanGestureRecognizer::create([](GestureRecognizer& r) {
        if (auto* self = dynamic_cast<TableView*>(r.view()))
            self->handleSwipe();
    });
    addGestureRecognizer(m_swipe);
}

TableView::~TableView() = default;

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    // Nothing is asked of the new data source here; the questions wait for the next tile(), so
    // several setters in a row cost one reload.
    m_needsReload = true;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate)
{
    // The one object is kept twice, here for the table's calls and in the base class as the scroll
    // delegate. Row heights and section views come from it too, hence the reload.
    m_tableDelegate = delegate;
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate));
    m_needsReload = true;
    setNeedsLayout();
}

// Reuse.

void TableView::registerCellFactory(const std::string& reuseIdentifier, CellFactory factory)
{
    m_cells.registerFactory(reuseIdentifier, std::move(factory));
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& reuseIdentifier)
{
    return m_cells.dequeue(reuseIdentifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifierForIndexPath(const std::string& reuseIdentifier,
    const IndexPath& indexPath)
{
    auto cell = dequeueReusableCellWithIdentifier(reuseIdentifier);
    // With assertions compiled out, an unregistered identifier ends in the null return below.
    assert(cell && "register a cell factory for this reuse identifier before dequeuing with an index path");
    if (!cell)
        return nullptr;
    // The layout may not know the path yet, and then rowHeight stands in. If the result is zero or
    // less, the cell keeps its own height. The y set here is provisional: configureCell gives the
    // final frame.
    const double height = m_geometry.layout().isValid(indexPath) ? m_geometry.layout().rowHeight(indexPath) : rowHeight;
    cell->setFrame(Rect(0, cell->frame().minY(), bounds().width(), height > 0 ? height : cell->frame().height()));
    return cell;
}

void TableView::registerHeaderFooterFactory(const std::string& reuseIdentifier, HeaderFooterFactory factory)
{
    m_headerFooterViews.registerFactory(reuseIdentifier, std::move(factory));
}

std::shared_ptr<TableViewHeaderFooterView> TableView::dequeueReusableHeaderFooterViewWithIdentifier(const std::string& reuseIdentifier)
{
    return m_headerFooterViews.dequeue(reuseIdentifier);
}

void TableView::cellWentAway(TableViewCell& cell, const IndexPath& path)
{
    if (auto delegate = tableDelegate())
        delegate->tableViewDidEndDisplayingCellForRowAtIndexPath(*this, cell, path);
}

// Geometry.

void TableView::rebuildLayout()
{
    // Both strong references last until the rebuild is over, which lets the callbacks below use
    // references and a raw delegate pointer. With no data source the section count is 0, and the
    // callbacks that use ds unchecked rely on that.
    auto ds = dataSource();
    auto delegate = tableDelegate();
    TableViewRowGeometry::Source source;
    source.sections = ds ? ds->numberOfSectionsInTableView(*this) : 0;
    source.rowsInSection = [&](int64_t s) { return ds->tableViewNumberOfRowsInSection(*this, s); };
    // Fills a whole section's heights in one call; without a delegate the entries stay as they
    // were passed in.
    source.rowHeights = [this, d = delegate.get()](int64_t s, std::vector<std::optional<double>>& heights) {
        if (!d)
            return;
        std::optional<double>* out = heights.data();
        const auto rows = static_cast<int64_t>(heights.size());
        for (int64_t r = 0; r < rows; ++r)
            out[r] = d->tableViewHeightForRowAtIndexPath(*this, { s, r });
    };
    const bool grouped = m_style == TableViewStyle::Grouped;
    // The title is asked for here just to learn whether there is one; makeSupplementary fetches
    // its text when the header is tiled.
    source.headerHeight = [&](int64_t s) {
        return TableViewSectionHeights::header({ delegate ? delegate->tableViewHeightForHeaderInSection(*this, s) : std::nullopt,
            sectionHeaderHeight, grouped, ds->tableViewTitleForHeaderInSection(*this, s).has_value(), false });
    };
    source.footerHeight = [&](int64_t s) {
        return TableViewSectionHeights::footer({ delegate ? delegate->tableViewHeightForFooterInSection(*this, s) : std::nullopt,
            sectionFooterHeight, grouped, ds->tableViewTitleForFooterInSection(*this, s).has_value(), false });
    };
    source.defaultRowHeight = rowHeight;
    source.estimatedRowHeight = estimatedRowHeight;
    source.tableHeaderHeight = m_tableHeaderView ? m_tableHeaderView->frame().height() : 0;
    source.tableFooterHeight = m_tableFooterView ? m_tableFooterView->frame().height() : 0;
    // A grouped table without sections gets no bottom margin.
    source.bottomPadding = m_style == TableViewStyle::Grouped && source.sections > 0 ? kGroupedBottomPadding : 0;
    m_geometry.rebuild(source);
    updateContentSize();
}

// The content is as wide as the table itself, so the rows add no sideways scrolling. Call this
// after a geometry change, since it reads the height from there.
void TableView::updateContentSize() { setContentSize({ bounds().width(), m_geometry.layout().contentHeight() }); }

void TableView::setTableHeaderView(std::shared_ptr<View> view)
{
    // The old view leaves before the new one is stored, or it would stay in the table with nothing
    // here pointing to it. Null removes the header and gives it height 0.
    if (m_tableHeaderView)
        m_tableHeaderView->removeFromSuperview();
    m_tableHeaderView = std::move(view);
    if (m_tableHeaderView)
        addSubview(m_tableHeaderView);
    // Changes one height in the geometry without marking a reload, so the counts are not asked for
    // again. The height is read from the frame now; tile() does not read it into the geometry
    // again unless a reload is due.
    m_geometry.setTableHeaderHeight(m_tableHeaderView ? m_tableHeaderView->frame().height() : 0);
    updateContentSize();
    setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> view)
{
    if (m_tableFooterView)
        m_tableFooterView->removeFromSuperview();
    m_tableFooterView = std::move(view);
    if (m_tableFooterView)
        addSubview(m_tableFooterView);
    m_geometry.setTableFooterHeight(m_tableFooterView ? m_tableFooterView->frame().height() : 0);
    updateContentSize();
    setNeedsLayout();
}

// Tiling.

void TableView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    tile();
}

void TableView::contentOffsetDidChange()
{
    // Tiles at once instead of waiting for a layout pass, so rows are in place as soon as the
    // offset moves.
    tile();
}

void TableView::tile()
{
    // Callbacks and the size and bounds changes made below can lead back here, and the flag turns
    // such nested calls into no-ops. During a batch the data source may already have changed while
    // the geometry still describes the old rows, so tiling waits.
    if (m_tiling || m_updates.inBatch())
        return;
    m_tiling = true;
    // A data source or delegate call may drop the last outside reference to the table; this one
    // keeps it alive until m_tiling is reset.
    std::shared_ptr<View> keep = shared_from_this();
    if (m_needsReload) {
        // Cleared before the callbacks run, so that a reload requested inside one is kept for a
        // later tile().
        m_needsReload = false;
        // The old cells go before the geometry is rebuilt, so the delegate hears of them under the
        // paths they were shown at.
        m_cells.removeAll([this](TableViewCell& cell, const IndexPath& path) { cellWentAway(cell, path); });
        m_supplementaryViews.removeAll([this](const std::shared_ptr<View>& view) { m_headerFooterViews.recycle(view); });
        rebuildLayout();
    }
    auto ds = dataSource();
    const double width = bounds().width();
    if (ds)
        measureRowsOnScreen();

    // Read after measuring, which may have moved the bounds; an earlier copy would tile the wrong
    // stretch.
    const Rect band = bounds();
    TableViewVisibleCells::Tiling tiling;
    tiling.make = [&](const IndexPath& path) { return ds->tableViewCellForRowAtIndexPath(*this, path); };
    tiling.configure = [&](TableViewCell& cell, const IndexPath& path) { configureCell(cell, path, m_geometry.rectForRow(path, width)); };
    tiling.willDisplay = [this](TableViewCell& cell, const IndexPath& path) {
        if (auto delegate = tableDelegate())
            delegate->tableViewWillDisplayCellForRowAtIndexPath(*this, cell, path);
    };
    tiling.gone = [this](TableViewCell& cell, const IndexPath& path) { cellWentAway(cell, path); };
    // With rows 44 high starting at y 0, a band from 100 to 500 covers rows 2 (88 to 132) to 11
    // (484 to 528). Without a data source the list is empty, so the shown cells leave and make is
    // not needed.
    m_cells.tile(*this, ds ? m_geometry.layout().rowsInRange(band.minY(), band.maxY()) : std::vector<IndexPath> {}, tiling);
    tileHeadersAndFooters(band.minY(), band.maxY());
    if (m_tableHeaderView)
        m_tableHeaderView->setFrame(Rect(0, 0, width, m_tableHeaderView->frame().height()));
    // The footer's y comes from the layout each time, because measured rows may have changed the
    // height above it.
    if (m_tableFooterView)
        m_tableFooterView->setFrame(Rect(0, m_geometry.layout().tableFooterY(), width, m_tableFooterView->frame().height()));
    m_tiling = false;
}

// Rows with automatic heights are measured as they come on screen; a row above the
// top that changes height moves the offset with it, so nothing on screen jumps.
void TableView::measureRowsOnScreen()
{
    const double width = bounds().width();
    auto ds = dataSource();
    auto make = [&](const IndexPath& path) { return ds->tableViewCellForRowAtIndexPath(*this, path); };
    const auto measured = m_geometry.measureEstimatedRows(bounds(), [&](const IndexPath& path, double height) -> std::optional<double> {
        // The cell may have to come from the data source through make; if there is none, no height
        // is reported for the row.
        auto cell = m_cells.cellToMeasure(path, make);
        if (!cell)
            return std::nullopt;
        // Width and layout come first, because wrapped content needs the real width to give its
        // height. The result is rounded up to a whole number, so 51.3 becomes 52 and nothing is
        // cut off.
        cell->setFrame(Rect(0, 0, width, height));
        cell->layoutIfNeeded();
        return std::ceil(cell->sizeThatFits({ width, 0 }).height);
    });
    if (!measured.changed)
        return;
    // If a row above the top was estimated at 44 and measures 60, the shift is 16 and an offset of
    // 200 becomes 216. The tile() this may cause returns at once, since m_tiling is set.
    if (measured.shift != 0)
        setBounds(bounds().offsetBy(0, measured.shift));
    updateContentSize();
}

// Sets the cell's state from the table's own records, because a reused cell may still carry the
// look of the row it showed before.
void TableView::configureCell(TableViewCell& cell, const IndexPath& path, const Rect& frame)
{
    cell.m_table = std::static_pointer_cast<TableView>(shared_from_this());
    cell.setFrame(frame);
    cell.setEditing(m_editing);
    if (m_editing) {
        auto ds = dataSource();
        auto delegate = tableDelegate();
        const bool canEdit = ds && ds->tableViewCanEditRowAtIndexPath(*this, path);
        std::optional<TableViewCellAccessoryGlyph> glyph;
        if (canEdit) {
            const auto style = delegate ? delegate->tableViewEditingStyleForRowAtIndexPath(*this, path) : TableViewCellEditingStyle::Delete;
            const bool indent = !delegate || delegate->tableViewShouldIndentWhileEditingRowAtIndexPath(*this, path);
            glyph = TableViewEditingControl::glyph(canEdit, style, indent, allowsMultipleSelectionDuringEditing);
        }
        // A row that cannot be edited has no glyph, and the null clears a control left from an
        // earlier row.
        cell.setEditingControl(glyph ? TableViewCellAccessoryView::create(*glyph) : nullptr);
    }
    cell.setSelected(m_selection.selected.count(path) > 0);
    cell.setHighlighted(m_selection.highlighted() == path);
    // Grouped tables draw no separator under a section's last row: with 3 rows that is row 2, as 2
    // + 1 equals 3. Plain tables keep it.
    const bool last = path.row + 1 == m_geometry.layout().numberOfRows(path.section);
    const bool shown = separatorStyle != TableViewCellSeparatorStyle::None && !(m_style == TableViewStyle::Grouped && last);
    cell.setSeparator(shown, separatorColor, separatorInset.left, separatorInset.right);
}

// The delegate's view wins over the data source's title; with neither, the result is null and the
// section has no such view.
std::shared_ptr<View> TableView::makeSupplementary(int64_t section, bool footer)
{
    auto delegate = tableDelegate();
    if (delegate) {
        auto view = footer ? delegate->tableViewViewForFooterInSection(*this, section)
                           : delegate->tableViewViewForHeaderInSection(*this, section);
        if (view)
            return view;
    }
    auto ds = dataSource();
    auto title = ds ? (footer ? ds->tableViewTitleForFooterInSection(*this, section) : ds->tableViewTitleForHeaderInSection(*this, section))
                    : std::nullopt;
    if (!title)
        return nullptr;
    return m_headerFooterViews.titleView(*title, m_style == TableViewStyle::Grouped, footer);
}

void TableView::tileHeadersAndFooters(double minY, double maxY)
{
    m_supplementaryViews.tile(
        *this, m_geometry.layout(), minY, maxY, bounds().width(), [this](int64_t section, bool footer) { return makeSupplementary(section, footer); },
        [this](const std::shared_ptr<View>& view) { m_headerFooterViews.recycle(view); });
}

// Rows and cells.

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath)
{
    // Brings the shown cells up to date first. Called from inside a tiling callback, this does
    // nothing, and the lookup sees just the cells held at that moment.
    tile();
    return m_cells.cell(indexPath);
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell)
{
    // Looks the cell up without tiling, so the answer is the row it stands for now, even if a
    // reload is waiting.
    return m_cells.path(cell);
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point)
{
    // Geometry is enough here, so tiling is needed just when a reload has left it out of date.
    if (m_needsReload)
        tile();
    // The right edge is outside: in a table 320 wide, x 320 hits no row.
    if (point.x < 0 || point.x >= bounds().width())
        return std::nullopt;
    return m_geometry.layout().rowAt(point.y);
}

std::vector<IndexPath> TableView::indexPathsForRowsInRect(const Rect& rect)
{
    if (m_needsReload)
        tile();
    // Only the vertical extent counts, and rows off screen are included, as no cells are involved.
    return m_geometry.layout().rowsInRange(rect.minY(), rect.maxY());
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells()
{
    tile();
    // The returned pointers keep the cells alive, but a cell may be showing another row after the
    // next scroll.
    std::vector<std::shared_ptr<TableViewCell>> out;
    for (const auto& [path, cell] : m_cells.shown())
        out.push_back(cell);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows()
{
    tile();
    std::vector<IndexPath> out;
    for (const auto& [path, cell] : m_cells.shown())
        out.push_back(path);
    return out;
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath)
{
    if (m_needsReload)
        tile();
    return m_geometry.rectForRow(indexPath, bounds().width());
}

Rect TableView::rectForSection(int64_t section)
{
    if (m_needsReload)
        tile();
    return m_geometry.rectForSection(section, bounds().width());
}

Rect TableView::rectForHeaderInSection(int64_t section)
{
    if (m_needsReload)
        tile();
    return m_geometry.rectForHeader(section, bounds().width());
}

Rect TableView::rectForFooterInSection(int64_t section)
{
    if (m_needsReload)
        tile();
    return m_geometry.rectForFooter(section, bounds().width());
}

std::shared_ptr<View> TableView::headerViewForSection(int64_t section)
{
    // Needs the view itself and not just its place, so this tiles even when no reload is due.
    tile();
    return m_supplementaryViews.header(section);
}

std::shared_ptr<View> TableView::footerViewForSection(int64_t section)
{
    tile();
    return m_supplementaryViews.footer(section);
}

void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated)
{
    if (m_needsReload)
        tile();
    const Rect row = rectForRowAtIndexPath(indexPath);
    // A path the layout does not know gives a null rect, and the table stays where it is.
    if (row.isNull())
        return;
    const auto y = TableViewScrollTarget::offsetY(
        row, position, { bounds().height(), adjustedContentInset(), minimumContentOffset().y, maximumContentOffset().y });
    // No offset means the position asks for no particular place, so the scroll view just brings
    // the row into view.
    if (!y) {
        scrollRectToVisible(row, animated);
        return;
    }
    // Keeps the horizontal offset and moves vertically alone.
    setContentOffset({ contentOffset().x, *y }, animated);
}

} // namespace tov
