#pragma once

// A scroll view of items placed by a layout (a flow layout by default). It asks its
// data source for the items on screen only and keeps a reuse queue per identifier,
// so any number of items lives on the visible cells plus a few. It tells the
// delegate when cells come and go, selects items by touch (one or several), scrolls
// an item into view, and applies batch updates (inserting, deleting and reloading
// items and sections) with an animation and a completion.
// Main thread only. Data source and delegate are held weakly (see their headers);
// the layout, the cells and the queues are held by the collection view.

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/ListSelectionTracker.h"
#include "platform/ui/ListUpdate.h"
#include "platform/ui/ListUpdateAnimator.h"
#include "platform/ui/ReusePool.h"
#include "platform/ui/ScrollView.h"

#include <functional>
#include <map>
#include <set>

namespace tov {

// Where scrollToItemAtIndexPath puts the item; one vertical and one horizontal
// position may be combined.
enum CollectionViewScrollPosition : uint32_t {
    CollectionViewScrollPositionNone = 0,
    CollectionViewScrollPositionTop = 1 << 0,
    CollectionViewScrollPositionCenteredVertically = 1 << 1,
    CollectionViewScrollPositionBottom = 1 << 2,
    CollectionViewScrollPositionLeft = 1 << 3,
    CollectionViewScrollPositionCenteredHorizontally = 1 << 4,
    CollectionViewScrollPositionRight = 1 << 5,
};

class CollectionView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>(const std::string& reuseIdentifier)>;
    using SupplementaryFactory = std::function<std::shared_ptr<CollectionReusableView>(const std::string& reuseIdentifier)>;

    static std::shared_ptr<CollectionView> create(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout);
    ~CollectionView() override;
    std::string className() const override { return "CollectionView"; }

    void setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource);
    std::shared_ptr<CollectionViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDelegate(std::weak_ptr<CollectionViewDelegate> delegate);
    std::shared_ptr<CollectionViewDelegate> collectionDelegate() const { return m_collectionDelegate.lock(); }

    const std::shared_ptr<CollectionViewLayout>& collectionViewLayout() const { return m_layout; }
    void setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout);

    void registerCellFactory(const std::string& reuseIdentifier, CellFactory factory);
    template <typename T>
    void registerCellClass(const std::string& reuseIdentifier)
    {
        registerCellFactory(reuseIdentifier, [](const std::string& id) { return T::create(id); });
    }
    // A queued cell (prepared for reuse) or a new one; the identifier must be registered.
    std::shared_ptr<CollectionViewCell> dequeueReusableCellWithReuseIdentifierForIndexPath(const std::string& reuseIdentifier,
        const IndexPath& indexPath);
    void registerSupplementaryFactory(const std::string& kind, const std::string& reuseIdentifier, SupplementaryFactory factory);
    std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryViewOfKindWithReuseIdentifierForIndexPath(
        const std::string& kind, const std::string& reuseIdentifier, const IndexPath& indexPath);

    void reloadData();
    void reloadItemsAtIndexPaths(const std::vector<IndexPath>& paths);
    void reloadSections(const std::set<int64_t>& sections);
    void insertItemsAtIndexPaths(const std::vector<IndexPath>& paths);
    void deleteItemsAtIndexPaths(const std::vector<IndexPath>& paths);
    void insertSections(const std::set<int64_t>& sections);
    void deleteSections(const std::set<int64_t>& sections);
    // The changes made in the block animate together; the completion runs once
    // they have (finished is true), on a later turn of the main loop.
    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion = {});

    int64_t numberOfSections();
    int64_t numberOfItemsInSection(int64_t section);
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell& cell);
    std::optional<IndexPath> indexPathForItemAtPoint(Point point);
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleItems();
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath& indexPath);
    void scrollToItemAtIndexPath(const IndexPath& indexPath, uint32_t scrollPosition, bool animated);

    bool allowsSelection { true };
    bool allowsMultipleSelection { false };
    void selectItemAtIndexPath(const std::optional<IndexPath>& indexPath, bool animated, uint32_t scrollPosition);
    void deselectItemAtIndexPath(const IndexPath& indexPath, bool animated);
    std::vector<IndexPath> indexPathsForSelectedItems() const { return { m_selection.selected.begin(), m_selection.selected.end() }; }

    // How many cells this collection has made through its factories.
    size_t cellsCreatedCount() const { return m_cells.createdCount(); }

    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
    friend class View;
    explicit CollectionView(std::shared_ptr<CollectionViewLayout> layout);
    void contentOffsetDidChange() override;
    void boundsSizeDidChange(Size oldSize) override;

private:
    void prepareIfNeeded();
    void tile();
    void enqueueCell(const std::shared_ptr<CollectionViewCell>& cell);
    void applyUpdates(ListUpdate update, std::function<void(bool)> completion);
    void toggleSelection(const IndexPath& path);

    std::shared_ptr<CollectionViewLayout> m_layout;
    std::weak_ptr<CollectionViewDataSource> m_dataSource;
    std::weak_ptr<CollectionViewDelegate> m_collectionDelegate;
    ReusePool<CollectionViewCell> m_cells;
    // Keyed by kind and reuse identifier, joined by a line break.
    ReusePool<CollectionReusableView> m_supplementaryViews;
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> m_visibleCells;
    std::map<std::pair<std::string, int64_t>, std::shared_ptr<CollectionReusableView>> m_visibleSupplementary;
    // Counts read from the data source at the last reload or update.
    std::vector<int64_t> m_counts;
    bool m_needsReload { true };
    bool m_tiling { false };
    ListUpdateAnimator<CollectionViewCell> m_updates;
    ListSelectionTracker m_selection;
};

} // namespace tov
