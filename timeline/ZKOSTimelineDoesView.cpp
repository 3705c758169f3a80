/*
 * Links the play-head to the split markers. When the play-head settles, the scroll offset is saved
 * and its x is compared with the marker tags, and the outcome goes to buttonTitleReceiver. A new
 * marker is placed at that saved offset, not at the scroller's live one.
 */
#include "timeline/ZKOSTimelineDoesView.h"

#include "timeline/ZKOSCenterDoesLine.h"
#include "timeline/ZKOSFrameImagesDoesView.h"
#include "timeline/ZKOSTimelineDoesScroller.h"

#include <cmath>

namespace {

// A marker counts as under the play-head this many points either side of it.
constexpr long kMarkerHitDistance = 3;

}

std::shared_ptr<ZKOSTimelineDoesView> ZKOSTimelineDoesView::create(const tov::Rect& frame)
{
    auto container = make<ZKOSTimelineDoesView>(frame);
    container->setUp();
    return container;
}

ZKOSTimelineDoesView::ZKOSTimelineDoesView()
    : TimelineContainerCore(kSplitTimelineFamily, ZKOSTimelineDoesScroller::create(), ZKOSCenterDoesLine::create())
{
}

ZKOSTimelineDoesScroller& ZKOSTimelineDoesView::splitScroller() const
{
    return static_cast<ZKOSTimelineDoesScroller&>(*scroller());
}

void ZKOSTimelineDoesView::playheadSettled()
{
    scrollViewContentOffset = scroller()->contentOffset();
    reportMarkerHit(scrollViewContentOffset.x);
}

void ZKOSTimelineDoesView::reportMarkerHit(double x)
{
    // Truncated the same way as the tags, so whole points are compared: tag 120 matches x from 117
    // to just below 124.
    const long position = static_cast<long>(std::trunc(x));
    auto receiver = buttonTitleReceiver.lock();
    for (const auto& marker : splitScroller().splitStrip().splitView) {
        const long tag = marker->tag;
        if (tag - kMarkerHitDistance <= position && position <= tag + kMarkerHitDistance) {
            // The first match ends the search: with tags 120 and 124 in that order, position 123
            // reports 120 although 124 is nearer.
            if (receiver)
                receiver->buttonTitleChagneWithCanDeleteDestViewTag(true, tag);
            return;
        }
    }
    // A miss is reported too. Its tag 0 can also belong to a real marker, so canDelete decides.
    if (receiver)
        receiver->buttonTitleChagneWithCanDeleteDestViewTag(false, 0);
}

long ZKOSTimelineDoesView::addMarkerAtPlayhead()
{
    return splitScroller().addMarker(scrollViewContentOffset);
}

void ZKOSTimelineDoesView::removeMarker(long tag)
{
    splitScroller().removeMarker(tag);
}
