#pragma once

// What a screen that lets the user pick a trim range tells whoever opened it in its
// trim-range mode: the chosen start and stop in seconds of the video (both 0 until
// the user moves the range). The trim screen implements it; the compress pages read
// it when the trim screen closes, without linking the editing screens.
// Main thread only.

class ZKTrimRangeScreen {
public:
    virtual ~ZKTrimRangeScreen() = default;
    virtual double startTime() const = 0;
    virtual double stopTime() const = 0;
};
