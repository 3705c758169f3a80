#include "platform/ui/TableView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Event.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TableViewEditingDataSource.h"
#include "platform/ui/ViewAnimation.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <glib.h>

namespace tov {

namespace {

// Section header and footer heights when the table decides: a plain header or
// footer with a title is a 28-point bar; grouped sections keep 18 points between
// them and give a title 38.
constexpr double kPlainTitleHeight = 28;
constexpr double kGroupedGap = 18;
constexpr double kGroupedTitleHeight = 38;
// Grouped tables end with this margin under the last section.
constexpr double kGroupedBottomPadding = 18;
// How long row insertions, deletions, reloads and swipes animate.
constexpr double kUpdateDuration = 0.3;
constexpr double kSwipeDuration = 0.25;
// A swipe that opens the row further than this share of its width deletes it.
constexpr double kFullSwipeFraction = 0.6;
// A swipe released faster than this (points per second) opens or closes the row.
constexpr double kSwipeFlickVelocity = 300;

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
    m_factories[reuseIdentifier] = std::move(factory);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& reuseIdentifier)
{
    auto& queue = m_reuseQueues[reuseIdentifier];
    if (!queue.empty()) {
        auto cell = queue.back();
        queue.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto it = m_factories.find(reuseIdentifier);
    if (it == m_factories.end())
        return nullptr;
    auto cell = it->second(reuseIdentifier);
    if (cell) {
        ++m_cellsCreated;
        if (cell->m_reuseIdentifier.empty())
            cell->m_reuseIdentifier = reuseIdentifier;
    }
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
    m_headerFactories[reuseIdentifier] = std::move(factory);
}

std::shared_ptr<TableViewHeaderFooterView> TableView::dequeueReusableHeaderFooterViewWithIdentifier(const std::string& reuseIdentifier)
{
    auto& queue = m_headerQueues[reuseIdentifier];
    if (!queue.empty()) {
        auto view = queue.back();
        queue.pop_back();
        view->prepareForReuse();
        return view;
    }
    auto it = m_headerFactories.find(reuseIdentifier);
    if (it != m_headerFactories.end())
        return it->second(reuseIdentifier);
    if (reuseIdentifier.empty())
        return TableViewHeaderFooterView::create();
    return nullptr;
}

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell)
{
    cell->removeFromSuperview();
    cell->setHighlighted(false);
    if (!cell->reuseIdentifier().empty())
        m_reuseQueues[cell->reuseIdentifier()].push_back(cell);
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
    for (auto* map : { &m_visibleHeaders, &m_visibleFooters }) {
        for (const auto& [section, view] : *map) {
            view->removeFromSuperview();
            if (auto header = std::dynamic_pointer_cast<TableViewHeaderFooterView>(view); header && header->reuseIdentifier().empty())
                m_headerQueues[""].push_back(header);
        }
        map->clear();
    }
}

// Geometry.

double TableView::headerHeightFor(int64_t section, bool hasTitle, bool hasView)
{
    if (auto d = tableDelegate()) {
        if (auto h = d->tableViewHeightForHeaderInSection(*this, section); h && *h != kTableViewAutomaticDimension)
            return *h;
    }
    if (sectionHeaderHeight != kTableViewAutomaticDimension)
        return sectionHeaderHeight;
    if (m_style == TableViewStyle::Grouped)
        return hasTitle ? kGroupedTitleHeight : kGroupedGap;
    return hasTitle || hasView ? kPlainTitleHeight : 0;
}

double TableView::footerHeightFor(int64_t section, bool hasTitle, bool hasView)
{
    if (auto d = tableDelegate()) {
        if (auto h = d->tableViewHeightForFooterInSection(*this, section); h && *h != kTableViewAutomaticDimension)
            return *h;
    }
    if (sectionFooterHeight != kTableViewAutomaticDimension)
        return sectionFooterHeight;
    if (m_style == TableViewStyle::Grouped)
        return hasTitle ? kGroupedTitleHeight : (section + 1 < m_layout.numberOfSections() ? 0 : 0);
    return hasTitle || hasView ? kPlainTitleHeight : 0;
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
            std::optional<double> h = delegate ? delegate->tableViewHeightForRowAtIndexPath(*this, { s, r }) : std::nullopt;
            const double height = h.value_or(rowHeight);
            const bool automatic = height == kTableViewAutomaticDimension;
            section.rowHeights[static_cast<size_t>(r)] = automatic ? estimatedRowHeight : height;
            section.estimated[static_cast<size_t>(r)] = automatic;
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
    if (m_tiling || m_updateDepth > 0)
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
        std::shared_ptr<TableViewCellAccessoryView> control;
        if (canEdit && selectionCirclesShown()) {
            control = TableViewCellAccessoryView::create(TableViewCellAccessoryGlyph::SelectionCircle);
        } else if (canEdit) {
            const auto style = delegate ? delegate->tableViewEditingStyleForRowAtIndexPath(*this, path) : TableViewCellEditingStyle::Delete;
            const bool indent = !delegate || delegate->tableViewShouldIndentWhileEditingRowAtIndexPath(*this, path);
            if (style == TableViewCellEditingStyle::Delete && indent)
                control = TableViewCellAccessoryView::create(TableViewCellAccessoryGlyph::DeleteControl);
        }
        cell.setEditingControl(control);
    }
    cell.setSelected(m_selected.count(path) > 0);
    cell.setHighlighted(m_highlighted == path);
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
    const double width = bounds().width();
    std::set<int64_t> sections;
    for (int64_t s : m_layout.sectionsInRange(minY, maxY))
        sections.insert(s);
    auto tileOne = [&](std::map<int64_t, std::shared_ptr<View>>& shown, bool footer) {
        for (auto it = shown.begin(); it != shown.end();) {
            const int64_t s = it->first;
            const double y = footer ? m_layout.footerY(s) : m_layout.sectionY(s);
            const double h = footer ? m_layout.footerHeight(s) : m_layout.headerHeight(s);
            if (sections.count(s) && h > 0 && y < maxY && y + h > minY) {
                ++it;
                continue;
            }
            it->second->removeFromSuperview();
            if (auto header = std::dynamic_pointer_cast<TableViewHeaderFooterView>(it->second); header && header->reuseIdentifier().empty())
                m_headerQueues[""].push_back(header);
            it = shown.erase(it);
        }
        for (int64_t s : sections) {
            const double y = footer ? m_layout.footerY(s) : m_layout.sectionY(s);
            const double h = footer ? m_layout.footerHeight(s) : m_layout.headerHeight(s);
            if (h <= 0 || y >= maxY || y + h <= minY)
                continue;
            auto it = shown.find(s);
            if (it == shown.end()) {
                auto view = makeSupplementary(s, footer);
                if (!view)
                    continue;
                it = shown.emplace(s, view).first;
                addSubview(view);
            }
            it->second->setFrame(Rect(0, y, width, h));
        }
    };
    tileOne(m_visibleHeaders, false);
    tileOne(m_visibleFooters, true);
}

