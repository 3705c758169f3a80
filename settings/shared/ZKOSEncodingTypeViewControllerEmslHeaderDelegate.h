#pragma once

// What the "More Settings" sheet's header asks of its sheet: to close (from either
// button that has an action). Called on the main thread from a button's action; the
// header holds its delegate weakly.

class ZKOSEncodingTypeViewControllerEmslHeaderDelegate {
public:
    virtual ~ZKOSEncodingTypeViewControllerEmslHeaderDelegate() = default;
    virtual void headerCancelButtonDidPress() = 0;
    virtual void headerDoneButtonDidPress() = 0;
};
