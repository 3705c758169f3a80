/*
 * Keeps views for just the part of a layout that lies within the bounds, and trades them as that
 * part changes. tile() does this: it has prepareIfNeeded() read the counts and prepare the layout,
 * then compares the layout's elements with the maps of visible cells and supplementary views,
 * queues what has left and asks the data source for what is new. Scrolling, layout passes and most
 * queries go through tile(), which does nothing while it is already running or a batch is open.
 * reloadData() only sets a flag for it, while inserts, deletes and item reloads pass through
 * applyUpdates(), which first moves the visible cells to their new paths.
 */
#include "platform/ui/CollectionView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Event.h"
#include "platform/ui/ViewAnimation.h"

#include <algorithm>
#include <cassert>

namespace tov {

namespace {

// Taken from the animator, so that a completion posted after this delay waits as long as the
// cells' animation.
constexpr double kUpdateDuration = ListUpdateAnimator<CollectionViewCell>::kDuration;

// The line break keeps pairs apart that would otherwise join to the same text: "ab" with "c" and
// "a" with "bc" would both give "abc".
std::string supplementaryKey(const std::string& kind, const std::string& reuseIdentifier) { return kind + "\n" + reuseIdentifier; }

}

std::shared_ptr<CollectionView> CollectionView::create(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
{
    // The rest of the class uses m_layout without a null check, so a missing layout is replaced
    // here, before construction.
    if (!layout)
        layout = CollectionViewFlowLayout::create();
    return make<CollectionView>(frame, std::move(layout));
}

CollectionView::CollectionView(std::shared_ptr<CollectionViewLayout> layout)
    : m_layout(std::move(layout))
    , m_selection(
          *this, [this](Point point) { return indexPathForItemAtPoint(point); },
          [this](const IndexPath& path, bool highlighted) {
              // Only a cell on screen is found, so highlighting a path that has none changes
              // nothing.
              if (auto cell = cellForItemAtIndexPath(path))
                  cell->setHighlighted(highlighted);
          })
{
    // The layout points back at its view, and being marked invalid it is prepared by the first
    // tile().
    m_layout->m_collectionView = this;
    m_layout->m_valid = false;
}

CollectionView::~CollectionView()
{
    // The layout is shared and can outlive this view, so its back pointer is cleared. The
    // comparison leaves it alone if another collection view has taken the layout over since.
    if (m_layout && m_layout->m_collectionView == this)
        m_layout->m_collectionView = nullptr;
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    // Selection and counts belong to the previous data source, so both are dropped; the new one is
    // asked at the next layout or query.
    reloadData();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate)
{
    // The same delegate is stored twice: here with its full type for display and selection calls,
    // and in ScrollView for the scrolling calls.
    m_collectionDelegate = delegate;
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate));
    m_layout->invalidateLayout();
}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout)
{
    // Refusing null keeps m_layout set for the life of the view.
    if (!layout || layout == m_layout)
        return;
    // The old layout must be detached before m_layout is overwritten, since afterwards it can no
    // longer be reached from here.
    m_layout->m_collectionView = nullptr;
    m_layout = std::move(layout);
    m_layout->m_collectionView = this;
    m_layout->m_valid = false;
    setNeedsLayout();
    // Places the cells at once where possible; inside a batch or a running tile() this returns
    // without work, and the layout request above remains.
    tile();
}

// Reuse.

