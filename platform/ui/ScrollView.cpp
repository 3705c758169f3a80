// Over 600 lines on purpose: dragging, deceleration, bouncing, paging and zooming are
// one state machine over the same offset, inset and zoom state, and its transitions
// read best in one place. The motion's arithmetic (ScrollMotion) and the indicators'
// drawing (ScrollIndicators) live apart: neither needs the state machine.

#include "platform/ui/ScrollView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Control.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/ScrollViewPanGestureRecognizer.h"
#include "platform/ui/ScrollViewTouchGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace tov {

namespace {

// Programmatic scrolling and zooming take this long.
constexpr double kAnimationDuration = 0.3;
// The directional lock holds an axis when the other moved less than half as much.
constexpr double kDirectionalLockRatio = 0.5;

}

std::shared_ptr<ScrollView> ScrollView::create(const Rect& frame)
{
    return make<ScrollView>(frame);
}

ScrollView::ScrollView()
{
    setClipsToBounds(true);
    multipleTouchEnabled = true;
    installRecognizers();
    m_indicators = std::make_unique<ScrollIndicators>(*layer());
}

ScrollView::~ScrollView()
{
    // The link's callback holds the view weakly, so a tick that still arrived would find nothing
    // to act on.
    if (m_link)
        m_link->invalidate();
}

void ScrollView::installRecognizers()
{
    // The actions reach the scroll view through the recogniser's view link, which
    // the view clears when it goes away.
    m_pan = ScrollViewPanGestureRecognizer::create([](GestureRecognizer& r) {
        if (auto* self = dynamic_cast<ScrollView*>(r.view()))
            self->handlePan();
    });
    m_pinch = PinchGestureRecognizer::create([](GestureRecognizer& r) {
        if (auto* self = dynamic_cast<ScrollView*>(r.view()))
            self->handlePinch();
    });
    m_touchWatcher = ScrollViewTouchGestureRecognizer::create(
        [](GestureRecognizer& r) {
            if (auto* self = dynamic_cast<ScrollView*>(r.view()))
                self->touchDown();
        },
        [](GestureRecognizer& r) {
            if (auto* self = dynamic_cast<ScrollView*>(r.view()))
                self->touchUp();
        });
    m_touchWatcher->delaysTouchesBegan = m_delaysContentTouches;
    addGestureRecognizer(m_touchWatcher);
    addGestureRecognizer(m_pan);
    addGestureRecognizer(m_pinch);
}

PanGestureRecognizer& ScrollView::panGestureRecognizer() const
{
    return *m_pan;
}

PinchGestureRecognizer& ScrollView::pinchGestureRecognizer() const
{
    return *m_pinch;
}

bool ScrollView::gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer& a, GestureRecognizer& b)
{
    // The pan, the pinch and the touch watcher may run together, so that two fingers can scroll
    // and zoom at once. Both recognisers must belong to this view: a pair with a foreign one, such
    // as a nested scroll view's pan, is refused here.
    auto mine = [&](GestureRecognizer& r) { return &r == m_pan.get() || &r == m_pinch.get() || &r == m_touchWatcher.get(); };
    return mine(a) && mine(b);
}

void ScrollView::setDelaysContentTouches(bool delays)
{
    // The flag and the recogniser's copy must stay in step: contentTouchesDelivered reads the flag
    // to judge what the recogniser has done.
    m_delaysContentTouches = delays;
    m_touchWatcher->delaysTouchesBegan = delays;
}

bool ScrollView::touchesShouldCancelInContentView(View* view)
{
    // A drag that starts on a control whose touches were already delivered does not take them
    // away; other views give theirs up to the pan. gestureRecognizerShouldBegin asks this for each
    // touch.
    return dynamic_cast<Control*>(view) == nullptr;
}

// Geometry.

