#pragma once

// The split screen's timeline: the trim timeline's body without the label band, in a
// container 100 points high, with split markers added at the play-head. The screen
// calls its operations directly and hears back through its
// ZKOSTimelinePlayStatusDoesReceiver (held weakly), including whether the play-head
// stands on a marker. Main thread only; made with create().

#include "timeline/VideoTimelineCore.h"
#include "timeline/ZKOSButtonTitleStatusDoesReceiver.h"
#include "timeline/ZKOSTimelinePlayStatusDoesReceiver.h"

#include <memory>
#include <optional>

class ZKOSTimelineDoesView;

class ZKOSVideoTimelineDoesView final : public VideoTimelineCore, public ZKOSButtonTitleStatusDoesReceiver {
public:
    static std::shared_ptr<ZKOSVideoTimelineDoesView> create(const tov::Rect& frame = {});
    std::string className() const override { return "ZKOSVideoTimelineDoesView"; }

    std::weak_ptr<ZKOSTimelinePlayStatusDoesReceiver> playStatusReceiver;
    ZKOSTimelineDoesView& container() const;

    void updateView();
    // Not animated: the knobs go there, then an exact move to seekTime when given.
    // Animated: knobs and play-head (to seekTime, else where it is) move in 0.2 s.
    void setTrimRange(double start, double end, std::optional<double> seekTime, bool animated);
    void moveTo(double time, bool animate) { moveToAnimate(time, animate); }
    // The new marker's tag.
    long addSplitMarker();
    void removeSplitMarker(long tag);
    void buttonTitleChagneWithCanDeleteDestViewTag(bool canDelete, long destViewTag) override;

    void sendVideoTimelineStopped() override;
    void sendVideoTimelineMoved() override;
    void sendVideoTimelineTrimChanged() override;
    bool hasPlayStatusReceiver() const override { return !playStatusReceiver.expired(); }

private:
    friend class tov::View;
    ZKOSVideoTimelineDoesView();
    void setUpReceiver();
};
