#pragma once

// A view's safe-area guide: the view's bounds less its safe-area insets, with
// anchors for constraints. Owned by its view (created on first use); main thread only.

#include "platform/graphics/Geometry.h"
#include "platform/ui/LayoutAnchor.h"

namespace tov {

class LayoutGuide {
public:
    explicit LayoutGuide(View* owner)
        : m_owner(owner)
    {
    }

    View* owningView() const { return m_owner; }
    // In the owning view's coordinates.
    Rect layoutFrame() const;

    LayoutAnchor leftAnchor() const { return anchor(LayoutAttribute::Left); }
    LayoutAnchor rightAnchor() const { return anchor(LayoutAttribute::Right); }
    LayoutAnchor leadingAnchor() const { return anchor(LayoutAttribute::Left); }
    LayoutAnchor trailingAnchor() const { return anchor(LayoutAttribute::Right); }
    LayoutAnchor topAnchor() const { return anchor(LayoutAttribute::Top); }
    LayoutAnchor bottomAnchor() const { return anchor(LayoutAttribute::Bottom); }
    LayoutAnchor centerXAnchor() const { return anchor(LayoutAttribute::CenterX); }
    LayoutAnchor centerYAnchor() const { return anchor(LayoutAttribute::CenterY); }
    LayoutAnchor widthAnchor() const { return anchor(LayoutAttribute::Width); }
    LayoutAnchor heightAnchor() const { return anchor(LayoutAttribute::Height); }

private:
    LayoutAnchor anchor(LayoutAttribute attribute) const;

    View* m_owner;
};

} // namespace tov