// Data.

void TableView::reloadData()
{
    m_needsReload = true;
    m_selected.clear();
    m_swipedRow.reset();
    m_highlighted.reset();
    tile();
    setNeedsLayout();
}

int64_t TableView::numberOfSections()
{
    if (m_needsReload)
        tile();
    return m_layout.numberOfSections();
}

int64_t TableView::numberOfRowsInSection(int64_t section)
{
    if (m_needsReload)
        tile();
    return m_layout.numberOfRows(section);
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation)
{
    ListUpdate record;
    record.reloadedRows = paths;
    record.animated = animation != TableViewRowAnimation::None;
    applyUpdates(std::move(record));
}

void TableView::reloadSections(const std::set<int64_t>& sections, TableViewRowAnimation animation)
{
    ListUpdate record;
    record.reloadedSections = sections;
    record.animated = animation != TableViewRowAnimation::None;
    applyUpdates(std::move(record));
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation)
{
    ListUpdate record;
    record.insertedRows = paths;
    record.animated = animation != TableViewRowAnimation::None;
    applyUpdates(std::move(record));
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation animation)
{
    ListUpdate record;
    record.deletedRows = paths;
    record.animated = animation != TableViewRowAnimation::None;
    applyUpdates(std::move(record));
}

void TableView::insertSections(const std::set<int64_t>& sections, TableViewRowAnimation animation)
{
    ListUpdate record;
    record.insertedSections = sections;
    record.animated = animation != TableViewRowAnimation::None;
    applyUpdates(std::move(record));
}