void ScrollView::setContentOffset(Point offset)
{
    // Drags, motion steps, animations and zooms all set the offset through here. An unchanged
    // offset returns early, so the delegate is not told of a scroll that did not happen. Nothing
    // is clamped: overscrolling depends on that, and callers that need a resting offset clamp it
    // first.
    if (offset == contentOffset())
        return;
    // The delegate may drop the last reference to the view in its callback. Locking the weak
    // pointer gives null, where shared_from_this would throw, if no shared pointer owns the view
    // yet.
    std::shared_ptr<View> keep = weak_from_this().lock();
    Rect b = bounds();
    b.origin = offset;
    setBounds(b);
    setNeedsLayout();
    updateIndicators();
    contentOffsetDidChange();
    notifyDidScroll();
}

void ScrollView::notifyDidScroll()
{
    if (auto d = delegate())
        d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point offset, bool animated)
{
    // Whatever is running stops first, even for an immediate jump, or its next tick would move the
    // content away from the new offset.
    stopMotion();
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    Animation a;
    a.kind = Animation::Kind::Scroll;
    a.start = RunLoop::main().now();
    a.duration = kAnimationDuration;
    a.fromOffset = contentOffset();
    a.toOffset = offset;
    m_animation = a;
    startDisplayLink();
}

void ScrollView::setContentSize(Size size)
{
    if (size == m_contentSize)
        return;
    // The offset stays as it is, even where smaller content leaves it past the new limits.
    m_contentSize = size;
    setNeedsLayout();
    updateIndicators();
}

void ScrollView::setContentInset(EdgeInsets insets)
{
    if (insets == m_contentInset)
        return;
    // The offset is not touched here; layoutSubviews compares the adjusted insets with those of
    // the last pass and moves content that rests at its top.
    m_contentInset = insets;
    setNeedsLayout();
}

EdgeInsets ScrollView::adjustedContentInset() const
{
    EdgeInsets insets = m_contentInset;
    // Only the top and bottom of the safe area are added; the left and right insets stay as set.
    if (contentInsetAdjustmentBehavior == ScrollViewContentInsetAdjustment::Automatic) {
        const EdgeInsets safe = safeAreaInsets();
        insets.top += safe.top;
        insets.bottom += safe.bottom;
    }
    return insets;
}

Point ScrollView::minimumContentOffset() const
{
    const EdgeInsets insets = adjustedContentInset();
    return { -insets.left, -insets.top };
}

Point ScrollView::maximumContentOffset() const
{
    const EdgeInsets insets = adjustedContentInset();
    const Size size = bounds().size;
    const Point minimum = minimumContentOffset();
    // Content that fits has a single resting offset: 300 points in a 600-point view with a top
    // inset of 20 gives max(-20, -300) = -20. The maximum so never falls below the minimum, which
    // std::clamp requires of its bounds.
    return { std::max(minimum.x, m_contentSize.width + insets.right - size.width),
        std::max(minimum.y, m_contentSize.height + insets.bottom - size.height) };
}

ScrollMotion::Limits ScrollView::limits() const
{
    return { minimumContentOffset(), maximumContentOffset() };
}

Point ScrollView::clampedOffset(Point offset) const
{
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    return { std::clamp(offset.x, lo.x, hi.x), std::clamp(offset.y, lo.y, hi.y) };
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated)
{
    const EdgeInsets insets = adjustedContentInset();
    // Insets larger than the view leave no visible rectangle, so the whole bounds are used
    // instead.
    const Rect visible = bounds().inset(insets).isNull() ? bounds() : bounds().inset(insets);
    Point offset = contentOffset();
    // The far edge goes first, and the near edge is then tested against the shift that made, so a
    // rectangle too large to fit ends with its left or top edge in view. With 0 to 100 visible and
    // a rectangle from 50 to 200, the first step moves the offset to 100; then 50 < 100 sets it
    // back to 50.
    if (rect.maxX() > visible.maxX())
        offset.x += rect.maxX() - visible.maxX();
    if (rect.minX() < visible.minX() + (offset.x - contentOffset().x))
        offset.x = rect.minX() - insets.left;
    if (rect.maxY() > visible.maxY())
        offset.y += rect.maxY() - visible.maxY();
    if (rect.minY() < visible.minY() + (offset.y - contentOffset().y))
        offset.y = rect.minY() - insets.top;
    setContentOffset(clampedOffset(offset), animated);
}

