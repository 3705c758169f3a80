#pragma once

// The fixed play-head in the middle of a timeline container: turns the strip
// position under it (a fraction of the strip) into the current time, shows that time
// in a pill (trim family), seeks the player while the user scrolls and hands the
// time to the timeline view. Lets every touch through. Main thread only.

#include "timeline/TimelineFamily.h"

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>

class TimelineContainerCore;
class VideoTimelineCore;

class CenterLineCore : public tov::View {
public:
    std::weak_ptr<VideoTimelineCore> mainView;
    const std::shared_ptr<tov::Label>& timeLabel() const { return m_timeLabel; }
    std::weak_ptr<TimelineContainerCore> parentView;
    double duration { 0 };
    double currentTime { 0 };
    static constexpr double margin = 6;
    // Set by the container before its own play-head moves, so that they do not seek
    // again; cleared by every position update.
    bool ignoreSendScrollToParent { false };

    void setUpWithContainer(const std::shared_ptr<TimelineContainerCore>& container);
    void layoutTimeLabel();
    void setPositionFraction(double fraction);
    void updateTimeText();
    // "%02d:%02d.%02d" of minutes, seconds and hundredths (truncated); a time that is
    // not finite reads as 0.
    static std::string timeText(double seconds);

    void drawRect(tov::GraphicsContext& context, const tov::Rect& rect) override;

protected:
    CenterLineCore(const TimelineFamily& family);

private:
    void drawSideShadows(tov::GraphicsContext& context);

    const TimelineFamily& m_family;
    std::shared_ptr<tov::Label> m_timeLabel;
};