void TableView::deleteSections(const std::set<int64_t>& sections, TableViewRowAnimation animation)
{
    ListUpdate record;
    record.deletedSections = sections;
    record.animated = animation != TableViewRowAnimation::None;
    applyUpdates(std::move(record));
}

void TableView::beginUpdates()
{
    if (m_updateDepth++ == 0)
        m_pendingUpdates = ListUpdate {};
}

void TableView::endUpdates()
{
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    ListUpdate record = m_pendingUpdates.value_or(ListUpdate {});
    m_pendingUpdates.reset();
    auto completions = std::move(m_updateCompletions);
    m_updateCompletions.clear();
    applyUpdates(std::move(record));
    if (!completions.empty()) {
        std::weak_ptr<View> weak = weak_from_this();
        RunLoop::main().postAfter(kUpdateDuration, [completions] {
            for (const auto& c : completions)
                if (c)
                    c(true);
        });
    }
}

void TableView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion)
{
    beginUpdates();
    if (completion)
        m_updateCompletions.push_back(std::move(completion));
    if (updates)
        updates();
    endUpdates();
}

void TableView::applyUpdates(ListUpdate record)
{
    if (m_updateDepth > 0 && m_pendingUpdates) {
        m_pendingUpdates->merge(record);
        return;
    }
    std::shared_ptr<View> keep = shared_from_this();
    if (m_needsReload) {
        // Nothing is on screen yet: a plain reload says it all.
        tile();
        return;
    }
    auto delegate = tableDelegate();
    m_swipedRow.reset();

    // Where the old rows go: cells, selection and measured heights follow them.
    const TableViewLayout old = m_layout;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> moved;
    std::vector<std::pair<std::shared_ptr<TableViewCell>, IndexPath>> gone;
    std::map<TableViewCell*, Rect> oldFrames;
    for (const auto& [path, cell] : m_visibleCells) {
        oldFrames[cell.get()] = cell->frame();
        if (auto to = record.map(path))
            moved[*to] = cell;
        else
            gone.push_back({ cell, path });
    }
    std::set<IndexPath> selected;
    for (const IndexPath& path : m_selected) {
        if (auto to = record.map(path, true))
            selected.insert(*to);
    }
    m_selected = std::move(selected);

    rebuildLayout();
    for (int64_t s = 0; s < old.numberOfSections(); ++s) {
        for (int64_t r = 0; r < old.numberOfRows(s); ++r) {
            if (old.isEstimated({ s, r }))
                continue;
            if (auto to = record.map({ s, r }); to && m_layout.isEstimated(*to))
                m_layout.setRowHeight(*to, old.rowHeight({ s, r }), false);
        }
    }
    setContentSize({ bounds().width(), m_layout.contentHeight() });
    // The offset stays where it was, within the new content.
    const Point offset = contentOffset();
    const Point limited { offset.x, std::min(offset.y, maximumContentOffset().y) };
    if (limited.y != offset.y && !isDragging())
        setContentOffset({ offset.x, std::max(limited.y, minimumContentOffset().y) });

    m_visibleCells = std::move(moved);
    for (auto& [cell, path] : gone) {
        if (delegate)
            delegate->tableViewDidEndDisplayingCellForRowAtIndexPath(*this, *cell, path);
        if (!record.animated) {
            enqueue(cell);
            continue;
        }
        // Removed rows fade where they were, then go back to the queue.
        std::weak_ptr<View> weakCell = cell;
        std::weak_ptr<View> weakSelf = weak_from_this();
        ViewAnimation::animate(
            kUpdateDuration, [&] { cell->setAlpha(0); },
            [weakCell, weakSelf](bool) {
                auto c = std::static_pointer_cast<TableViewCell>(weakCell.lock());
                auto self = std::static_pointer_cast<TableView>(weakSelf.lock());
                if (!c || !self)
                    return;
                c->setAlpha(1);
                const bool shownAgain = std::any_of(self->m_visibleCells.begin(), self->m_visibleCells.end(),
                    [&](auto& e) { return e.second == c; });
                if (!shownAgain)
                    self->enqueue(c);
            });
    }
    std::set<TableViewCell*> before;
    for (auto& [path, cell] : m_visibleCells)
        before.insert(cell.get());
    tile();
    if (!record.animated)
        return;
    // Rows that moved slide from their old place; new rows fade in.
    for (auto& [path, cell] : m_visibleCells) {
        const Rect now = cell->frame();
        if (before.count(cell.get()) && oldFrames.count(cell.get())) {
            ViewAnimation::performWithoutAnimation([&] { cell->setFrame(oldFrames[cell.get()]); });
            ViewAnimation::animate(kUpdateDuration, [&] { cell->setFrame(now); });
        } else {
            ViewAnimation::performWithoutAnimation([&] { cell->setAlpha(0); });
            ViewAnimation::animate(kUpdateDuration, [&] { cell->setAlpha(1); });
        }
    }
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
    auto it = m_visibleHeaders.find(section);
    return it == m_visibleHeaders.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::footerViewForSection(int64_t section)
{
    tile();
    auto it = m_visibleFooters.find(section);
    return it == m_visibleFooters.end() ? nullptr : it->second;
}

void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated)
{
    if (m_needsReload)
        tile();
    if (!m_layout.isValid(indexPath))
        return;
    const Rect row = rectForRowAtIndexPath(indexPath);
    const EdgeInsets insets = adjustedContentInset();
    const double visibleHeight = bounds().height() - insets.top - insets.bottom;
    double y = contentOffset().y;
    switch (position) {
    case TableViewScrollPosition::Top:
        y = row.minY() - insets.top;
        break;
    case TableViewScrollPosition::Middle:
        y = row.midY() - insets.top - visibleHeight / 2;
        break;
    case TableViewScrollPosition::Bottom:
        y = row.maxY() - insets.top - visibleHeight;
        break;
    case TableViewScrollPosition::None:
        scrollRectToVisible(row, animated);
        return;
    }
    y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset({ contentOffset().x, y }, animated);
}