void ScrollView::scrollToTop()
{
    if (!scrollsToTop)
        return;
    if (auto d = delegate(); d && !d->scrollViewShouldScrollToTop(*this))
        return;
    setContentOffset({ contentOffset().x, minimumContentOffset().y }, true);
    if (auto d = delegate())
        d->scrollViewDidScrollToTop(*this);
}

bool ScrollView::canScrollHorizontally() const
{
    // An axis whose content fits can still be dragged when it is set to bounce at all times.
    return maximumContentOffset().x > minimumContentOffset().x || alwaysBounceHorizontal;
}

bool ScrollView::canScrollVertically() const
{
    return maximumContentOffset().y > minimumContentOffset().y || alwaysBounceVertical;
}

void ScrollView::setScrollEnabled(bool enabled)
{
    if (enabled == m_scrollEnabled)
        return;
    m_scrollEnabled = enabled;
    // Only a deceleration is stopped; a programmatic scroll or zoom animation runs on, since
    // disabling scrolling concerns the user's finger.
    if (!enabled && m_decelerating)
        stopMotion();
    // Disabling the pan mid-drag cancels it, which ends the drag (handlePan).
    m_pan->setEnabled(enabled);
}

void ScrollView::layoutSubviews()
{
    const EdgeInsets adjusted = adjustedContentInset();
    if (!(adjusted == m_lastAdjustedInset)) {
        // Content resting at its top stays at its top when the insets change.
        if (contentOffset().y == -m_lastAdjustedInset.top && !m_dragging && !m_decelerating)
            setContentOffset({ contentOffset().x, -adjusted.top });
        m_lastAdjustedInset = adjusted;
    }
    View::layoutSubviews();
    updateIndicators();
}

void ScrollView::boundsSizeDidChange(Size oldSize)
{
    View::boundsSizeDidChange(oldSize);
    updateIndicators();
}

std::string ScrollView::debugDetails() const
{
    std::string out = View::debugDetails();
    if (contentOffset() != Point {})
        out += " offset=" + toString(contentOffset());
    return out;
}

// Touches and the drag.

void ScrollView::touchDown()
{
    m_tracking = true;
    // A finger on moving content stops it where it is.
    if (m_decelerating || (m_animation && m_animation->kind == Animation::Kind::Scroll)) {
        stopMotion();
        // Content caught past an edge springs back once the finger lifts.
    }
}

void ScrollView::touchUp()
{
    m_tracking = false;
    // This serves the finger that caught the content and lifted without dragging, since a finished
    // drag starts its own motion in handlePan. With no velocity and no target, an axis past its
    // edge springs back and the other stays idle.
    if (!m_dragging && !m_decelerating && !m_animation && !m_zooming) {
        const Point offset = contentOffset();
        if (clampedOffset(offset) != offset && m_scrollEnabled)
            beginMotion({}, std::nullopt);
    }
    updateIndicators();
}

bool ScrollView::contentTouchesDelivered() const
{
    // While touches are delayed, the content counts as having them only once the touch watcher has
    // failed.
    return !m_delaysContentTouches || m_touchWatcher->state() == GestureState::Failed;
}

