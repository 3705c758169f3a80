#pragma once

// The window host without a display: renders the key window (or any window) at the
// screen's scale into a Snapshot or a PNG file, on request. Main thread only.

#include "platform/foundation/ErrorOr.h"
#include "platform/ui/Snapshot.h"

#include <memory>
#include <string>

namespace tov {

class Window;

class HeadlessHost {
public:
    // scale 0 means the main screen's scale.
    static ErrorOr<std::unique_ptr<Snapshot>> render(Window& window, double scale = 0);
    // Renders the key window to a new PNG file.
    static ErrorOr<void> writeKeyWindowPNG(const std::string& path, double scale = 0);
};

} // namespace tov
