#pragma once

// The base of collection view layouts: it computes, in prepareLayout, where every
// item and supplementary view goes, and answers the content size and the elements
// in a rectangle. The collection view calls prepareLayout when the layout was
// invalidated (reload, updates, a change of size) and before asking anything else.
// Main thread only. The collection view holds its layout; the layout points back
// weakly.

#include "platform/ui/CollectionViewLayoutAttributes.h"

#include <memory>
#include <optional>
#include <vector>

namespace tov {

class CollectionView;

class CollectionViewLayout {
public:
    virtual ~CollectionViewLayout() = default;

    CollectionView* collectionView() const { return m_collectionView; }
    virtual void prepareLayout() { }
    virtual Size collectionViewContentSize() const = 0;
    virtual std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const Rect& rect) const = 0;
    virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath& indexPath) const = 0;
    virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKindAtIndexPath(
        const std::string&, const IndexPath&) const
    {
        return std::nullopt;
    }
    // Asks for a new prepareLayout before the next use.
    void invalidateLayout();
    bool isValid() const { return m_valid; }
    // Whether a change of the collection view's bounds makes the layout stale. The
    // default says yes when the size changed.
    virtual bool shouldInvalidateLayoutForBoundsChange(const Rect& oldBounds, const Rect& newBounds) const;

private:
    friend class CollectionView;
    CollectionView* m_collectionView { nullptr };
    bool m_valid { false };
};

} // namespace tov
