#pragma once

// Told after a tap on one of the size row's preset buttons (also the selected one),
// once the factory holds the preset. Optional. Main thread.

class ZKEasyVideoSizeTableViewCellDelegate {
public:
    virtual ~ZKEasyVideoSizeTableViewCellDelegate() = default;
    virtual void easyVideoSizeTableViewCellResolutionValueChanged() { }
};