void CollectionView::registerCellFactory(const std::string& reuseIdentifier, CellFactory factory)
{
    m_cells.registerFactory(reuseIdentifier, std::move(factory));
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifierForIndexPath(const std::string& reuseIdentifier,
    const IndexPath& indexPath)
{
    auto cell = m_cells.takeQueued(reuseIdentifier);
    if (!cell) {
        // The assert is absent from builds with NDEBUG; there a null cell from make() is passed on
        // to the caller, and tile() skips the item.
        assert(m_cells.hasFactory(reuseIdentifier) && "register a cell factory for this reuse identifier before dequeuing");
        cell = m_cells.make(reuseIdentifier);
        if (!cell)
            return nullptr;
        // A factory may leave the identifier out. Without it enqueueCell() would let the cell go
        // instead of queueing it.
        if (cell->m_reuseIdentifier.empty())
            cell->m_reuseIdentifier = reuseIdentifier;
    }
    // Gives the cell its size before the data source fills it. An invalid layout is not asked, as
    // its frames may be out of date; tile() sets the frame again in any case.
    if (auto attributes = m_layout->isValid() ? m_layout->layoutAttributesForItemAtIndexPath(indexPath) : std::nullopt)
        cell->setFrame(attributes->frame);
    return cell;
}

void CollectionView::registerSupplementaryFactory(const std::string& kind, const std::string& reuseIdentifier, SupplementaryFactory factory)
{
    m_supplementaryViews.registerFactory(supplementaryKey(kind, reuseIdentifier), std::move(factory));
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryViewOfKindWithReuseIdentifierForIndexPath(
    const std::string& kind, const std::string& reuseIdentifier, const IndexPath&)
{
    const std::string key = supplementaryKey(kind, reuseIdentifier);
    if (auto view = m_supplementaryViews.takeQueued(key))
        return view;
    assert(m_supplementaryViews.hasFactory(key) && "register a supplementary view factory for this kind and identifier");
    auto view = m_supplementaryViews.make(key, reuseIdentifier);
    // The view carries the plain identifier, not the joined key; the key is built again from it
    // and the kind when the view is queued.
    if (view && view->m_reuseIdentifier.empty())
        view->m_reuseIdentifier = reuseIdentifier;
    return view;
}

void CollectionView::enqueueCell(const std::shared_ptr<CollectionViewCell>& cell)
{
    cell->removeFromSuperview();
    cell->setHighlighted(false);
    // A cell without an identifier has no queue to go to, so it is only removed from the view.
    if (!cell->reuseIdentifier().empty())
        m_cells.enqueue(cell->reuseIdentifier(), cell);
}

// Layout.

void CollectionView::prepareIfNeeded()
{
    if (m_needsReload) {
        // Cleared before any callback, so that a reloadData() made during this pass sets it again
        // and is carried out by a later one.
        m_needsReload = false;
        auto delegate = collectionDelegate();
        // Walks a copy, which stays intact and holds the cells even if a delegate call changes
        // m_visibleCells.
        for (const auto& [path, cell] : std::map<IndexPath, std::shared_ptr<CollectionViewCell>>(m_visibleCells)) {
            enqueueCell(cell);
            if (delegate)
                delegate->collectionViewDidEndDisplayingCellForItemAtIndexPath(*this, *cell, path);
        }
        m_visibleCells.clear();
        for (const auto& [key, view] : m_visibleSupplementary) {
            view->removeFromSuperview();
            m_supplementaryViews.enqueue(supplementaryKey(key.first, view->reuseIdentifier()), view);
        }
        m_visibleSupplementary.clear();
        auto ds = dataSource();
        m_counts.clear();
        // No data source means no sections, and a negative answer counts as zero, so the loop
        // below and the layout never see a negative count.
        const int64_t sections = ds ? std::max<int64_t>(0, ds->numberOfSectionsInCollectionView(*this)) : 0;
        for (int64_t s = 0; s < sections; ++s)
            m_counts.push_back(std::max<int64_t>(0, ds->collectionViewNumberOfItemsInSection(*this, s)));
        // The layout was prepared for the old counts. They are replaced before it is prepared
        // again, because it can ask for them through numberOfItemsInSection().
        m_layout->m_valid = false;
    }
    if (!m_layout->m_valid) {
        // Set before prepareLayout(), so that an m_valid cleared during that call stays cleared
        // and leads to another preparation.
        m_layout->m_valid = true;
        m_layout->prepareLayout();
        // If the new size moves the content offset, the tile() called from there returns at once;
        // the running one reads bounds() only after this and so uses the new offset.
        setContentSize(m_layout->collectionViewContentSize());
    }
}

int64_t CollectionView::numberOfSections()
{
    // A pending reload is carried out first, so the answer matches the data source. While tiling,
    // the counts are taken as they stand, which lets a layout ask during prepareLayout().
    if (m_needsReload && !m_tiling)
        tile();
    return static_cast<int64_t>(m_counts.size());
}

int64_t CollectionView::numberOfItemsInSection(int64_t section)
{
    if (m_needsReload && !m_tiling)
        tile();
    // A section out of range has no items: with counts of 3 and 5, section 2 gives 0.
    if (section < 0 || static_cast<size_t>(section) >= m_counts.size())
        return 0;
    return m_counts[static_cast<size_t>(section)];
}

void CollectionView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    tile();
}

void CollectionView::contentOffsetDidChange()
{
    tile();
}

void CollectionView::boundsSizeDidChange(Size oldSize)
{
    ScrollView::boundsSizeDidChange(oldSize);
    // Only marks the layout; the next tile() prepares it. The old rectangle always has a zero
    // origin, so a layout can compare sizes but not positions.
    if (m_layout->shouldInvalidateLayoutForBoundsChange(Rect({}, oldSize), bounds()))
        m_layout->m_valid = false;
}

void CollectionView::tile()
{
    // Callbacks below can lead back here, and a second pass would change the maps under the first.
    // During a batch the data source may already have changed while the visible cells still have
    // their old paths, so tiling waits for the end.
    if (m_tiling || m_updates.inBatch())
        return;
    m_tiling = true;
    // A delegate or data source call may release the last outside reference to this view; this one
    // keeps it alive to the end of the pass.
    std::shared_ptr<View> keep = shared_from_this();
    prepareIfNeeded();
    auto ds = dataSource();
    auto delegate = collectionDelegate();
    // The maps below point into this vector, so it must stay unchanged until the end. Without a
    // data source it is empty, which retires everything on screen and means ds is not null
    // wherever an element is handled.
    const auto elements = ds ? m_layout->layoutAttributesForElementsInRect(bounds()) : std::vector<CollectionViewLayoutAttributes> {};

    std::map<IndexPath, const CollectionViewLayoutAttributes*> items;
    // Keyed by kind and section without the item, so there is at most one view of a kind per
    // section. One in section 2 is later requested with the path { 2, 0 }.
    std::map<std::pair<std::string, int64_t>, const CollectionViewLayoutAttributes*> supplementary;
    for (const auto& a : elements) {
        if (a.category == CollectionElementCategory::Cell)
            items[a.indexPath] = &a;
        else
            supplementary[{ a.elementKind, a.indexPath.section }] = &a;
    }
    for (auto it = m_visibleCells.begin(); it != m_visibleCells.end();) {
        if (items.count(it->first)) {
            ++it;
            continue;
        }
        // Cell and path are copied out because erase() destroys the map entry, and both are still
        // needed for the queue and the delegate.
        auto cell = it->second;
        const IndexPath path = it->first;
        it = m_visibleCells.erase(it);
        enqueueCell(cell);
        if (delegate)
            delegate->collectionViewDidEndDisplayingCellForItemAtIndexPath(*this, *cell, path);
    }
    for (const auto& [path, attributes] : items) {
        auto it = m_visibleCells.find(path);
        std::shared_ptr<CollectionViewCell> cell;
        if (it != m_visibleCells.end()) {
            cell = it->second;
        } else {
            // Only paths without a cell reach the data source. A cell that stays on screen keeps
            // its content until its item is reloaded.
            cell = ds->collectionViewCellForItemAtIndexPath(*this, path);
            // An item without a cell is left out of the map, so the next pass asks for it again.
            if (!cell)
                continue;
            m_visibleCells[path] = cell;
            // The selection is kept by path in m_selection, not in the cells, so an item scrolled
            // away and back gets its state from there.
            cell->setSelected(m_selection.selected.count(path) > 0);
            if (cell->superview().get() != this)
                insertSubview(cell, 0);
            if (delegate)
                delegate->collectionViewWillDisplayCellForItemAtIndexPath(*this, *cell, path);
        }
        // Cells that stayed get their attributes too, since the layout may have moved them.
        cell->setFrame(attributes->frame);
        cell->setAlpha(attributes->alpha);
        cell->setHidden(attributes->hidden);
        cell->layer()->setZPosition(attributes->zIndex);
    }
    // Cells first among the subviews, in item order.
    size_t index = 0;
    // Puts the cell at position n of the map at position n of the subviews, relying on
    // insertSubview() to move a view that is already there. From header, c0, c1 the first step
    // gives c0, header, c1 and the second c0, c1, header.
    for (const auto& [path, cell] : m_visibleCells) {
        if (index >= subviews().size() || subviews()[index] != cell)
            insertSubview(cell, index);
        ++index;
    }
    for (auto it = m_visibleSupplementary.begin(); it != m_visibleSupplementary.end();) {
        if (supplementary.count(it->first)) {
            ++it;
            continue;
        }
        it->second->removeFromSuperview();
        // The key is built from the map entry, so this has to come before erase().
        m_supplementaryViews.enqueue(supplementaryKey(it->first.first, it->second->reuseIdentifier()), it->second);
        it = m_visibleSupplementary.erase(it);
    }
    for (const auto& [key, attributes] : supplementary) {
        auto it = m_visibleSupplementary.find(key);
        if (it == m_visibleSupplementary.end()) {
            auto view = ds->collectionViewViewForSupplementaryElementOfKindAtIndexPath(*this, key.first, { key.second, 0 });
            if (!view)
                continue;
            it = m_visibleSupplementary.emplace(key, view).first;
            addSubview(view);
        }
        it->second->setFrame(attributes->frame);
    }
    m_tiling = false;
}

// Data.

void CollectionView::reloadData()
{
    m_needsReload = true;
    // The paths may name other items after the reload, so neither selection nor highlight is
    // carried over.
    m_selection.selected.clear();
    m_selection.forgetHighlight();
    // Like the platform, the reload itself happens at the next layout (or query).
    setNeedsLayout();
}

// Like the other single changes below, this fills one ListUpdate. In an open batch applyUpdates()
// adds it to the batch; otherwise it takes effect before the call returns.
void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& paths)
{
    ListUpdate u;
    u.reloadedRows = paths;
    u.animated = true;
    applyUpdates(std::move(u), {});
}

