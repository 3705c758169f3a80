#pragma once

// The delegate of the trim screen in its trim-range mode: told once, on the main
// thread, when the user closes the screen with Done (the screen has already started
// to dismiss itself; nothing was exported). Cancel tells nothing. The trim screen
// holds its delegate weakly.

class ZKTrimRangeScreen;

class ZKTrimVideoEserViewControllerDelegate {
public:
    virtual ~ZKTrimVideoEserViewControllerDelegate() = default;
    virtual void trimVideoViewControllerDoneButtonTouched(ZKTrimRangeScreen&) { }
};
