/*
 * Stands between the split screen and its container. Marker and trim requests go down to the
 * container, while reports go up through playStatusReceiver, which is locked for each send and
 * skipped once the screen is gone. Marker hits take the same way up, because the view registers
 * itself as the container's buttonTitleReceiver.
 */
#include "timeline/ZKOSVideoTimelineDoesView.h"

#include "timeline/ZKOSTimelineDoesView.h"

using namespace tov;

std::shared_ptr<ZKOSVideoTimelineDoesView> ZKOSVideoTimelineDoesView::create(const Rect& frame)
{
    auto view = make<ZKOSVideoTimelineDoesView>(frame);
    view->setUp();
    // Has to follow make: shared_from_this needs a shared_ptr that already owns the view, so this
    // cannot move into the constructor.
    view->setUpReceiver();
    return view;
}

ZKOSVideoTimelineDoesView::ZKOSVideoTimelineDoesView()
    : VideoTimelineCore(kSplitTimelineFamily, ZKOSTimelineDoesView::create())
{
}

void ZKOSVideoTimelineDoesView::setUpReceiver()
{
    // The pointer is cast down to this class first, as only from there does it convert to the
    // receiver interface. The container stores it weakly, so parent and child do not keep each
    // other alive.
    container().buttonTitleReceiver = std::static_pointer_cast<ZKOSButtonTitleStatusDoesReceiver>(
        std::static_pointer_cast<ZKOSVideoTimelineDoesView>(shared_from_this()));
}

ZKOSTimelineDoesView& ZKOSVideoTimelineDoesView::container() const
{
    return static_cast<ZKOSTimelineDoesView&>(*timelineView());
}

void ZKOSVideoTimelineDoesView::updateView()
{
    container().layoutContainer();
}

void ZKOSVideoTimelineDoesView::setTrimRange(double start, double end, std::optional<double> seekTime, bool animated)
{
    // The animated call carries the seek target itself, so this branch returns before moveTo.
    if (animated) {
        container().animateTrimMove(start, end, seekTime.value_or(currentTime));
        return;
    }
    container().setTrim(start, end);
    if (seekTime)
        moveTo(*seekTime, false);
}

long ZKOSVideoTimelineDoesView::addSplitMarker()
{
    return container().addMarkerAtPlayhead();
}

void ZKOSVideoTimelineDoesView::removeSplitMarker(long tag)
{
    container().removeMarker(tag);
}

void ZKOSVideoTimelineDoesView::buttonTitleChagneWithCanDeleteDestViewTag(bool canDelete, long destViewTag)
{
    if (auto receiver = playStatusReceiver.lock())
        receiver->buttonTitleChagneWithCanDeleteDestViewTag(canDelete, destViewTag);
}

void ZKOSVideoTimelineDoesView::sendVideoTimelineStopped()
{
    if (auto receiver = playStatusReceiver.lock())
        receiver->videoTimelineStopped();
}

void ZKOSVideoTimelineDoesView::sendVideoTimelineMoved()
{
    if (auto receiver = playStatusReceiver.lock())
        receiver->videoTimelineMoved();
}

void ZKOSVideoTimelineDoesView::sendVideoTimelineTrimChanged()
{
    if (auto receiver = playStatusReceiver.lock())
        receiver->videoTimelineTrimChanged();
}
