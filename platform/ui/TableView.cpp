#include "platform/ui/TableView.h"

#include "platform/ui/SystemColor.h"
#include "platform/ui/TableViewEditingControl.h"
#include "platform/ui/TableViewScrollTarget.h"
#include "platform/ui/TableViewSectionHeights.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <glib.h>

namespace tov {

namespace {

// Grouped tables end with this margin under the last section.
constexpr double kGroupedBottomPadding = 18;

std::string uppercased(const std::string& text)
{
    gchar* upper = g_utf8_strup(text.c_str(), static_cast<gssize>(text.size()));
    std::string out = upper ? upper : text;
    g_free(upper);
    return out;
}

}

TableViewCellEditingStyle TableViewDelegate::tableViewEditingStyleForRowAtIndexPath(TableView&, const IndexPath&)
{
    return TableViewCellEditingStyle::Delete;
}

std::shared_ptr<TableView> TableView::create(const Rect& frame, TableViewStyle style)
{
    return make<TableView>(frame, style);
}

TableView::TableView(TableViewStyle style)
    : separatorColor(SystemColor::separator())
    , m_style(style)
    , m_selection(
          *this, [this](Point point) { return indexPathForRowAtPoint(point); },
          [this](const IndexPath& path, bool highlighted) {
              if (auto cell = cellForRowAtIndexPath(path))
                  cell->setHighlighted(highlighted);
          })
{
    alwaysBounceVertical = true;
    if (style == TableViewStyle::Grouped)
        setBackgroundColor(SystemColor::secondarySystemBackground());
    else
        setBackgroundColor(SystemColor::systemBackground());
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
    m_needsReload = true;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate)
{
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
    if (auto cell = m_cells.takeQueued(reuseIdentifier))
        return cell;
    auto cell = m_cells.make(reuseIdentifier);
    if (cell && cell->m_reuseIdentifier.empty())
        cell->m_reuseIdentifier = reuseIdentifier;
    return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifierForIndexPath(const std::string& reuseIdentifier,
    const IndexPath& indexPath)
{
    auto cell = dequeueReusableCellWithIdentifier(reuseIdentifier);
    assert(cell && "register a cell factory for this reuse identifier before dequeuing with an index path");
    if (!cell)
        return nullptr;
    const double height = m_layout.isValid(indexPath) ? m_layout.rowHeight(indexPath) : rowHeight;
    cell->setFrame(Rect(0, cell->frame().minY(), bounds().width(), height > 0 ? height : cell->frame().height()));
    return cell;
}

void TableView::registerHeaderFooterFactory(const std::string& reuseIdentifier, HeaderFooterFactory factory)
{
    m_headerFooterViews.registerFactory(reuseIdentifier, std::move(factory));
}

std::shared_ptr<TableViewHeaderFooterView> TableView::dequeueReusableHeaderFooterViewWithIdentifier(const std::string& reuseIdentifier)
{
    if (auto view = m_headerFooterViews.takeQueued(reuseIdentifier))
        return view;
    if (m_headerFooterViews.hasFactory(reuseIdentifier))
        return m_headerFooterViews.make(reuseIdentifier);
    if (reuseIdentifier.empty())
        return TableViewHeaderFooterView::create();
    return nullptr;
}

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell)
{
    cell->removeFromSuperview();
    cell->setHighlighted(false);
    if (!cell->reuseIdentifier().empty())
        m_cells.enqueue(cell->reuseIdentifier(), cell);
}

void TableView::recycleSupplementary(const std::shared_ptr<View>& view)
{
    // Only the table's own title views are queued; the delegate's views are its own.
    if (auto header = std::dynamic_pointer_cast<TableViewHeaderFooterView>(view); header && header->reuseIdentifier().empty())
        m_headerFooterViews.enqueue("", header);
}

void TableView::recycleAllCells()
{
    auto delegate = tableDelegate();
    const auto shown = std::move(m_visibleCells);
    m_visibleCells.clear();
    for (const auto& [path, cell] : shown) {
        enqueue(cell);
        if (delegate)
            delegate->tableViewDidEndDisplayingCellForRowAtIndexPath(*this, *cell, path);
    }
    m_supplementaryViews.removeAll([this](const std::shared_ptr<View>& view) { recycleSupplementary(view); });
}

// Geometry.

double TableView::headerHeightFor(int64_t section, bool hasTitle, bool hasView)
{
    auto d = tableDelegate();
    return TableViewSectionHeights::header(
        { d ? d->tableViewHeightForHeaderInSection(*this, section) : std::nullopt, sectionHeaderHeight, m_style == TableViewStyle::Grouped, hasTitle, hasView });
}

double TableView::footerHeightFor(int64_t section, bool hasTitle, bool hasView)
{
    auto d = tableDelegate();
    return TableViewSectionHeights::footer(
        { d ? d->tableViewHeightForFooterInSection(*this, section) : std::nullopt, sectionFooterHeight, m_style == TableViewStyle::Grouped, hasTitle, hasView });
}

void TableView::rebuildLayout()
{
    auto ds = dataSource();
    auto delegate = tableDelegate();
    std::vector<TableViewLayout::Section> sections;
    const int64_t count = ds ? std::max<int64_t>(0, ds->numberOfSectionsInTableView(*this)) : 0;
    sections.resize(static_cast<size_t>(count));
    for (int64_t s = 0; s < count; ++s) {
        auto& section = sections[static_cast<size_t>(s)];
        const int64_t rows = std::max<int64_t>(0, ds->tableViewNumberOfRowsInSection(*this, s));
        section.rowHeights.resize(static_cast<size_t>(rows));
        section.estimated.resize(static_cast<size_t>(rows));
        for (int64_t r = 0; r < rows; ++r) {
            const auto height = TableViewSectionHeights::row(
                delegate ? delegate->tableViewHeightForRowAtIndexPath(*this, { s, r }) : std::nullopt, rowHeight, estimatedRowHeight);
            section.rowHeights[static_cast<size_t>(r)] = height.height;
            section.estimated[static_cast<size_t>(r)] = height.estimated;
        }
        const bool headerTitle = ds->tableViewTitleForHeaderInSection(*this, s).has_value();
        const bool footerTitle = ds->tableViewTitleForFooterInSection(*this, s).has_value();
        section.headerHeight = headerHeightFor(s, headerTitle, false);
        section.footerHeight = footerHeightFor(s, footerTitle, false);
    }
    m_layout.setSections(std::move(sections));
    m_layout.setTableHeaderHeight(m_tableHeaderView ? m_tableHeaderView->frame().height() : 0);
    m_layout.setTableFooterHeight(m_tableFooterView ? m_tableFooterView->frame().height() : 0);
    m_layout.setBottomPadding(m_style == TableViewStyle::Grouped && count > 0 ? kGroupedBottomPadding : 0);
    setContentSize({ bounds().width(), m_layout.contentHeight() });
}

void TableView::setTableHeaderView(std::shared_ptr<View> view)
{
    if (m_tableHeaderView)
        m_tableHeaderView->removeFromSuperview();
    m_tableHeaderView = std::move(view);
    if (m_tableHeaderView)
        addSubview(m_tableHeaderView);
    m_layout.setTableHeaderHeight(m_tableHeaderView ? m_tableHeaderView->frame().height() : 0);
    setContentSize({ bounds().width(), m_layout.contentHeight() });
    setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> view)
{
    if (m_tableFooterView)
        m_tableFooterView->removeFromSuperview();
    m_tableFooterView = std::move(view);
    if (m_tableFooterView)
        addSubview(m_tableFooterView);
    m_layout.setTableFooterHeight(m_tableFooterView ? m_tableFooterView->frame().height() : 0);
    setContentSize({ bounds().width(), m_layout.contentHeight() });
    setNeedsLayout();
}

Rect TableView::visibleBand() const
{
    return bounds();
}

// Tiling.

void TableView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    tile();
}

