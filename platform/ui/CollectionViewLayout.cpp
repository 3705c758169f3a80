/*
 * Marks a layout stale and asks its collection view for a layout pass; by default a moved bounds
 * origin alone does not count.
 */
#include "platform/ui/CollectionViewLayout.h"

#include "platform/ui/CollectionView.h"

namespace tov {

void CollectionViewLayout::invalidateLayout()
{
    m_valid = false;
    if (m_collectionView)
        m_collectionView->setNeedsLayout();
}

bool CollectionViewLayout::shouldInvalidateLayoutForBoundsChange(const Rect& oldBounds, const Rect& newBounds) const
{
    return oldBounds.size != newBounds.size;
}

} // namespace tov