bool ScrollView::gestureRecognizerShouldBegin(GestureRecognizer& recognizer)
{
    // Without a view to zoom, or with no range between the two scales, the pinch never begins.
    if (&recognizer == m_pinch.get())
        return zoomingView() && maximumZoomScale > minimumZoomScale;
    if (&recognizer != m_pan.get())
        return true;
    if (!m_scrollEnabled)
        return false;
    const Point t = m_pan->translationInView(nullptr);
    // The larger movement decides the axis, a tie counting as vertical. A mostly sideways drag
    // over content that scrolls only up and down is refused, even though it has some vertical
    // movement.
    const bool horizontal = std::abs(t.x) > std::abs(t.y);
    if (horizontal ? !canScrollHorizontally() : !canScrollVertically())
        return false;
    // Once the content has the touches, the drag may take them only by consent, and a single touch
    // on a view that refuses keeps it from starting. Touches on the scroll view itself need none.
    if (contentTouchesDelivered()) {
        for (const auto& touch : m_pan->touches()) {
            auto view = touch->view();
            if (!view || view.get() == this)
                continue;
            if (!canCancelContentTouches || !touchesShouldCancelInContentView(view.get()))
                return false;
        }
    }
    return true;
}

void ScrollView::handlePan()
{
    std::shared_ptr<View> keep = shared_from_this();
    const GestureState state = m_pan->state();
    if (state == GestureState::Began) {
        // The drag takes over from a deceleration or animation, including a zoom that touchDown
        // let run on. This comes before the start offset is read, so that nothing moves the
        // content afterwards.
        stopMotion();
        const Point t = m_pan->translationInView(nullptr);
        m_lock = Lock::None;
        // A movement of (10, 3) locks to horizontal, since 3 is under half of 10; (10, 7) locks
        // neither axis.
        if (directionalLockEnabled) {
            if (std::abs(t.y) < std::abs(t.x) * kDirectionalLockRatio)
                m_lock = Lock::Horizontal;
            else if (std::abs(t.x) < std::abs(t.y) * kDirectionalLockRatio)
                m_lock = Lock::Vertical;
        }
        m_dragging = true;
        m_dragStartOffset = contentOffset();
        m_dragTouchCount = m_pan->numberOfTouches();
        // The movement that led to recognition is dropped, so the content does not jump by it on
        // the first change. The lock above needs it, so it is read before this.
        m_pan->setTranslation({}, nullptr);
        if (auto d = delegate())
            d->scrollViewWillBeginDragging(*this);
        updateIndicators();
        return;
    }
    if (state == GestureState::Changed) {
        if (m_pan->numberOfTouches() != m_dragTouchCount) {
            // A finger came or went: the centre of the fingers jumped, so the drag
            // starts again from here (undoing the rubber band of an overscrolled axis).
            m_dragStartOffset = ScrollMotion::unbanded(contentOffset(), limits(), bounds().size);
            m_dragTouchCount = m_pan->numberOfTouches();
            m_pan->setTranslation({}, nullptr);
        }
        const Point t = m_pan->translationInView(nullptr);
        Point wanted { m_dragStartOffset.x - t.x, m_dragStartOffset.y - t.y };
        // An axis that is locked or cannot scroll asks for its start offset, which the checks
        // after the rubber band recognise as not moving.
        if (m_lock == Lock::Vertical || !canScrollHorizontally())
            wanted.x = m_dragStartOffset.x;
        if (m_lock == Lock::Horizontal || !canScrollVertically())
            wanted.y = m_dragStartOffset.y;
        Point offset = ScrollMotion::rubberBanded(wanted, limits(), bounds().size, bounces);
        // An axis that is not being moved keeps the offset it has. If it was overscrolled, its
        // start offset is already bent, and the rubber band would bend it a second time.
        if (wanted.x == m_dragStartOffset.x)
            offset.x = contentOffset().x;
        if (wanted.y == m_dragStartOffset.y)
            offset.y = contentOffset().y;
        setContentOffset(offset);
        return;
    }
    // Past this point only a drag that has begun has anything to end.
    if (!m_dragging)
        return;
    if (state == GestureState::Cancelled) {
        m_dragging = false;
        if (auto d = delegate())
            d->scrollViewDidEndDraggingWillDecelerate(*this, false);
        updateIndicators();
        return;
    }
    if (state != GestureState::Ended)
        return;

    const Point v = m_pan->velocityInView(nullptr);
    // Content moves against the finger: a finger going up at 500 points per second raises the
    // offset at 500.
    Point velocity { -v.x, -v.y };
    if (m_lock == Lock::Vertical || !canScrollHorizontally())
        velocity.x = 0;
    if (m_lock == Lock::Horizontal || !canScrollVertically())
        velocity.y = 0;
    const Point offset = contentOffset();
    Point target;
    if (pagingEnabled) {
        target = clampedOffset(ScrollMotion::pageTarget(offset, velocity, bounds().size));
    } else {
        target = clampedOffset({ ScrollPhysics::restingOffset(offset.x, velocity.x, decelerationRate),
            ScrollPhysics::restingOffset(offset.y, velocity.y, decelerationRate) });
    }
    // The delegate may write to target, and this copy shows whether it did. A changed target, or a
    // page, is reached by a spring. An unchanged one is dropped and the fling decays freely, which
    // lets it run past an edge and bounce although the proposed target was clamped.
    const Point proposed = target;
    if (auto d = delegate())
        d->scrollViewWillEndDraggingWithVelocityTargetContentOffset(*this, velocity, target);
    std::optional<Point> fixedTarget;
    if (pagingEnabled || target != proposed)
        fixedTarget = target;
    // Worked out ahead of the callback that reports it. Content let go past an edge counts as
    // moving even at zero velocity, because it has to spring back.
    const bool moves = fixedTarget ? *fixedTarget != offset
                                   : (std::hypot(velocity.x, velocity.y) > ScrollMotion::kRestVelocity || clampedOffset(offset) != offset);
    // Cleared before the delegate is told, so that it finds the drag over.
    m_dragging = false;
    if (auto d = delegate())
        d->scrollViewDidEndDraggingWillDecelerate(*this, moves);
    // The delegate may have started a scroll of its own in the callback, and that one must not be
    // replaced. The flag is tested again after the next callback for the same reason: stopMotion,
    // which setContentOffset with animation calls, clears it.
    if (moves && !m_dragging && !m_decelerating && !m_animation) {
        m_decelerating = true;
        if (auto d = delegate())
            d->scrollViewWillBeginDecelerating(*this);
        if (m_decelerating)
            beginMotion(velocity, fixedTarget);
    }
    updateIndicators();
}