void TableView::contentOffsetDidChange()
{
    tile();
}

void TableView::tile()
{
    if (m_tiling || m_updates.inBatch())
        return;
    m_tiling = true;
    std::shared_ptr<View> keep = shared_from_this();
    if (m_needsReload) {
        m_needsReload = false;
        recycleAllCells();
        rebuildLayout();
    }
    auto ds = dataSource();
    auto delegate = tableDelegate();
    const double width = bounds().width();

    // Rows with automatic heights are measured as they come on screen; a row above
    // the top that changes height moves the offset with it, so nothing on screen jumps.
    std::map<IndexPath, std::shared_ptr<TableViewCell>> fresh;
    for (int pass = 0; pass < 8 && ds; ++pass) {
        const Rect band = visibleBand();
        bool changed = false;
        for (const IndexPath& path : m_layout.rowsInRange(band.minY(), band.maxY())) {
            if (!m_layout.isEstimated(path))
                continue;
            std::shared_ptr<TableViewCell> cell;
            if (auto it = m_visibleCells.find(path); it != m_visibleCells.end())
                cell = it->second;
            else if (auto f = fresh.find(path); f != fresh.end())
                cell = f->second;
            else
                cell = fresh[path] = ds->tableViewCellForRowAtIndexPath(*this, path);
            if (!cell)
                continue;
            cell->setFrame(Rect(0, 0, width, m_layout.rowHeight(path)));
            cell->layoutIfNeeded();
            const double measured = std::ceil(cell->sizeThatFits({ width, 0 }).height);
            const double before = m_layout.rowHeight(path);
            const bool above = m_layout.rowY(path) < band.minY();
            m_layout.setRowHeight(path, measured, false);
            if (measured != before) {
                changed = true;
                if (above) {
                    Rect b = bounds();
                    b.origin.y += measured - before;
                    setBounds(b);
                }
            }
        }
        if (!changed)
            break;
        setContentSize({ width, m_layout.contentHeight() });
    }

    const Rect band = visibleBand();
    const std::vector<IndexPath> rows = ds ? m_layout.rowsInRange(band.minY(), band.maxY()) : std::vector<IndexPath> {};
    const std::set<IndexPath> wanted(rows.begin(), rows.end());
    for (auto it = m_visibleCells.begin(); it != m_visibleCells.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        auto cell = it->second;
        const IndexPath path = it->first;
        it = m_visibleCells.erase(it);
        enqueue(cell);
        if (delegate)
            delegate->tableViewDidEndDisplayingCellForRowAtIndexPath(*this, *cell, path);
    }
    for (const IndexPath& path : rows) {
        const Rect frame(0, m_layout.rowY(path), width, m_layout.rowHeight(path));
        if (auto it = m_visibleCells.find(path); it != m_visibleCells.end()) {
            configureCell(*it->second, path, frame);
            continue;
        }
        std::shared_ptr<TableViewCell> cell;
        if (auto f = fresh.find(path); f != fresh.end())
            cell = f->second;
        else
            cell = ds->tableViewCellForRowAtIndexPath(*this, path);
        if (!cell)
            continue;
        m_visibleCells[path] = cell;
        configureCell(*cell, path, frame);
        if (cell->superview().get() != this)
            insertSubview(cell, 0);
        if (delegate)
            delegate->tableViewWillDisplayCellForRowAtIndexPath(*this, *cell, path);
    }
    // Cells stay first among the subviews (under headers), in row order.
    size_t index = 0;
    for (const auto& [path, cell] : m_visibleCells) {
        if (cell->superview().get() != this)
            continue;
        if (index >= subviews().size() || subviews()[index] != cell)
            insertSubview(cell, index);
        ++index;
    }
    // Cells measured but not shown after all go back to their queue.
    for (auto& [path, cell] : fresh) {
        if (!m_visibleCells.count(path) || m_visibleCells[path] != cell)
            enqueue(cell);
    }
    tileHeadersAndFooters(band.minY(), band.maxY());
    if (m_tableHeaderView)
        m_tableHeaderView->setFrame(Rect(0, 0, width, m_tableHeaderView->frame().height()));
    if (m_tableFooterView)
        m_tableFooterView->setFrame(Rect(0, m_layout.tableFooterY(), width, m_tableFooterView->frame().height()));
    m_tiling = false;
}

