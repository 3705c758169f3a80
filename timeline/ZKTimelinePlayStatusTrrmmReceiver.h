#pragma once

// What the trim timeline tells its screen. Sent on the main thread; the timeline
// holds its receiver weakly.

class ZKTimelinePlayStatusTrrmmReceiver {
public:
    virtual ~ZKTimelinePlayStatusTrrmmReceiver() = default;
    virtual void videoTimelineStopped() = 0;
    virtual void videoTimelineMoved() = 0;
    virtual void videoTimelineTrimChanged() = 0;
};