// Motion.

void ScrollView::beginMotion(Point velocity, std::optional<Point> target)
{
    m_motion.begin(contentOffset(), velocity, limits(), target);
    if (!m_decelerating)
        m_decelerating = true;
    startDisplayLink();
}

void ScrollView::startDisplayLink()
{
    // Starting the clock afresh keeps the time the link spent paused out of the first step, which
    // would otherwise throw the content far ahead.
    m_lastTick = RunLoop::main().now();
    if (!m_link) {
        // The view owns the link, so a strong reference in the callback would keep both alive for
        // good.
        std::weak_ptr<View> weak = weak_from_this();
        m_link = DisplayLink::create([weak](DisplayLink&) {
            if (auto self = std::static_pointer_cast<ScrollView>(weak.lock()))
                self->tick();
        });
    }
    m_link->start();
    m_link->setPaused(false);
    updateIndicators();
}

void ScrollView::stopMotion()
{
    // Read before the animation is reset. The delegate is told only at the end, once all motion
    // state is cleared, so it may start a new motion from its callback.
    const bool zoomCut = m_animation && m_animation->kind == Animation::Kind::Zoom;
    m_motion.stop();
    m_animation.reset();
    m_decelerating = false;
    if (m_link)
        m_link->setPaused(true);
    // A zoom animation cut short still ends its zoom, at the scale it reached: left
    // alone, the scroll view would count as zooming for good and its delegate would
    // never hear the end.
    if (zoomCut) {
        m_zoomBouncing = false;
        if (auto view = zoomingView())
            endZooming(view.get());
        else
            m_zooming = false;
    }
}

