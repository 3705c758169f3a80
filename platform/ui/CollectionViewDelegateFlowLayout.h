#pragma once

// The optional per-item and per-section answers a flow layout asks the collection
// view's delegate for; nullopt means "use the layout's own value". Called on the
// main thread while the layout is prepared; must not change the collection view.

#include "platform/graphics/Geometry.h"
#include "platform/ui/CollectionViewDelegate.h"

#include <optional>

namespace tov {

class CollectionViewLayout;

class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
public:
    virtual std::optional<Size> collectionViewLayoutSizeForItemAtIndexPath(CollectionView&, CollectionViewLayout&, const IndexPath&)
    {
        return std::nullopt;
    }
    virtual std::optional<EdgeInsets> collectionViewLayoutInsetForSectionAtIndex(CollectionView&, CollectionViewLayout&, int64_t)
    {
        return std::nullopt;
    }
    virtual std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(CollectionView&, CollectionViewLayout&, int64_t)
    {
        return std::nullopt;
    }
    virtual std::optional<double> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(CollectionView&, CollectionViewLayout&,
        int64_t)
    {
        return std::nullopt;
    }
    virtual std::optional<Size> collectionViewLayoutReferenceSizeForHeaderInSection(CollectionView&, CollectionViewLayout&, int64_t)
    {
        return std::nullopt;
    }
    virtual std::optional<Size> collectionViewLayoutReferenceSizeForFooterInSection(CollectionView&, CollectionViewLayout&, int64_t)
    {
        return std::nullopt;
    }
};

} // namespace tov
