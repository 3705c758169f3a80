#pragma once

// The waiting HUD of a compress run, shared by the compress screen and the batch image
// screen: over the application's window, a ring for the progress, "Compressing" and
// "Please do not leave the app" in black, and a Cancel button. Removed from the window
// when hidden. Main thread only; the window holds the HUD, callers keep it weakly.

#include "platform/ui/ProgressHUD.h"

#include <functional>
#include <memory>

namespace ZKCompressWaitingEmslHUD {

// Shows the HUD; cancel runs on a tap of its button. Null when there is no window.
std::shared_ptr<tov::ProgressHUD> show(std::function<void()> cancel);

}