void CollectionView::reloadSections(const std::set<int64_t>& sections)
{
    ListUpdate u;
    u.reloadedSections = sections;
    u.animated = true;
    applyUpdates(std::move(u), {});
}

// Outside a batch the data source must already include the new items, because applyUpdates() reads
// the counts during this call.
void CollectionView::insertItemsAtIndexPaths(const std::vector<IndexPath>& paths)
{
    ListUpdate u;
    u.insertedRows = paths;
    u.animated = true;
    applyUpdates(std::move(u), {});
}

// The visible cells still have their paths from before the change when the deletion is matched
// against them.
void CollectionView::deleteItemsAtIndexPaths(const std::vector<IndexPath>& paths)
{
    ListUpdate u;
    u.deletedRows = paths;
    u.animated = true;
    applyUpdates(std::move(u), {});
}

void CollectionView::insertSections(const std::set<int64_t>& sections)
{
    ListUpdate u;
    u.insertedSections = sections;
    u.animated = true;
    applyUpdates(std::move(u), {});
}

void CollectionView::deleteSections(const std::set<int64_t>& sections)
{
    ListUpdate u;
    u.deletedSections = sections;
    u.animated = true;
    applyUpdates(std::move(u), {});
}

void CollectionView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion)
{
    // Until endBatch() the changes made by the block are only collected, and tile() is held back.
    // The batch has to be closed before applyUpdates(), which would otherwise collect the record
    // again instead of applying it.
    m_updates.beginBatch();
    if (updates)
        updates();
    if (auto record = m_updates.endBatch())
        applyUpdates(std::move(*record), std::move(completion));
}

