#pragma once

// What a sheet's header asks of its sheet: close without a choice, or commit it.
// Called on the main thread from the header's buttons; the header holds its delegate
// weakly.

class ZKOSActionSheetSectionHeaderEmslDelegate {
public:
    virtual ~ZKOSActionSheetSectionHeaderEmslDelegate() = default;
    virtual void headerCancelButtonPressed() = 0;
    virtual void headerDoneButtonPressed() = 0;
};
