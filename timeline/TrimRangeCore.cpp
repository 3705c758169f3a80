#include "timeline/TrimRangeCore.h"

#include "timeline/FrameImagesCore.h"
#include "timeline/TimelineContainerCore.h"
#include "timeline/TimelineScrollerCore.h"
#include "timeline/TrimKnobCore.h"

#include <algorithm>

using namespace tov;

namespace {

// A new asset shows this much of its start as the range until the screen sets one.
constexpr double kInitialRange = 3.0;

}

TrimRangeCore::TrimRangeCore(std::shared_ptr<TrimKnobCore> start, std::shared_ptr<TrimKnobCore> end)
    : startKnob(std::move(start))
    , endKnob(std::move(end))
{
    userInteractionEnabled = false;
    setBackgroundColor(Color::clear());
}

void TrimRangeCore::attachToTimeline(const std::shared_ptr<TimelineContainerCore>& container, const std::shared_ptr<TimelineScrollerCore>& scroller)
{
    timelineView = container;
    parentScroller = scroller;
    setFrame(container->frame());
    auto self = std::static_pointer_cast<TrimRangeCore>(shared_from_this());
    startKnob->attachKnob(container, self);
    endKnob->attachKnob(container, self);
    container->addSubview(startKnob);
    container->addSubview(endKnob);
}

void TrimRangeCore::resetForDuration(double seconds)
{
    movieDuration = seconds;
    startKnob->knobTimePoint = 0;
    endKnob->knobTimePoint = std::min(kInitialRange, seconds);
    layoutKnobs();
}

double TrimRangeCore::knobScreenPosition(const TrimKnobCore& knob) const
{
    auto container = timelineView.lock();
    auto scroller = parentScroller.lock();
    if (!container || !scroller || !(movieDuration > 0))
        return 0;
    const double stripWidth = scroller->frameImagesView()->frame().size.width;
    return knob.knobTimePoint / movieDuration * stripWidth - scroller->contentOffset().x + container->frame().size.width / 2;
}

void TrimRangeCore::layoutKnobs()
{
    if (isHidden())
        return;
    // FIXME: pinning to the screen edges and the minimum range width come with knob
    // dragging; until then each knob stands at its time.
    const double start = knobScreenPosition(*startKnob);
    const double end = knobScreenPosition(*endKnob);
    startKnob->knobPositionOnScreen = start;
    endKnob->knobPositionOnScreen = end;
    const double y = frame().origin.y;
    const double height = frame().size.height;
    const double width = knobWidth + 2 * knobWidthExtend;
    startKnob->setFrame({ start - knobWidth - knobWidthExtend, y, width, height });
    endKnob->setFrame({ end - knobWidthExtend, y, width, height });
    setNeedsDisplay();
}
