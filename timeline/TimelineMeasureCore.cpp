/*
 * Works out and draws the labels and in-between marks for the stretch of the strip now on show.
 * Each redraw goes through drawRect, which has rulerMarks compute the positions afresh from the
 * strip's width and the scroller's offset, so no layout is kept between draws. During an animation
 * a repeating timer asks for redraws, and rulerMarks reads the layers' on-screen values instead of
 * the views' own. Touches go to the container together with this view's finger list.
 */
#include "timeline/TimelineMeasureCore.h"

#include "timeline/FrameImagesCore.h"
#include "timeline/TimelineContainerCore.h"
#include "timeline/TimelineScrollerCore.h"

#include "platform/foundation/Timer.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TextLayout.h"

#include <cmath>
#include <cstdio>

using namespace tov;

namespace {

// Labels stand more than this many points apart at any zoom.
constexpr double kMinimumLabelSpacing = 80;
// Far beyond any zoom; it only keeps a broken width from looping for ever.
constexpr int kMaximumDoublings = 1000;
constexpr double kDotDiameter = 1.6;
constexpr double kDashHalfLength = 20;
constexpr double kLabelBoxWidth = 80;
constexpr double kAnimationInterval = 0.01;

}

// The family is kept by reference, so it must outlive the ruler.
TimelineMeasureCore::TimelineMeasureCore(const TimelineFamily& family)
    : stringColor(Color::fromHSB(0, 0, 0.35, 1))
    , m_family(family)
{
    multipleTouchEnabled = true;
    userInteractionEnabled = true;
}

void TimelineMeasureCore::startAnimating()
{
    // An earlier timer is invalidated first, so a second call leaves one timer running, not two.
    if (animationTimer)
        animationTimer->invalidate();
    auto self = std::static_pointer_cast<TimelineMeasureCore>(shared_from_this());
    animationTimer = Timer::scheduledTimer(kAnimationInterval, self, &TimelineMeasureCore::animateTimerFired, true);
    animating = true;
}

void TimelineMeasureCore::stopAnimating()
{
    animating = false;
    // With the flag already down, this last redraw uses the settled width and offset.
    setNeedsDisplay();
    if (animationTimer)
        animationTimer->invalidate();
}

void TimelineMeasureCore::animationTick()
{
    if (animating)
        setNeedsDisplay();
}

void TimelineMeasureCore::animateTimerFired(Timer&)
{
    animationTick();
}

std::string TimelineMeasureCore::labelText(double seconds)
{
    // Both parts are cut, not rounded: 125.9 seconds gives 2 minutes and 5 seconds, so 02:05, and
    // 3725 gives 62:05.
    const long long minutes = static_cast<long long>(std::trunc(seconds / 60));
    const long long rest = static_cast<long long>(std::trunc(seconds - 60.0 * double(minutes)));
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld", minutes, rest);
    return text;
}

TimelineMeasureCore::Marks TimelineMeasureCore::rulerMarks(const Rect& rect) const
{
    Marks result;
    auto strip = frameImagesView.lock();
    if (!strip)
        return result;
    const double maxWidth = strip->maxWidth;
    double stripWidth = strip->frame().size.width;
    if (animating)
        stripWidth = strip->layer()->presentationFrame().size.width;
    // A strip without width, or a maximum that is zero, negative or NaN, gives no marks and never
    // reaches the division.
    if (stripWidth == 0 || !(maxWidth > 0))
        return result;

    // One second's width at this zoom, doubled until labels stand far enough apart. A 3000-point
    // strip with a maxWidth of 10000 and a unitSize of 100 gives 30, then 60, then 120 points: two
    // doublings, so a label every 4 seconds.
    double spacing = stripWidth / maxWidth * unitSize;
    int doublings = 0;
    while (spacing <= kMinimumLabelSpacing && doublings <= kMaximumDoublings) {
        spacing *= 2;
        ++doublings;
    }
    if (!(spacing > 0) || !std::isfinite(spacing))
        return result;
    result.spacing = spacing;
    // The shift stops at 30 to stay within an int; the label texts use exp2 below and have no such
    // cap.
    result.secondsPerLabel = 1 << std::min(doublings, 30);

    double x0 = rect.origin.x;
    double visibleWidth = rect.size.width;
    if (auto scroller = parentScroller.lock()) {
        if (animating) {
            x0 = scroller->layer()->presentationBounds().origin.x;
            visibleWidth = scroller->frame().size.width;
        } else {
            const Rect visible = scroller->visibleRect();
            x0 = visible.origin.x;
            visibleWidth = visible.size.width;
        }
    }
    // Second 0 sits half a width in, so labels left of the scroll offset can still show. The start
    // therefore steps back at least 10 labels, more than 800 points, and the loop begins no lower
    // than 0.
    const long long first = static_cast<long long>(std::trunc(x0 / spacing)) - 10LL * (doublings + 1);
    const long long last = static_cast<long long>(std::trunc((x0 + visibleWidth) / spacing));
    const double secondsPerLabel = std::exp2(doublings);
    for (long long index = std::max(first, 0LL); index <= last; ++index) {
        Mark mark;
        // At offset 0 in a 400-point view with 120-point spacing, labels 0 and 1 fall at 200 and
        // 320.
        mark.x = visibleWidth / 2 + spacing * double(index) - x0;
        mark.dots = doublings > 0;
        mark.text = labelText(double(index) * secondsPerLabel);
        result.marks.push_back(std::move(mark));
    }
    return result;
}

void TimelineMeasureCore::drawRect(GraphicsContext& context, const Rect& rect)
{
    const Marks marks = rulerMarks(rect);
    if (marks.marks.empty())
        return;
    const double height = frame().size.height;
    const double middle = height / 2;
    const double fontSize = m_family.rulerFontFactor * height;
    const Font font = Font::named("HelveticaNeue", fontSize).value_or(Font::systemFont(fontSize));
    const double o = marks.spacing;
    context.setFillColor(stringColor);
    context.setStrokeColor(stringColor);
    context.setLineWidth(1);
    for (const Mark& mark : marks.marks) {
        // After two doublings the quarter dots mark single seconds.
        if (mark.dots) {
            for (double quarter : { 0.25, 0.5, 0.75 }) {
                const double cx = mark.x + o * quarter;
                context.fillEllipse({ cx - kDotDiameter / 2, middle - kDotDiameter / 2, kDotDiameter, kDotDiameter });
            }
        } else {
            context.fillRect({ mark.x + o / 2 - kDashHalfLength, middle - 0.5, 2 * kDashHalfLength, 1 });
        }
        const double offset = m_family.rulerLabelOffset;
        context.drawText(mark.text, { mark.x - kLabelBoxWidth / 2, offset, kLabelBoxWidth, height - offset }, font, stringColor,
            TextAlignment::Center);
    }
}

void TimelineMeasureCore::touchesBegan(const TouchSet& touches, const Event&)
{
    if (auto container = parentView.lock())
        container->touchesBeganIn(allTouches, touches);
}

void TimelineMeasureCore::touchesMoved(const TouchSet&, const Event&)
{
    if (auto container = parentView.lock())
        container->touchesMovedIn();
}

void TimelineMeasureCore::touchesEnded(const TouchSet& touches, const Event&)
{
    if (auto container = parentView.lock())
        container->touchesEndedIn(allTouches, touches);
}

void TimelineMeasureCore::touchesCancelled(const TouchSet& touches, const Event&)
{
    if (auto container = parentView.lock())
        container->touchesCancelledIn(allTouches, touches);
}
