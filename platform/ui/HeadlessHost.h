#pragma once

// The window host without a display: renders the key window (or any window) at the
// screen's scale into a Snapshot or a PNG file, on request, through the layers' kept
// drawings, or afresh with the reference renderer (to compare). Main thread only.

#include "platform/foundation/ErrorOr.h"
#include "platform/ui/Snapshot.h"

#include <memory>
#include <string>

namespace tov {

class Window;

class HeadlessHost {
public:
    enum class Renderer { Retained,
        Reference };
    // scale 0 means the main screen's scale.
    static ErrorOr<std::unique_ptr<Snapshot>> render(Window& window, double scale = 0, Renderer renderer = Renderer::Retained);
    // Renders the key window to a new PNG file.
    static ErrorOr<void> writeKeyWindowPNG(const std::string& path, double scale = 0);
};

} // namespace tov
