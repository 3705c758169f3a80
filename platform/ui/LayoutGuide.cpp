/*
 * Computes the inset rectangle afresh on each call from the owner's current bounds and insets.
 */
#include "platform/ui/LayoutGuide.h"

#include "platform/ui/View.h"

namespace tov {

Rect LayoutGuide::layoutFrame() const
{
    const Rect b = m_owner->bounds();
    const EdgeInsets insets = m_owner->safeAreaInsets();
    // Insets larger than the view give 0: width 30 less 20 on each side is not -10.
    return Rect(b.minX() + insets.left, b.minY() + insets.top, std::max(0.0, b.width() - insets.left - insets.right),
        std::max(0.0, b.height() - insets.top - insets.bottom));
}

LayoutAnchor LayoutGuide::anchor(LayoutAttribute attribute) const
{
    return LayoutAnchor(m_owner->weak_from_this(), true, attribute);
}

} // namespace tov
