/*
 * Builds a pan recogniser around one action and lets it cancel each touch except those whose view
 * is the recogniser's own view.
 */
#include "platform/ui/ScrollViewPanGestureRecognizer.h"

#include "platform/ui/View.h"

namespace tov {

std::shared_ptr<ScrollViewPanGestureRecognizer> ScrollViewPanGestureRecognizer::create(Action action)
{
    std::shared_ptr<ScrollViewPanGestureRecognizer> r(new ScrollViewPanGestureRecognizer());
    r->addAction(std::move(action));
    return r;
}

bool ScrollViewPanGestureRecognizer::shouldCancelTouchInView(const Touch& touch) const
{
    return touch.view().get() != view();
}

} // namespace tov