bool TableView::selectionCirclesShown() const
{
    return m_editing && allowsMultipleSelectionDuringEditing;
}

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
            glyph = TableViewEditingControl::glyph(canEdit, style, indent, selectionCirclesShown());
        }
        cell.setEditingControl(glyph ? TableViewCellAccessoryView::create(*glyph) : nullptr);
    }
    cell.setSelected(m_selection.selected.count(path) > 0);
    cell.setHighlighted(m_selection.highlighted() == path);
    const bool last = path.row + 1 == m_layout.numberOfRows(path.section);
    const bool shown = separatorStyle != TableViewCellSeparatorStyle::None && !(m_style == TableViewStyle::Grouped && last);
    cell.setSeparator(shown, separatorColor, separatorInset.left, separatorInset.right);
}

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
    auto view = dequeueReusableHeaderFooterViewWithIdentifier("");
    const bool grouped = m_style == TableViewStyle::Grouped;
    view->configure(grouped, footer);
    view->textLabel()->setText(grouped && !footer ? uppercased(*title) : *title);
    return view;
}

void TableView::tileHeadersAndFooters(double minY, double maxY)
{
    m_supplementaryViews.tile(
        *this, m_layout, minY, maxY, bounds().width(), [this](int64_t section, bool footer) { return makeSupplementary(section, footer); },
        [this](const std::shared_ptr<View>& view) { recycleSupplementary(view); });
}

