#pragma once

// What the split timeline tells its screen: the trim timeline's three reports plus
// the split-marker report. Sent on the main thread; held weakly.

class ZKOSTimelinePlayStatusDoesReceiver {
public:
    virtual ~ZKOSTimelinePlayStatusDoesReceiver() = default;
    virtual void videoTimelineStopped() = 0;
    virtual void videoTimelineMoved() = 0;
    virtual void videoTimelineTrimChanged() = 0;
    virtual void buttonTitleChagneWithCanDeleteDestViewTag(bool canDelete, long destViewTag) = 0;
};