// Selection.

void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated, TableViewScrollPosition position)
{
    if (m_needsReload)
        tile();
    const bool multiple = m_editing ? allowsMultipleSelectionDuringEditing : allowsMultipleSelection;
    if (!indexPath || !multiple) {
        for (const IndexPath& p : std::set<IndexPath>(m_selected)) {
            if (indexPath && p == *indexPath)
                continue;
            m_selected.erase(p);
            if (auto it = m_visibleCells.find(p); it != m_visibleCells.end())
                it->second->setSelected(false, animated);
        }
    }
    if (!indexPath || !m_layout.isValid(*indexPath))
        return;
    m_selected.insert(*indexPath);
    if (auto it = m_visibleCells.find(*indexPath); it != m_visibleCells.end())
        it->second->setSelected(true, animated);
    if (position != TableViewScrollPosition::None)
        scrollToRowAtIndexPath(*indexPath, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated)
{
    m_selected.erase(indexPath);
    if (auto it = m_visibleCells.find(indexPath); it != m_visibleCells.end())
        it->second->setSelected(false, animated);
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const
{
    if (m_selected.empty())
        return std::nullopt;
    return *m_selected.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const
{
    return { m_selected.begin(), m_selected.end() };
}

void TableView::selectFromTouch(const IndexPath& path)
{
    std::shared_ptr<View> keep = shared_from_this();
    auto delegate = tableDelegate();
    const bool multiple = m_editing ? allowsMultipleSelectionDuringEditing : allowsMultipleSelection;
    if (multiple && m_selected.count(path)) {
        std::optional<IndexPath> target = delegate ? delegate->tableViewWillDeselectRowAtIndexPath(*this, path) : path;
        if (!target)
            return;
        deselectRowAtIndexPath(*target, false);
        if (delegate)
            delegate->tableViewDidDeselectRowAtIndexPath(*this, *target);
        return;
    }
    std::optional<IndexPath> target = delegate ? delegate->tableViewWillSelectRowAtIndexPath(*this, path) : path;
    if (!target || !m_layout.isValid(*target))
        return;
    if (!multiple) {
        for (const IndexPath& p : std::set<IndexPath>(m_selected)) {
            if (p == *target)
                continue;
            std::optional<IndexPath> leaving = delegate ? delegate->tableViewWillDeselectRowAtIndexPath(*this, p) : p;
            if (!leaving)
                continue;
            deselectRowAtIndexPath(*leaving, false);
            if (delegate)
                delegate->tableViewDidDeselectRowAtIndexPath(*this, *leaving);
        }
    }
    m_selected.insert(*target);
    if (auto it = m_visibleCells.find(*target); it != m_visibleCells.end())
        it->second->setSelected(true, false);
    if (delegate)
        delegate->tableViewDidSelectRowAtIndexPath(*this, *target);
}

void TableView::touchesBegan(const TouchSet& touches, const Event& event)
{
    const bool selectable = m_editing ? (allowsSelectionDuringEditing || allowsMultipleSelectionDuringEditing) : allowsSelection;
    if (m_swipedRow) {
        // A touch anywhere else closes an open row and selects nothing.
        closeSwipe(true);
        m_selectionTouch.reset();
        return;
    }
    if (touches.size() != 1 || !selectable || event.allTouches().size() > 1)
        return;
    const auto& touch = touches.front();
    auto path = indexPathForRowAtPoint(touch->locationInView(this));
    if (!path)
        return;
    auto delegate = tableDelegate();
    if (delegate && !delegate->tableViewShouldHighlightRowAtIndexPath(*this, *path))
        return;
    m_selectionTouch = touch;
    m_highlighted = path;
    if (auto cell = cellForRowAtIndexPath(*path))
        cell->setHighlighted(true);
}

void TableView::touchesMoved(const TouchSet& touches, const Event&)
{
    auto touch = m_selectionTouch.lock();
    if (!touch || !m_highlighted || std::find(touches.begin(), touches.end(), touch) == touches.end())
        return;
    if (indexPathForRowAtPoint(touch->locationInView(this)) != m_highlighted) {
        if (auto cell = cellForRowAtIndexPath(*m_highlighted))
            cell->setHighlighted(false);
        m_highlighted.reset();
        m_selectionTouch.reset();
    }
}

void TableView::touchesEnded(const TouchSet& touches, const Event&)
{
    auto touch = m_selectionTouch.lock();
    if (!touch || !m_highlighted || std::find(touches.begin(), touches.end(), touch) == touches.end())
        return;
    const IndexPath path = *m_highlighted;
    m_highlighted.reset();
    m_selectionTouch.reset();
    if (auto cell = cellForRowAtIndexPath(path))
        cell->setHighlighted(false);
    selectFromTouch(path);
}

void TableView::touchesCancelled(const TouchSet&, const Event&)
{
    if (m_highlighted)
        if (auto cell = cellForRowAtIndexPath(*m_highlighted))
            cell->setHighlighted(false);
    m_highlighted.reset();
    m_selectionTouch.reset();
}

// Edit mode and swiping.

void TableView::setEditing(bool editing, bool animated)
{
    if (editing == m_editing)
        return;
    closeSwipe(false);
    m_editing = editing;
    m_selected.clear();
    auto apply = [&] {
        for (const auto& [path, cell] : m_visibleCells) {
            configureCell(*cell, path, cell->frame());
            cell->layoutIfNeeded();
        }
    };
    if (animated)
        ViewAnimation::animate(kUpdateDuration, apply);
    else
        apply();
}

void TableView::accessoryButtonTapped(TableViewCell& cell)
{
    std::shared_ptr<View> keep = shared_from_this();
    auto path = indexPathForCell(cell);
    if (auto delegate = tableDelegate(); delegate && path)
        delegate->tableViewAccessoryButtonTappedForRowWithIndexPath(*this, *path);
}

void TableView::editingControlTapped(TableViewCell& cell)
{
    if (auto path = indexPathForCell(cell))
        openSwipe(*path, true);
}

void TableView::deleteConfirmed(TableViewCell& cell)
{
    std::shared_ptr<View> keep = shared_from_this();
    auto path = indexPathForCell(cell);
    if (!path)
        return;
    auto editing = std::dynamic_pointer_cast<TableViewEditingDataSource>(dataSource());
    m_swipedRow.reset();
    if (editing)
        editing->tableViewCommitEditingStyleForRowAtIndexPath(*this, TableViewCellEditingStyle::Delete, *path);
    if (auto delegate = tableDelegate())
        delegate->tableViewDidEndEditingRowAtIndexPath(*this, path);
}

void TableView::openSwipe(const IndexPath& path, bool animated)
{
    if (m_swipedRow && *m_swipedRow != path)
        closeSwipe(animated);
    auto cell = cellForRowAtIndexPath(path);
    if (!cell)
        return;
    if (!m_swipedRow)
        if (auto delegate = tableDelegate())
            delegate->tableViewWillBeginEditingRowAtIndexPath(*this, path);
    m_swipedRow = path;
    auto delegate = tableDelegate();
    cell->ensureDeleteButton()->setTitle(
        delegate ? delegate->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(*this, path) : "Delete", ControlStateNormal);
    if (animated)
        ViewAnimation::animate(kSwipeDuration, [&] { cell->setSwipeReveal(TableViewCell::kDeleteButtonWidth); });
    else
        cell->setSwipeReveal(TableViewCell::kDeleteButtonWidth);
}

void TableView::closeSwipe(bool animated)
{
    if (!m_swipedRow)
        return;
    const IndexPath path = *m_swipedRow;
    m_swipedRow.reset();
    if (auto it = m_visibleCells.find(path); it != m_visibleCells.end()) {
        auto cell = it->second;
        if (animated)
            ViewAnimation::animate(kSwipeDuration, [&] { cell->setSwipeReveal(0); });
        else
            cell->setSwipeReveal(0);
    }
    if (auto delegate = tableDelegate())
        delegate->tableViewDidEndEditingRowAtIndexPath(*this, path);
}

bool TableView::gestureRecognizerShouldBegin(GestureRecognizer& recognizer)
{
    if (&recognizer != m_swipe.get())
        return ScrollView::gestureRecognizerShouldBegin(recognizer);
    if (m_editing || !std::dynamic_pointer_cast<TableViewEditingDataSource>(dataSource()))
        return false;
    const Point t = m_swipe->translationInView(nullptr);
    if (std::abs(t.x) <= std::abs(t.y))
        return false;
    const Point now = m_swipe->locationInView(this);
    auto path = indexPathForRowAtPoint({ now.x - t.x, now.y - t.y });
    if (!path || (t.x > 0 && m_swipedRow != path))
        return false;
    auto ds = dataSource();
    if (!ds->tableViewCanEditRowAtIndexPath(*this, *path))
        return false;
    auto delegate = tableDelegate();
    const auto style = delegate ? delegate->tableViewEditingStyleForRowAtIndexPath(*this, *path) : TableViewCellEditingStyle::Delete;
    return style == TableViewCellEditingStyle::Delete;
}

void TableView::handleSwipe()
{
    std::shared_ptr<View> keep = shared_from_this();
    const GestureState state = m_swipe->state();
    const Point t = m_swipe->translationInView(nullptr);
    if (state == GestureState::Began) {
        const Point now = m_swipe->locationInView(this);
        auto path = indexPathForRowAtPoint({ now.x - t.x, now.y - t.y });
        if (!path)
            return;
        auto cell = cellForRowAtIndexPath(*path);
        m_swipeStartReveal = (m_swipedRow == path && cell) ? cell->swipeReveal() : 0;
        if (m_swipedRow != path) {
            closeSwipe(true);
            if (auto delegate = tableDelegate())
                delegate->tableViewWillBeginEditingRowAtIndexPath(*this, *path);
            m_swipedRow = path;
            auto delegate = tableDelegate();
            if (cell)
                cell->ensureDeleteButton()->setTitle(
                    delegate ? delegate->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(*this, *path) : "Delete",
                    ControlStateNormal);
        }
        m_swipe->setTranslation({}, nullptr);
        return;
    }
    if (!m_swipedRow)
        return;
    auto cell = cellForRowAtIndexPath(*m_swipedRow);
    if (!cell)
        return;
    const double width = bounds().width();
    if (state == GestureState::Changed) {
        cell->setSwipeReveal(std::clamp(m_swipeStartReveal - t.x, 0.0, width));
        return;
    }
    if (state != GestureState::Ended && state != GestureState::Cancelled)
        return;
    const double reveal = cell->swipeReveal();
    const double velocity = m_swipe->velocityInView(nullptr).x;
    if (state == GestureState::Ended && reveal > width * kFullSwipeFraction) {
        deleteConfirmed(*cell);
        return;
    }
    const bool open = state == GestureState::Ended
        && (velocity < -kSwipeFlickVelocity || (velocity <= kSwipeFlickVelocity && reveal > TableViewCell::kDeleteButtonWidth / 2));
    if (open)
        openSwipe(*m_swipedRow, true);
    else
        closeSwipe(true);
}

} // namespace tov
