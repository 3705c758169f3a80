#pragma once

// What the trim screen tells the screen that opened it in trim-range mode, once it
// has been dismissed by Done. Called on the main thread; the trim screen holds its
// delegate weakly. The default body does nothing (the method is optional).

class ZKTrimVideoEserViewController;

class ZKTrimVideoEserViewControllerDelegate {
public:
    virtual ~ZKTrimVideoEserViewControllerDelegate() = default;
    virtual void trimVideoViewControllerDoneButtonTouched(ZKTrimVideoEserViewController&) { }
};