void ScrollView::tick()
{
    std::shared_ptr<View> keep = shared_from_this();
    const double now = RunLoop::main().now();
    const double dt = std::max(0.0, now - m_lastTick);
    m_lastTick = now;
    if (m_animation) {
        // Taken as a copy, because the delegate called while the offset is set may stop or replace
        // the animation.
        const Animation a = *m_animation;
        // A late frame can take this past 1; easeOut clamps it, so the last step lands on the
        // target.
        const double u = a.duration > 0 ? (now - a.start) / a.duration : 1;
        const double e = ScrollPhysics::easeOut(u);
        if (a.kind == Animation::Kind::Zoom && zoomingView())
            applyZoomScale(a.fromScale + (a.toScale - a.fromScale) * e);
        setContentOffset({ a.fromOffset.x + (a.toOffset.x - a.fromOffset.x) * e,
            a.fromOffset.y + (a.toOffset.y - a.fromOffset.y) * e });
        if (a.kind == Animation::Kind::Zoom)
            if (auto d = delegate())
                d->scrollViewDidZoom(*this);
        // The start time tells animations apart: one that a callback has just begun must not be
        // finished in place of the old one.
        if (u >= 1 && m_animation && m_animation->start == a.start)
            finishAnimation();
        return;
    }
    if (!m_decelerating) {
        if (m_link)
            m_link->setPaused(true);
        return;
    }
    setContentOffset(m_motion.step(contentOffset(), limits(), decelerationRate, bounces, dt));
    // If the delegate stopped the motion during the step, the motion is idle too, but the flag is
    // already clear and no end of deceleration is reported.
    if (m_decelerating && m_motion.isIdle())
        finishDeceleration();
}

void ScrollView::finishDeceleration()
{
    // State is cleared and the link paused before the delegate hears the end; a scroll it starts
    // in its callback would otherwise be paused again.
    m_decelerating = false;
    if (m_link)
        m_link->setPaused(true);
    updateIndicators();
    if (auto d = delegate())
        d->scrollViewDidEndDecelerating(*this);
}

void ScrollView::finishAnimation()
{
    const Animation a = *m_animation;
    // Reset first for the same reason as in finishDeceleration; the copy above still tells which
    // kind has ended.
    m_animation.reset();
    if (m_link)
        m_link->setPaused(true);
    updateIndicators();
    if (a.kind == Animation::Kind::Zoom) {
        m_zoomBouncing = false;
        if (auto view = zoomingView())
            endZooming(view.get());
        else
            m_zooming = false;
        return;
    }
    if (a.notifyEnd)
        if (auto d = delegate())
            d->scrollViewDidEndScrollingAnimation(*this);
}

// Zoom.

std::shared_ptr<View> ScrollView::zoomingView()
{
    // The view is not remembered: the delegate is asked each time, and with no delegate there is
    // no zooming.
    auto d = delegate();
    return d ? d->viewForZoomingInScrollView(*this) : nullptr;
}

void ScrollView::applyZoomScale(double scale)
{
    auto view = zoomingView();
    if (!view)
        return;
    m_zoomScale = scale;
    view->setTransform(AffineTransform::makeScale(scale, scale));
    // The bounds keep their unscaled size under the transform, so the centre goes to half the
    // scaled size, which puts the scaled view's corner at the content's origin. A 200 x 100 view
    // at scale 2 gets its centre at (200, 100) and a content size of 400 x 200.
    const Size size = view->bounds().size;
    view->setCenter({ size.width * scale / 2, size.height * scale / 2 });
    setContentSize({ size.width * scale, size.height * scale });
}