// Rows and cells.

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath)
{
    tile();
    auto it = m_visibleCells.find(indexPath);
    return it == m_visibleCells.end() ? nullptr : it->second;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell)
{
    for (const auto& [path, shown] : m_visibleCells)
        if (shown.get() == &cell)
            return path;
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point)
{
    if (m_needsReload)
        tile();
    if (point.x < 0 || point.x >= bounds().width())
        return std::nullopt;
    return m_layout.rowAt(point.y);
}

std::vector<IndexPath> TableView::indexPathsForRowsInRect(const Rect& rect)
{
    if (m_needsReload)
        tile();
    return m_layout.rowsInRange(rect.minY(), rect.maxY());
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells()
{
    tile();
    std::vector<std::shared_ptr<TableViewCell>> out;
    for (const auto& [path, cell] : m_visibleCells)
        out.push_back(cell);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows()
{
    tile();
    std::vector<IndexPath> out;
    for (const auto& [path, cell] : m_visibleCells)
        out.push_back(path);
    return out;
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath)
{
    if (m_needsReload)
        tile();
    if (!m_layout.isValid(indexPath))
        return Rect::null();
    return Rect(0, m_layout.rowY(indexPath), bounds().width(), m_layout.rowHeight(indexPath));
}

Rect TableView::rectForSection(int64_t section)
{
    if (m_needsReload)
        tile();
    return Rect(0, m_layout.sectionY(section), bounds().width(), m_layout.sectionHeight(section));
}

Rect TableView::rectForHeaderInSection(int64_t section)
{
    if (m_needsReload)
        tile();
    return Rect(0, m_layout.sectionY(section), bounds().width(), m_layout.headerHeight(section));
}

Rect TableView::rectForFooterInSection(int64_t section)
{
    if (m_needsReload)
        tile();
    return Rect(0, m_layout.footerY(section), bounds().width(), m_layout.footerHeight(section));
}

std::shared_ptr<View> TableView::headerViewForSection(int64_t section)
{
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
    if (!m_layout.isValid(indexPath))
        return;
    const Rect row = rectForRowAtIndexPath(indexPath);
    const auto y = TableViewScrollTarget::offsetY(
        row, position, { bounds().height(), adjustedContentInset(), minimumContentOffset().y, maximumContentOffset().y });
    if (!y) {
        scrollRectToVisible(row, animated);
        return;
    }
    setContentOffset({ contentOffset().x, *y }, animated);
}

} // namespace tov
