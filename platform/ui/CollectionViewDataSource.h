#pragma once

// What a collection view asks its data source: the sections, the items of each, a
// cell for each item shown (dequeued from the collection's reuse queue) and the
// supplementary views (section headers and footers) its layout places.
// Called on the main thread during layout and reloads; the collection view holds its
// data source weakly. Change the collection view only outside these calls.

#include "platform/ui/IndexPath.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tov {

class CollectionView;
class CollectionViewCell;
class CollectionReusableView;

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;

    virtual int64_t numberOfSectionsInCollectionView(CollectionView&) { return 1; }
    virtual int64_t collectionViewNumberOfItemsInSection(CollectionView&, int64_t section) = 0;
    virtual std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(CollectionView&, const IndexPath& indexPath) = 0;
    virtual std::shared_ptr<CollectionReusableView> collectionViewViewForSupplementaryElementOfKindAtIndexPath(CollectionView&,
        const std::string& /*kind*/, const IndexPath&)
    {
        return nullptr;
    }
};

} // namespace tov
