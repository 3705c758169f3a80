#include "platform/ui/CollectionView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Event.h"
#include "platform/ui/ViewAnimation.h"

#include <algorithm>
#include <cassert>

namespace tov {

namespace {

// How long batch updates animate.
constexpr double kUpdateDuration = 0.3;

}

std::shared_ptr<CollectionView> CollectionView::create(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
{
    if (!layout)
        layout = CollectionViewFlowLayout::create();
    return make<CollectionView>(frame, std::move(layout));
}

CollectionView::CollectionView(std::shared_ptr<CollectionViewLayout> layout)
    : m_layout(std::move(layout))
{
    m_layout->m_collectionView = this;
    m_layout->m_valid = false;
}

CollectionView::~CollectionView()
{
    if (m_layout && m_layout->m_collectionView == this)
        m_layout->m_collectionView = nullptr;
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    reloadData();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate)
{
    m_collectionDelegate = delegate;
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate));
    m_layout->invalidateLayout();
}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout)
{
    if (!layout || layout == m_layout)
        return;
    m_layout->m_collectionView = nullptr;
    m_layout = std::move(layout);
    m_layout->m_collectionView = this;
    m_layout->m_valid = false;
    setNeedsLayout();
    tile();
}

// Reuse.

void CollectionView::registerCellFactory(const std::string& reuseIdentifier, CellFactory factory)
{
    m_factories[reuseIdentifier] = std::move(factory);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifierForIndexPath(const std::string& reuseIdentifier,
    const IndexPath& indexPath)
{
    std::shared_ptr<CollectionViewCell> cell;
    auto& queue = m_reuseQueues[reuseIdentifier];
    if (!queue.empty()) {
        cell = queue.back();
        queue.pop_back();
        cell->prepareForReuse();
    } else {
        auto it = m_factories.find(reuseIdentifier);
        assert(it != m_factories.end() && "register a cell factory for this reuse identifier before dequeuing");
        if (it == m_factories.end())
            return nullptr;
        cell = it->second(reuseIdentifier);
        if (!cell)
            return nullptr;
        ++m_cellsCreated;
        if (cell->m_reuseIdentifier.empty())
            cell->m_reuseIdentifier = reuseIdentifier;
    }
    if (auto attributes = m_layout->isValid() ? m_layout->layoutAttributesForItemAtIndexPath(indexPath) : std::nullopt)
        cell->setFrame(attributes->frame);
    return cell;
}

void CollectionView::registerSupplementaryFactory(const std::string& kind, const std::string& reuseIdentifier, SupplementaryFactory factory)
{
    m_supplementaryFactories[kind + "\n" + reuseIdentifier] = std::move(factory);
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryViewOfKindWithReuseIdentifierForIndexPath(
    const std::string& kind, const std::string& reuseIdentifier, const IndexPath&)
{
    const std::string key = kind + "\n" + reuseIdentifier;
    auto& queue = m_supplementaryQueues[key];
    if (!queue.empty()) {
        auto view = queue.back();
        queue.pop_back();
        view->prepareForReuse();
        return view;
    }
    auto it = m_supplementaryFactories.find(key);
    assert(it != m_supplementaryFactories.end() && "register a supplementary view factory for this kind and identifier");
    if (it == m_supplementaryFactories.end())
        return nullptr;
    auto view = it->second(reuseIdentifier);
    if (view && view->m_reuseIdentifier.empty())
        view->m_reuseIdentifier = reuseIdentifier;
    return view;
}

void CollectionView::enqueueCell(const std::shared_ptr<CollectionViewCell>& cell)
{
    cell->removeFromSuperview();
    cell->setHighlighted(false);
    if (!cell->reuseIdentifier().empty())
        m_reuseQueues[cell->reuseIdentifier()].push_back(cell);
}

// Layout.

void CollectionView::prepareIfNeeded()
{
    if (m_needsReload) {
        m_needsReload = false;
        auto delegate = collectionDelegate();
        for (const auto& [path, cell] : std::map<IndexPath, std::shared_ptr<CollectionViewCell>>(m_visibleCells)) {
            enqueueCell(cell);
            if (delegate)
                delegate->collectionViewDidEndDisplayingCellForItemAtIndexPath(*this, *cell, path);
        }
        m_visibleCells.clear();
        for (const auto& [key, view] : m_visibleSupplementary) {
            view->removeFromSuperview();
            m_supplementaryQueues[key.first + "\n" + view->reuseIdentifier()].push_back(view);
        }
        m_visibleSupplementary.clear();
        auto ds = dataSource();
        m_counts.clear();
        const int64_t sections = ds ? std::max<int64_t>(0, ds->numberOfSectionsInCollectionView(*this)) : 0;
        for (int64_t s = 0; s < sections; ++s)
            m_counts.push_back(std::max<int64_t>(0, ds->collectionViewNumberOfItemsInSection(*this, s)));
        m_layout->m_valid = false;
    }
    if (!m_layout->m_valid) {
        m_layout->m_valid = true;
        m_layout->prepareLayout();
        setContentSize(m_layout->collectionViewContentSize());
    }
}

int64_t CollectionView::numberOfSections()
{
    if (m_needsReload && !m_tiling)
        tile();
    return static_cast<int64_t>(m_counts.size());
}

int64_t CollectionView::numberOfItemsInSection(int64_t section)
{
    if (m_needsReload && !m_tiling)
        tile();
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
    if (m_layout->shouldInvalidateLayoutForBoundsChange(Rect({}, oldSize), bounds()))
        m_layout->m_valid = false;
}

void CollectionView::tile()
{
    if (m_tiling || m_batchDepth > 0)
        return;
    m_tiling = true;
    std::shared_ptr<View> keep = shared_from_this();
    prepareIfNeeded();
    auto ds = dataSource();
    auto delegate = collectionDelegate();
    const auto elements = ds ? m_layout->layoutAttributesForElementsInRect(bounds()) : std::vector<CollectionViewLayoutAttributes> {};

    std::map<IndexPath, const CollectionViewLayoutAttributes*> items;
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
            cell = ds->collectionViewCellForItemAtIndexPath(*this, path);
            if (!cell)
                continue;
            m_visibleCells[path] = cell;
            cell->setSelected(m_selected.count(path) > 0);
            if (cell->superview().get() != this)
                insertSubview(cell, 0);
            if (delegate)
                delegate->collectionViewWillDisplayCellForItemAtIndexPath(*this, *cell, path);
        }
        cell->setFrame(attributes->frame);
        cell->setAlpha(attributes->alpha);
        cell->setHidden(attributes->hidden);
        cell->layer()->setZPosition(attributes->zIndex);
    }
    // Cells first among the subviews, in item order.
    size_t index = 0;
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
        m_supplementaryQueues[it->first.first + "\n" + it->second->reuseIdentifier()].push_back(it->second);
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
    m_selected.clear();
    m_highlighted.reset();
    // Like the platform, the reload itself happens at the next layout (or query).
    setNeedsLayout();
}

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

