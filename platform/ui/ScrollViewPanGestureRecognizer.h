#pragma once

// The pan of a scroll view: a pan recogniser that, when it begins, cancels the
// touches of the content (the scroll view decides which may be cancelled before it
// lets the pan begin) but keeps delivering the scroll view's own touches, so that a
// subclass that watches raw touches keeps hearing them while it scrolls.
// Main thread only; owned by its scroll view.

#include "platform/ui/PanGestureRecognizer.h"

namespace tov {

class ScrollViewPanGestureRecognizer : public PanGestureRecognizer {
public:
    static std::shared_ptr<ScrollViewPanGestureRecognizer> create(Action action);
    bool shouldCancelTouchInView(const Touch& touch) const override;
    const TouchSet& touches() const { return trackedTouches(); }

protected:
    ScrollViewPanGestureRecognizer() = default;
};

} // namespace tov
