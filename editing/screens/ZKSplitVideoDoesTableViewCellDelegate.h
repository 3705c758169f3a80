#pragma once

// What a split result row tells its screen: its play or its save button was tapped.
// Both are optional (empty defaults). Main thread; the row holds its delegate weakly.

class ZKSplitVideoDoesTableViewCell;

class ZKSplitVideoDoesTableViewCellDelegate {
public:
    virtual ~ZKSplitVideoDoesTableViewCellDelegate() = default;
    virtual void splitVideoTableViewCellAfterPlayTouched(ZKSplitVideoDoesTableViewCell&) { }
    virtual void splitVideoTableViewCellSaveTouched(ZKSplitVideoDoesTableViewCell&) { }
};