void CollectionView::applyUpdates(ListUpdate update, std::function<void(bool)> completion)
{
    if (m_updates.absorb(update))
        return;
    std::shared_ptr<View> keep = shared_from_this();
    // An empty batch moves nothing, so it has no animation to wait for: its completion
    // comes on the next turn of the loop (a screen that shows itself from there would
    // otherwise stay blank for the length of an animation).
    const double settle = update.isEmpty() ? 0 : kUpdateDuration;
    // Holds the callback and the delay but not the view, so the posted call does not depend on the
    // view still existing.
    auto finish = [completion = std::move(completion), settle] {
        if (completion)
            RunLoop::main().postAfter(settle, [completion] { completion(true); });
    };
    // A pending reload reads everything anew, which already covers this change. There are no paths
    // to move, but the completion is still due.
    if (m_needsReload) {
        tile();
        finish();
        return;
    }
    auto delegate = collectionDelegate();
    auto departure = m_updates.depart(m_visibleCells, update);
    for (const auto& [cell, path] : departure.gone) {
        // The delegate is told before enqueueCell() takes the cell out of the view and clears its
        // highlight.
        if (delegate)
            delegate->collectionViewDidEndDisplayingCellForItemAtIndexPath(*this, *cell, path);
        enqueueCell(cell);
    }
    // Selected paths have to follow their items, or the selection would pass to whichever item now
    // has the old path.
    m_selection.remap([&](const IndexPath& path) { return update.map(path, true); });
    // The remaining cells are now listed under their new paths. After an insert at item 1, the
    // cell that was at 1 is found at 2, and tile() asks the data source only for the new item 1.
    m_visibleCells = std::move(departure.staying);
    auto ds = dataSource();
    // prepareIfNeeded() reads the counts only for a reload, so they are read here, before tile()
    // prepares the layout with them.
    m_counts.clear();
    const int64_t sections = ds ? std::max<int64_t>(0, ds->numberOfSectionsInCollectionView(*this)) : 0;
    for (int64_t s = 0; s < sections; ++s)
        m_counts.push_back(std::max<int64_t>(0, ds->collectionViewNumberOfItemsInSection(*this, s)));
    m_layout->m_valid = false;
    tile();
    // Comes after tile(), when new cells exist and all visible cells have their final frames.
    m_updates.arrive(m_visibleCells, update.animated);
    finish();
}