void ScrollView::zoomAround(double scale, Point anchorInZoomView, Point anchorOnScreen)
{
    auto view = zoomingView();
    if (!view)
        return;
    // The scale goes first because the clamp below reads the content size it sets. The offset then
    // brings the anchor under the given screen point: anchor 50 at scale 2 lies at 100 in the
    // content, so to show at 30 the offset must be 70.
    applyZoomScale(scale);
    const Point origin = view->frame().origin;
    setContentOffset(clampedOffset({ origin.x + anchorInZoomView.x * scale - anchorOnScreen.x,
        origin.y + anchorInZoomView.y * scale - anchorOnScreen.y }));
    if (auto d = delegate())
        d->scrollViewDidZoom(*this);
}

void ScrollView::setZoomScale(double scale, bool animated)
{
    auto view = zoomingView();
    if (!view)
        return;
    scale = std::clamp(scale, minimumZoomScale, std::max(minimumZoomScale, maximumZoomScale));
    const Size size = bounds().size;
    const Point centre { size.width / 2, size.height / 2 };
    const Point offset = contentOffset();
    // The point at the middle of the screen, in the zoomed view's unscaled coordinates. With
    // offset 100, width 200 and scale 2 it is (100 + 100) / 2 = 100; at scale 4 the visible part
    // is then 50 wide and starts at 75.
    const Point anchor { (offset.x + centre.x - view->frame().minX()) / m_zoomScale,
        (offset.y + centre.y - view->frame().minY()) / m_zoomScale };
    const Rect visible(anchor.x - centre.x / scale, anchor.y - centre.y / scale, size.width / scale, size.height / scale);
    if (animated) {
        zoomToRect(visible, true);
        return;
    }
    zoomAround(scale, anchor, centre);
}

void ScrollView::zoomToRect(const Rect& rect, bool animated)
{
    auto view = zoomingView();
    if (!view || rect.isEmpty())
        return;
    const Size size = bounds().size;
    // The smaller ratio lets the whole rectangle fit: 100 x 50 in a 300 x 300 view gives min(3, 6)
    // = 3.
    double scale = std::min(size.width / rect.width(), size.height / rect.height());
    scale = std::clamp(scale, minimumZoomScale, std::max(minimumZoomScale, maximumZoomScale));
    // The offset that centres the rectangle at that scale, within the content the
    // scale gives.
    const Size viewSize = view->bounds().size;
    const EdgeInsets insets = adjustedContentInset();
    const Point wanted { rect.midX() * scale - size.width / 2, rect.midY() * scale - size.height / 2 };
    // Worked out by hand for the new scale, since maximumContentOffset still goes by the content
    // size of the old one.
    const Point hi { std::max(-insets.left, viewSize.width * scale + insets.right - size.width),
        std::max(-insets.top, viewSize.height * scale + insets.bottom - size.height) };
    const Point target { std::clamp(wanted.x, -insets.left, hi.x), std::clamp(wanted.y, -insets.top, hi.y) };
    // A zoom animation under way ends here, so the delegate hears its end before the new
    // beginning. The zooming flag is set afterwards because ending the old zoom clears it.
    stopMotion();
    m_zooming = true;
    if (auto d = delegate())
        d->scrollViewWillBeginZoomingWithView(*this, view.get());
    if (!animated) {
        applyZoomScale(scale);
        setContentOffset(target);
        if (auto d = delegate())
            d->scrollViewDidZoom(*this);
        endZooming(view.get());
        return;
    }
    Animation a;
    a.kind = Animation::Kind::Zoom;
    a.start = RunLoop::main().now();
    a.duration = kAnimationDuration;
    a.fromOffset = contentOffset();
    a.toOffset = target;
    a.fromScale = m_zoomScale;
    a.toScale = scale;
    m_animation = a;
    startDisplayLink();
}

