#pragma once

// A view that shows a larger content through its bounds: the bounds origin is the
// content offset. Dragging moves the content (directional lock, rubber band past the
// edges or a hard stop, content that fits does not move unless told to bounce); a
// fling decelerates exponentially at the normal or fast rate, springs back from
// past an edge, or snaps to a page; a pinch zooms the delegate's view between the
// minimum and maximum scale. Every motion runs on the main loop's clock in display
// frames, so tests drive it with the virtual clock.
// Content touches are held back for 0.15 s (delaysContentTouches) so that a drag
// never reaches the content; a drag that starts later cancels the content's touches
// when canCancelContentTouches allows it and touchesShouldCancelInContentView says
// so (by default, for anything but a control); otherwise the content keeps them and
// nothing scrolls. The scroll view's own touches keep reaching its touch handlers
// (a subclass may watch them) while it scrolls.
// Main thread only. The delegate is held weakly; see ScrollViewDelegate for the
// order of its calls and its re-entrancy rule.

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollIndicators.h"
#include "platform/ui/ScrollMotion.h"
#include "platform/ui/ScrollPhysics.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>

namespace tov {

class DisplayLink;
class PanGestureRecognizer;
class PinchGestureRecognizer;
class ScrollViewPanGestureRecognizer;
class ScrollViewTouchGestureRecognizer;

enum class ScrollViewContentInsetAdjustment { Automatic,
    Never };

class ScrollView : public View, public GestureRecognizerDelegate {
public:
    static std::shared_ptr<ScrollView> create(const Rect& frame = {});
    ~ScrollView() override;
    std::string className() const override { return "ScrollView"; }

    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<ScrollViewDelegate> delegate() const { return m_delegate.lock(); }

    // Content geometry.
    Point contentOffset() const { return bounds().origin; }
    // Sets the offset as given (even outside the content); a running deceleration
    // goes on from there. Calls scrollViewDidScroll when it changes.
    void setContentOffset(Point offset);
    // Stops any motion; animated moves ease out over 0.3 s and end with
    // scrollViewDidEndScrollingAnimation.
    void setContentOffset(Point offset, bool animated);
    Size contentSize() const { return m_contentSize; }
    void setContentSize(Size size);
    EdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(EdgeInsets insets);
    ScrollViewContentInsetAdjustment contentInsetAdjustmentBehavior { ScrollViewContentInsetAdjustment::Automatic };
    // The content inset plus, with automatic adjustment, the top and bottom safe-area
    // insets of the window that reach into the scroll view.
    EdgeInsets adjustedContentInset() const;
    // The offsets the content rests between.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    // Scrolls the least needed to show the rectangle (content coordinates).
    void scrollRectToVisible(const Rect& rect, bool animated);

    // Behaviour.
    bool isScrollEnabled() const { return m_scrollEnabled; }
    // Turning scrolling off during a drag ends the drag at once (no deceleration)
    // and stops any deceleration.
    void setScrollEnabled(bool enabled);
    bool pagingEnabled { false };
    bool bounces { true };
    bool alwaysBounceVertical { false };
    bool alwaysBounceHorizontal { false };
    bool directionalLockEnabled { false };
    bool showsHorizontalScrollIndicator { true };
    bool showsVerticalScrollIndicator { true };
    ScrollViewIndicatorStyle indicatorStyle { ScrollViewIndicatorStyle::Default };
    bool scrollsToTop { true };
    // Fraction of velocity kept per millisecond (ScrollPhysics' normal or fast rate).
    double decelerationRate { ScrollPhysics::kDecelerationRateNormal };
    bool delaysContentTouches() const { return m_delaysContentTouches; }
    void setDelaysContentTouches(bool delays);
    bool canCancelContentTouches { true };
    // Whether a drag may take the touches of this content view; the default says yes
    // for everything but controls.
    virtual bool touchesShouldCancelInContentView(View* view);

    // State.
    bool isTracking() const { return m_tracking; }
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }
    bool isZooming() const { return m_zooming; }
    bool isZoomBouncing() const { return m_zoomBouncing; }

    // Zoom (needs a view for zooming from the delegate).
    double minimumZoomScale { 1 };
    double maximumZoomScale { 1 };
    bool bouncesZoom { true };
    double zoomScale() const { return m_zoomScale; }
    void setZoomScale(double scale, bool animated = false);
    // Zooms so that the rectangle (in the zooming view's coordinates) fills the
    // bounds, centred, within the scale limits.
    void zoomToRect(const Rect& rect, bool animated);

    // Scroll to top (a tap on the status bar): animated, when the delegate agrees.
    void scrollToTop();

    PanGestureRecognizer& panGestureRecognizer() const;
    PinchGestureRecognizer& pinchGestureRecognizer() const;

    // GestureRecognizerDelegate: the scroll view's own recognisers work together.
    bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer& a, GestureRecognizer& b) override;
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;

    void layoutSubviews() override;
    std::string debugDetails() const override;

protected:
    friend class View;
    ScrollView();
    // Called after every change of the content offset, before the delegate hears of
    // it; subclasses that tile content (tables, collections) lay it out here.
    virtual void contentOffsetDidChange() { }
    void boundsSizeDidChange(Size oldSize) override;
    // Calls the delegate's did-scroll (subclasses add their own delegates' calls).
    virtual void notifyDidScroll();

private:
    struct Animation {
        enum class Kind { Scroll,
            Zoom };
        Kind kind { Kind::Scroll };
        double start { 0 };
        double duration { 0 };
        Point fromOffset, toOffset;
        double fromScale { 1 }, toScale { 1 };
        bool notifyEnd { true };
    };

    void installRecognizers();
    void handlePan();
    void handlePinch();
    void touchDown();
    void touchUp();
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    bool contentTouchesDelivered() const;
    Point clampedOffset(Point offset) const;
    ScrollMotion::Limits limits() const;
    void beginMotion(Point velocity, std::optional<Point> target);
    void startDisplayLink();
    void stopMotion();
    void tick();
    void finishDeceleration();
    void finishAnimation();
    void applyZoomScale(double scale);
    void zoomAround(double scale, Point anchorInZoomView, Point anchorOnScreen);
    std::shared_ptr<View> zoomingView();
    void endZooming(View* view);
    void updateIndicators();

    std::weak_ptr<ScrollViewDelegate> m_delegate;
    Size m_contentSize;
    EdgeInsets m_contentInset;
    bool m_scrollEnabled { true };
    bool m_delaysContentTouches { true };

    std::shared_ptr<ScrollViewPanGestureRecognizer> m_pan;
    std::shared_ptr<PinchGestureRecognizer> m_pinch;
    std::shared_ptr<ScrollViewTouchGestureRecognizer> m_touchWatcher;

    bool m_tracking { false };
    bool m_dragging { false };
    bool m_decelerating { false };
    bool m_zooming { false };
    bool m_zoomBouncing { false };

    // The drag: offset and finger count at its (re)start, and the locked axis.
    Point m_dragStartOffset;
    size_t m_dragTouchCount { 0 };
    enum class Lock { None,
        Horizontal,
        Vertical };
    Lock m_lock { Lock::None };

    // Deceleration and springs, and programmatic animations.
    ScrollMotion m_motion;
    std::optional<Animation> m_animation;
    std::shared_ptr<DisplayLink> m_link;
    double m_lastTick { 0 };

    // Zoom.
    double m_zoomScale { 1 };
    double m_pinchStartScale { 1 };
    Point m_pinchAnchor;

    EdgeInsets m_lastAdjustedInset;
    std::unique_ptr<ScrollIndicators> m_indicators;
};

} // namespace tov
