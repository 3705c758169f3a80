#pragma once

// What the trim strip's range handles tell the trim screen: a handle moves (called on
// every movement while dragging) and the drag ended. Main thread; the edit view holds
// its delegate weakly and keeps itself alive through each call, so a delegate may
// change the view's range or drop it inside either call.

class FenwaVideoEditViewDelegate {
public:
    virtual ~FenwaVideoEditViewDelegate() = default;
    virtual void editViewCropRectBeginChange() = 0;
    virtual void editViewCropRectEndChange() = 0;
};
