#pragma once

// What the library list's header tells its screen: the sort control changed.
// Called on the main thread; the header holds its delegate weakly.

namespace tov {
class SegmentedControl;
}

class ZKFileLibHeadEoesViewDelegate {
public:
    virtual ~ZKFileLibHeadEoesViewDelegate() = default;
    virtual void onCompressVideoSegmentedControlSortTouched(tov::SegmentedControl& control) = 0;
};