void CollectionView::insertItemsAtIndexPaths(const std::vector<IndexPath>& paths)
{
    ListUpdate u;
    u.insertedRows = paths;
    u.animated = true;
    applyUpdates(std::move(u), {});
}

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
    if (m_batchDepth++ == 0)
        m_pending = ListUpdate {};
    if (updates)
        updates();
    if (--m_batchDepth > 0)
        return;
    ListUpdate u = m_pending.value_or(ListUpdate {});
    m_pending.reset();
    applyUpdates(std::move(u), std::move(completion));
}

void CollectionView::applyUpdates(ListUpdate update, std::function<void(bool)> completion)
{
    if (m_batchDepth > 0 && m_pending) {
        m_pending->merge(update);
        return;
    }
    std::shared_ptr<View> keep = shared_from_this();
    auto finish = [completion = std::move(completion)] {
        if (completion)
            RunLoop::main().postAfter(kUpdateDuration, [completion] { completion(true); });
    };
    if (m_needsReload) {
        tile();
        finish();
        return;
    }
    auto delegate = collectionDelegate();
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> moved;
    std::map<CollectionViewCell*, Rect> oldFrames;
    for (const auto& [path, cell] : m_visibleCells) {
        oldFrames[cell.get()] = cell->frame();
        if (auto to = update.map(path)) {
            moved[*to] = cell;
            continue;
        }
        if (delegate)
            delegate->collectionViewDidEndDisplayingCellForItemAtIndexPath(*this, *cell, path);
        enqueueCell(cell);
    }
    std::set<IndexPath> selected;
    for (const IndexPath& path : m_selected)
        if (auto to = update.map(path, true))
            selected.insert(*to);
    m_selected = std::move(selected);
    m_visibleCells = std::move(moved);
    auto ds = dataSource();
    m_counts.clear();
    const int64_t sections = ds ? std::max<int64_t>(0, ds->numberOfSectionsInCollectionView(*this)) : 0;
    for (int64_t s = 0; s < sections; ++s)
        m_counts.push_back(std::max<int64_t>(0, ds->collectionViewNumberOfItemsInSection(*this, s)));
    m_layout->m_valid = false;
    std::set<CollectionViewCell*> before;
    for (const auto& [path, cell] : m_visibleCells)
        before.insert(cell.get());
    tile();
    if (update.animated) {
        for (auto& [path, cell] : m_visibleCells) {
            const Rect now = cell->frame();
            if (before.count(cell.get())) {
                ViewAnimation::performWithoutAnimation([&] { cell->setFrame(oldFrames[cell.get()]); });
                ViewAnimation::animate(kUpdateDuration, [&] { cell->setFrame(now); });
            } else {
                ViewAnimation::performWithoutAnimation([&] { cell->setAlpha(0); });
                ViewAnimation::animate(kUpdateDuration, [&] { cell->setAlpha(1); });
            }
        }
    }
    finish();
}