// Items.

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& indexPath)
{
    // Brings the cells up to date first. An item that is off screen gives null, even if it exists.
    tile();
    auto it = m_visibleCells.find(indexPath);
    return it == m_visibleCells.end() ? nullptr : it->second;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell)
{
    // Compares addresses without tiling, so a cell that has been queued gives no path.
    for (const auto& [path, shown] : m_visibleCells)
        if (shown.get() == &cell)
            return path;
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point point)
{
    tile();
    // The layout takes a rectangle, so the point becomes a tiny one. What it returns may only lie
    // near the point, hence the exact test on the frame.
    for (const auto& a : m_layout->layoutAttributesForElementsInRect(Rect(point.x, point.y, 0.001, 0.001))) {
        if (a.category == CollectionElementCategory::Cell && a.frame.contains(point))
            return a.indexPath;
    }
    return std::nullopt;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells()
{
    tile();
    std::vector<std::shared_ptr<CollectionViewCell>> out;
    // The map is ordered by path, so the cells come out in item order, not in the order they
    // appeared.
    for (const auto& [path, cell] : m_visibleCells)
        out.push_back(cell);
    return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems()
{
    tile();
    std::vector<IndexPath> out;
    for (const auto& [path, cell] : m_visibleCells)
        out.push_back(path);
    return out;
}

std::optional<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForItemAtIndexPath(const IndexPath& indexPath)
{
    tile();
    return m_layout->layoutAttributesForItemAtIndexPath(indexPath);
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& indexPath, uint32_t position, bool animated)
{
    auto attributes = layoutAttributesForItemAtIndexPath(indexPath);
    if (!attributes)
        return;
    const Rect item = attributes->frame;
    const EdgeInsets insets = adjustedContentInset();
    const Size size = bounds().size;
    Point offset = contentOffset();
    // On each axis the first matching flag wins, and an axis without a flag keeps its offset.
    // Centring uses the area inside the insets: for a middle of 450, a height of 600 and a top
    // inset of 100 the offset is 450 - 100 - 250 = 100, so the free area runs from 200 to 700
    // around 450.
    if (position & CollectionViewScrollPositionTop)
        offset.y = item.minY() - insets.top;
    else if (position & CollectionViewScrollPositionCenteredVertically)
        offset.y = item.midY() - insets.top - (size.height - insets.top - insets.bottom) / 2;
    else if (position & CollectionViewScrollPositionBottom)
        offset.y = item.maxY() - size.height + insets.bottom;
    if (position & CollectionViewScrollPositionLeft)
        offset.x = item.minX() - insets.left;
    else if (position & CollectionViewScrollPositionCenteredHorizontally)
        offset.x = item.midX() - insets.left - (size.width - insets.left - insets.right) / 2;
    else if (position & CollectionViewScrollPositionRight)
        offset.x = item.maxX() - size.width + insets.right;
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    // Items near an end cannot reach the requested position, so the offset stops at the scroll
    // limits.
    offset = { std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y) };
    if (position == CollectionViewScrollPositionNone) {
        scrollRectToVisible(item, animated);
        return;
    }
    setContentOffset(offset, animated);
}

// Selection.

void CollectionView::selectItemAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated, uint32_t position)
{
    // Without a path everything is deselected; with one, the others go only in single selection.
    // The loop walks a copy because deselectItemAtIndexPath() erases from the set. No selection
    // call is made to the delegate here, unlike in toggleSelection().
    if (!indexPath || !allowsMultipleSelection) {
        for (const IndexPath& p : std::set<IndexPath>(m_selection.selected))
            if (!indexPath || p != *indexPath)
                deselectItemAtIndexPath(p, animated);
    }
    if (!indexPath)
        return;
    m_selection.selected.insert(*indexPath);
    // A cell off screen needs nothing now, as tile() sets its state when it appears.
    if (auto it = m_visibleCells.find(*indexPath); it != m_visibleCells.end())
        it->second->setSelected(true);
    if (position != CollectionViewScrollPositionNone)
        scrollToItemAtIndexPath(*indexPath, position, animated);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& indexPath, bool)
{
    m_selection.selected.erase(indexPath);
    if (auto it = m_visibleCells.find(indexPath); it != m_visibleCells.end())
        it->second->setSelected(false);
}

