#pragma once

// The one table of what the screen audit lets pass by design: labels the app's
// screens make truncate (a file name cut in the middle to fit its row), each named
// by its screen and its view, with the reason. Everything else the audit finds is a
// fault. Plain data; any thread.

#include "platform/ui/ScreenAudit.h"

#include <vector>

class AuditExceptions {
public:
    struct Entry {
        tov::ScreenAudit::Check check;
        // The screen's class, as findings name it ("*" for any screen).
        const char* screen;
        // The view: its class or accessibility identifier, or those of an ancestor.
        const char* view;
        const char* reason;
    };

    static const std::vector<Entry>& table();
    static bool accepts(const tov::ScreenAudit::Finding& finding);
};