// Items.

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& indexPath)
{
    tile();
    auto it = m_visibleCells.find(indexPath);
    return it == m_visibleCells.end() ? nullptr : it->second;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell)
{
    for (const auto& [path, shown] : m_visibleCells)
        if (shown.get() == &cell)
            return path;
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point point)
{
    tile();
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
    if (!indexPath || !allowsMultipleSelection) {
        for (const IndexPath& p : std::set<IndexPath>(m_selected))
            if (!indexPath || p != *indexPath)
                deselectItemAtIndexPath(p, animated);
    }
    if (!indexPath)
        return;
    m_selected.insert(*indexPath);
    if (auto it = m_visibleCells.find(*indexPath); it != m_visibleCells.end())
        it->second->setSelected(true);
    if (position != CollectionViewScrollPositionNone)
        scrollToItemAtIndexPath(*indexPath, position, animated);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& indexPath, bool)
{
    m_selected.erase(indexPath);
    if (auto it = m_visibleCells.find(indexPath); it != m_visibleCells.end())
        it->second->setSelected(false);
}

void CollectionView::toggleSelection(const IndexPath& path)
{
    std::shared_ptr<View> keep = shared_from_this();
    auto delegate = collectionDelegate();
    if (m_selected.count(path) && allowsMultipleSelection) {
        if (delegate && !delegate->collectionViewShouldDeselectItemAtIndexPath(*this, path))
            return;
        deselectItemAtIndexPath(path, false);
        if (delegate)
            delegate->collectionViewDidDeselectItemAtIndexPath(*this, path);
        return;
    }
    if (delegate && !delegate->collectionViewShouldSelectItemAtIndexPath(*this, path))
        return;
    if (!allowsMultipleSelection) {
        for (const IndexPath& p : std::set<IndexPath>(m_selected)) {
            if (p == path)
                continue;
            deselectItemAtIndexPath(p, false);
            if (delegate)
                delegate->collectionViewDidDeselectItemAtIndexPath(*this, p);
        }
    }
    m_selected.insert(path);
    if (auto it = m_visibleCells.find(path); it != m_visibleCells.end())
        it->second->setSelected(true);
    if (delegate)
        delegate->collectionViewDidSelectItemAtIndexPath(*this, path);
}

void CollectionView::touchesBegan(const TouchSet& touches, const Event& event)
{
    if (touches.size() != 1 || !allowsSelection || event.allTouches().size() > 1)
        return;
    auto path = indexPathForItemAtPoint(touches.front()->locationInView(this));
    if (!path)
        return;
    if (auto delegate = collectionDelegate(); delegate && !delegate->collectionViewShouldHighlightItemAtIndexPath(*this, *path))
        return;
    m_selectionTouch = touches.front();
    m_highlighted = path;
    if (auto cell = cellForItemAtIndexPath(*path))
        cell->setHighlighted(true);
}

void CollectionView::touchesMoved(const TouchSet& touches, const Event&)
{
    auto touch = m_selectionTouch.lock();
    if (!touch || !m_highlighted || std::find(touches.begin(), touches.end(), touch) == touches.end())
        return;
    if (indexPathForItemAtPoint(touch->locationInView(this)) != m_highlighted) {
        if (auto cell = cellForItemAtIndexPath(*m_highlighted))
            cell->setHighlighted(false);
        m_highlighted.reset();
        m_selectionTouch.reset();
    }
}

void CollectionView::touchesEnded(const TouchSet& touches, const Event&)
{
    auto touch = m_selectionTouch.lock();
    if (!touch || !m_highlighted || std::find(touches.begin(), touches.end(), touch) == touches.end())
        return;
    const IndexPath path = *m_highlighted;
    m_highlighted.reset();
    m_selectionTouch.reset();
    if (auto cell = cellForItemAtIndexPath(path))
        cell->setHighlighted(false);
    toggleSelection(path);
}

void CollectionView::touchesCancelled(const TouchSet&, const Event&)
{
    if (m_highlighted)
        if (auto cell = cellForItemAtIndexPath(*m_highlighted))
            cell->setHighlighted(false);
    m_highlighted.reset();
    m_selectionTouch.reset();
}

} // namespace tov
