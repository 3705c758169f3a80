#pragma once

// What the opener of a bottom sheet hears: OK, once the sheet has accepted the choice
// and started to slide out. The action is the marked row for a sheet that keeps the
// base's OK step (the codec sheet) and -1 for the sheets that write their parameter;
// openers tell the sheets apart by their class. Cancel, a tap on the dim and a drag
// to close send nothing. Called on the main thread; the sheet holds its delegate
// weakly and stays alive for the call.

#include <cstdint>

class ZKOSBaseActionEmslSheet;

class ZKOSBaseActionSheetEmslDelegate {
public:
    virtual ~ZKOSBaseActionSheetEmslDelegate() = default;
    virtual void baseDoneButtonPressedAction(int64_t, ZKOSBaseActionEmslSheet&) { }
};
