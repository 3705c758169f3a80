/*
 * Configures the scroll view and keeps the content size and the frames of its views in step, so
 * that offsets from 0 to the strip's width bring each point of the strip to the middle of the
 * view. Construction stores and configures the three views, setUp then links strip and ruler back
 * to the scroller, and attachToContainer adds the container. Width changes go through resizeStrip,
 * changes of the scroller's own size through layoutScroller.
 */
#include "timeline/TimelineScrollerCore.h"

#include "timeline/FrameImagesCore.h"
#include "timeline/TimelineContainerCore.h"
#include "timeline/TimelineMeasureCore.h"
#include "timeline/TrimRangeCore.h"

#include "platform/ui/ScrollPhysics.h"

#include <algorithm>

using namespace tov;

namespace {

// The ruler band takes a fifth of the height, but never less than this.
constexpr double kMinimumRulerHeight = 10;

}

TimelineScrollerCore::TimelineScrollerCore(std::shared_ptr<FrameImagesCore> strip, std::shared_ptr<TimelineMeasureCore> measure,
    std::shared_ptr<TrimRangeCore> trimView)
    : m_frameImagesView(std::move(strip))
    , m_measure(std::move(measure))
    , m_trimView(std::move(trimView))
{
    setScrollEnabled(true);
    directionalLockEnabled = true;
    showsHorizontalScrollIndicator = false;
    showsVerticalScrollIndicator = false;
    // Without bouncing, a finger cannot drag the offset past the content, and so not past the
    // strip's ends.
    bounces = false;
    decelerationRate = ScrollPhysics::kDecelerationRateFast;
    multipleTouchEnabled = true;
    // Touches arrive at once, so a finger is counted before the scroll view has decided whether it
    // is scrolling.
    setDelaysContentTouches(false);
    // The content geometry is the time mapping; safe-area insets must not shift it.
    contentInsetAdjustmentBehavior = ScrollViewContentInsetAdjustment::Never;
    addSubview(m_frameImagesView);
    m_measure->setBackgroundColor(Color::clear());
}

void TimelineScrollerCore::setUp()
{
    // shared_from_this needs an owning shared pointer, so these links cannot be made in the
    // constructor.
    auto self = std::static_pointer_cast<TimelineScrollerCore>(shared_from_this());
    m_frameImagesView->parentScroller = self;
    m_measure->parentScroller = self;
    m_measure->frameImagesView = m_frameImagesView;
}

void TimelineScrollerCore::attachToContainer(const std::shared_ptr<TimelineContainerCore>& container)
{
    parentView = container;
    m_trimView->attachToTimeline(container, std::static_pointer_cast<TimelineScrollerCore>(shared_from_this()));
}

void TimelineScrollerCore::reloadStrip()
{
    m_frameImagesView->reloadFrames();
}

void TimelineScrollerCore::setStripWidth(double width)
{
    resizeStrip(width, true);
}

void TimelineScrollerCore::resizeStrip(double width, bool positionStrip)
{
    // Raised before the content size changes, since shrinking content can move the offset and
    // report a scroll that no finger made.
    ignoreScrollViewDidScroll = true;
    const Size size = frame().size;
    // A 400-point view with a 3000-point strip gets 3400 points of content: offsets run to 3000
    // and the strip starts at 200.
    setContentSize({ size.width + width, size.height });
    Rect stripFrame = m_frameImagesView->frame();
    stripFrame.size.width = width;
    if (positionStrip)
        stripFrame.origin.x = size.width / 2;
    m_frameImagesView->setFrame(stripFrame);
    m_measure->setNeedsDisplay();
    m_frameImagesView->layoutFrames();
}

void TimelineScrollerCore::layoutScroller()
{
    const Size size = frame().size;
    // A height of 100 gives a 20-point ruler and an 80-point strip; below 50 the 10-point floor
    // applies.
    measureHeight = std::max(0.2 * size.height, kMinimumRulerHeight);
    Rect stripFrame = m_frameImagesView->frame();
    stripFrame.size.height = size.height - measureHeight;
    // While the strip animates, its origin is left alone, so a relayout does not break into the
    // movement.
    if (!m_frameImagesView->animating)
        stripFrame.origin = { size.width / 2, measureHeight };
    m_frameImagesView->setFrame(stripFrame);
    Rect rulerFrame = m_measure->frame();
    rulerFrame.size.height = measureHeight;
    m_measure->setFrame(rulerFrame);
    m_trimView->setFrame(frame());
}

Rect TimelineScrollerCore::visibleRect() const
{
    const Size size = frame().size;
    Rect rect { contentOffset(), { std::min(size.width, contentSize().width), std::min(size.height, contentSize().height) } };
    if (zoomScale() != 1) {
        const double inverse = 1 / zoomScale();
        rect = { rect.origin.x * inverse, rect.origin.y * inverse, rect.size.width * inverse, rect.size.height * inverse };
    }
    return rect;
}

void TimelineScrollerCore::scrollToFraction(double fraction)
{
    // Half of a 3000-point strip is offset 1500, which puts the strip's middle at the view's
    // centre.
    setContentOffset({ fraction * m_frameImagesView->frame().size.width, contentOffset().y });
}

void TimelineScrollerCore::touchesBegan(const TouchSet& touches, const Event&)
{
    if (auto container = parentView.lock())
        container->touchesBeganIn(allTouches, touches);
}

void TimelineScrollerCore::touchesMoved(const TouchSet&, const Event&)
{
    if (auto container = parentView.lock())
        container->touchesMovedIn();
}

void TimelineScrollerCore::touchesEnded(const TouchSet& touches, const Event&)
{
    if (auto container = parentView.lock())
        container->touchesEndedIn(allTouches, touches);
}

void TimelineScrollerCore::touchesCancelled(const TouchSet& touches, const Event&)
{
    if (auto container = parentView.lock())
        container->touchesCancelledIn(allTouches, touches);
}