void CollectionView::toggleSelection(const IndexPath& path)
{
    std::shared_ptr<View> keep = shared_from_this();
    auto delegate = collectionDelegate();
    // Only multiple selection lets a second tap deselect. In single selection a tap on the
    // selected item goes on below, leaves it selected and reports the selection again.
    if (m_selection.selected.count(path) && allowsMultipleSelection) {
        if (delegate && !delegate->collectionViewShouldDeselectItemAtIndexPath(*this, path))
            return;
        deselectItemAtIndexPath(path, false);
        if (delegate)
            delegate->collectionViewDidDeselectItemAtIndexPath(*this, path);
        return;
    }
    // Asked before anything changes, so a refusal leaves the present selection as it is.
    if (delegate && !delegate->collectionViewShouldSelectItemAtIndexPath(*this, path))
        return;
    if (!allowsMultipleSelection) {
        // A copy, since the set shrinks in the loop. The delegate hears of the items deselected
        // before it hears of the new one.
        for (const IndexPath& p : std::set<IndexPath>(m_selection.selected)) {
            if (p == path)
                continue;
            deselectItemAtIndexPath(p, false);
            if (delegate)
                delegate->collectionViewDidDeselectItemAtIndexPath(*this, p);
        }
    }
    m_selection.selected.insert(path);
    if (auto it = m_visibleCells.find(path); it != m_visibleCells.end())
        it->second->setSelected(true);
    if (delegate)
        delegate->collectionViewDidSelectItemAtIndexPath(*this, path);
}

void CollectionView::touchesBegan(const TouchSet& touches, const Event& event)
{
    // The event's count includes fingers already down, so a second finger does not start a
    // selection either.
    if (touches.size() != 1 || !allowsSelection || event.allTouches().size() > 1)
        return;
    auto path = indexPathForItemAtPoint(touches.front()->locationInView(this));
    if (!path)
        return;
    // Refusing the highlight also prevents the selection, because the tracker never gets the touch
    // and has no path to return when it ends.
    if (auto delegate = collectionDelegate(); delegate && !delegate->collectionViewShouldHighlightItemAtIndexPath(*this, *path))
        return;
    m_selection.beginTouch(touches.front(), *path);
}

void CollectionView::touchesMoved(const TouchSet& touches, const Event&) { m_selection.touchesMoved(touches); }

void CollectionView::touchesEnded(const TouchSet& touches, const Event&)
{
    // The tracker decides whether the touch still counts as a tap; without a path from it nothing
    // is selected.
    if (auto path = m_selection.touchesEnded(touches))
        toggleSelection(*path);
}

void CollectionView::touchesCancelled(const TouchSet&, const Event&) { m_selection.touchesCancelled(); }

} // namespace tov
