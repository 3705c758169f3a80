#pragma once

// Whether the play-head stands on a split marker (and which one), told by the split
// container to its timeline view. Main thread; held weakly.

class ZKOSButtonTitleStatusDoesReceiver {
public:
    virtual ~ZKOSButtonTitleStatusDoesReceiver() = default;
    // The name is spelled as the screens know it.
    virtual void buttonTitleChagneWithCanDeleteDestViewTag(bool canDelete, long destViewTag) = 0;
};