void ScrollView::endZooming(View* view)
{
    m_zooming = false;
    if (auto d = delegate())
        d->scrollViewDidEndZoomingWithViewAtScale(*this, view, m_zoomScale);
}

void ScrollView::handlePinch()
{
    std::shared_ptr<View> keep = shared_from_this();
    auto view = zoomingView();
    if (!view)
        return;
    const GestureState state = m_pinch->state();
    const Point location = m_pinch->locationInView(this);
    // A location in a scroll view's coordinates includes the offset; taking it away leaves the
    // place on the screen, which stays put as the content moves.
    const Point onScreen { location.x - contentOffset().x, location.y - contentOffset().y };
    if (state == GestureState::Began) {
        stopMotion();
        m_zooming = true;
        // The recogniser's scale is relative to the start of the pinch, so the starting scale is
        // kept to multiply it by. The anchor is held in the zoomed view's own coordinates, where
        // it stays valid at any scale.
        m_pinchStartScale = m_zoomScale;
        m_pinchAnchor = m_pinch->locationInView(view.get());
        if (auto d = delegate())
            d->scrollViewWillBeginZoomingWithView(*this, view.get());
        return;
    }
    const double maximum = std::max(minimumZoomScale, maximumZoomScale);
    if (state == GestureState::Changed) {
        // With a maximum of 4, a pinch asking for 9 gets 4 x sqrt(9 / 4) = 6 when zooming bounces,
        // and 4 when it does not.
        double scale = m_pinchStartScale * m_pinch->scale();
        // Past a limit the zoom resists (square root of the excess), or stops.
        if (scale > maximum)
            scale = bouncesZoom ? maximum * std::sqrt(scale / maximum) : maximum;
        else if (scale < minimumZoomScale)
            scale = bouncesZoom ? minimumZoomScale * std::sqrt(scale / minimumZoomScale) : minimumZoomScale;
        zoomAround(scale, m_pinchAnchor, onScreen);
        return;
    }
    if (state != GestureState::Ended && state != GestureState::Cancelled)
        return;
    // Within the limits the clamp returns the same value and the zoom ends at once. Otherwise the
    // zooming flag stays set during the way back, and finishAnimation, or stopMotion if it is cut
    // short, reports the end.
    const double limited = std::clamp(m_zoomScale, minimumZoomScale, maximum);
    if (limited == m_zoomScale) {
        endZooming(view.get());
        return;
    }
    // Back within the limits around the same point, animated.
    m_zoomBouncing = true;
    const Size viewSize = view->bounds().size;
    const Size size = bounds().size;
    const EdgeInsets insets = adjustedContentInset();
    const Point wanted { m_pinchAnchor.x * limited - onScreen.x, m_pinchAnchor.y * limited - onScreen.y };
    // As in zoomToRect, these are the limits of the final scale, not of the present one.
    const Point hi { std::max(-insets.left, viewSize.width * limited + insets.right - size.width),
        std::max(-insets.top, viewSize.height * limited + insets.bottom - size.height) };
    Animation a;
    a.kind = Animation::Kind::Zoom;
    a.start = RunLoop::main().now();
    a.duration = kAnimationDuration;
    a.fromOffset = contentOffset();
    a.toOffset = { std::clamp(wanted.x, -insets.left, hi.x), std::clamp(wanted.y, -insets.top, hi.y) };
    a.fromScale = m_zoomScale;
    a.toScale = limited;
    m_animation = a;
    startDisplayLink();
}

// Indicators.

void ScrollView::updateIndicators()
{
    // Zooming alone does not count as moving, so a zoom animation shows no bars. Callers change
    // these flags first and call this afterwards.
    const bool moving = m_dragging || m_decelerating || (m_animation && m_animation->kind == Animation::Kind::Scroll);
    m_indicators->update({ bounds(), m_contentSize, moving, showsHorizontalScrollIndicator, showsVerticalScrollIndicator, indicatorStyle });
}

} // namespace tov
