#pragma once

// What a scroll view tells its delegate, in the platform's order: did-scroll inside
// every change of the content offset (synchronously, also for changes the delegate
// makes itself, which nest); will-begin-dragging when a drag starts; at its end
// will-end-dragging (the delegate may move the target offset), did-end-dragging
// (with whether a deceleration follows), will-begin-decelerating and, once the
// content rests, did-end-decelerating; did-end-scrolling-animation after an
// animated offset change; and the zoom calls. Every method is optional.
// Called on the main thread. The scroll view holds its delegate weakly and keeps
// itself alive for each call, so a delegate may change the scroll view (offset,
// content size, scrolling enabled, zoom) or drop it inside any call.

#include "platform/graphics/Geometry.h"

#include <memory>

namespace tov {

class ScrollView;
class View;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;

    virtual void scrollViewDidScroll(ScrollView&) { }
    virtual void scrollViewWillBeginDragging(ScrollView&) { }
    // velocity in points per second; targetContentOffset may be changed.
    virtual void scrollViewWillEndDraggingWithVelocityTargetContentOffset(ScrollView&, Point /*velocity*/, Point& /*targetContentOffset*/) { }
    virtual void scrollViewDidEndDraggingWillDecelerate(ScrollView&, bool /*willDecelerate*/) { }
    virtual void scrollViewWillBeginDecelerating(ScrollView&) { }
    virtual void scrollViewDidEndDecelerating(ScrollView&) { }
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) { }

    // The subview that zooms; none means the scroll view does not zoom.
    virtual std::shared_ptr<View> viewForZoomingInScrollView(ScrollView&) { return nullptr; }
    virtual void scrollViewWillBeginZoomingWithView(ScrollView&, View* /*view*/) { }
    virtual void scrollViewDidZoom(ScrollView&) { }
    virtual void scrollViewDidEndZoomingWithViewAtScale(ScrollView&, View* /*view*/, double /*scale*/) { }

    virtual bool scrollViewShouldScrollToTop(ScrollView&) { return true; }
    virtual void scrollViewDidScrollToTop(ScrollView&) { }
};

} // namespace tov
