#pragma once

// A short text that shows over a view and goes away by itself: a text-only progress
// HUD with the message in its details label (any number of lines), shown with a
// fade, hidden with a fade after the given time and then removed from the view.
// Main thread only; the view holds the toast while it shows.

#include "platform/ui/ProgressHUD.h"

#include <memory>
#include <string>

namespace tov {

class Toast {
public:
    // Null view: the application's first window. Returns the HUD (null without a view).
    static std::shared_ptr<ProgressHUD> show(const std::shared_ptr<View>& view, const std::string& message,
        double seconds);
};

} // namespace tov
