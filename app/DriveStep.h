#pragma once

// One step of a drive script, as parsed: what to do and with what. Plain data; the
// fields a kind does not use keep their defaults.

#include "platform/graphics/Geometry.h"

#include <string>

struct DriveStep {
    enum class Kind {
        TapText,
        TapNear,
        LongPressNear,
        TapPoint,
        TapBar,
        TapCell,
        LongPress,
        Drag,
        Pinch,
        Type,
        ClearText,
        Wait,
        WaitGone,
        WaitEnabled,
        Advance,
        Expect,
        Screenshot,
        Dump,
        Audit,
    };

    // How long a wait looks when the script names no time, and how long a drag takes:
    // long enough for an app screen to appear, as long as a quick swipe.
    static constexpr double kDefaultWaitSeconds = 10;
    static constexpr double kDefaultDragSeconds = 0.3;

    Kind kind { Kind::Expect };
    // 1-based line of the script, and the step as written there (trimmed).
    int line { 0 };
    std::string source;

    // TapText, TapNear, LongPressNear, LongPress, Type, Wait, WaitGone, WaitEnabled,
    // Expect: the text; Screenshot, Dump: the path.
    std::string text;
    // TapPoint: the point; Drag: from and to (from a view, when text is set: to is the
    // offset); Pinch: the centre.
    tov::Point point;
    tov::Point to;
    // Drag from a view: the offset's X (Y) is in percent instead of points, of how far
    // the view scrolls along that axis when it is a scroll view (a timeline: its whole
    // video), else of its size. Such an offset means the same on every screen width.
    bool toXPercent { false };
    bool toYPercent { false };
    // Wait, WaitGone, WaitEnabled, Advance, Drag: seconds.
    double seconds { 0 };
    // Pinch: the fingers' distance apart at the start and at the end.
    double fromDistance { 0 };
    double toDistance { 0 };
    // TapBar, TapCell, TapText, TapNear, LongPressNear: counting from 1 (TapText and
    // the near steps: which of the text's visible views, back to front). TapBar: from the bar's right edge when right.
    int index { 1 };
    bool right { false };
};
