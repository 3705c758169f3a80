#pragma once

// One thumbnail of a frame strip: an image view that remembers the strip's time
// tolerance at the moment its image came, so the strip knows when a zoom-in asks for
// a sharper one. Main thread only.

#include "platform/ui/ImageView.h"

#include <optional>

class FrameImageCore : public tov::ImageView {
public:
    // Seconds; none while the view has no image.
    std::optional<double> tolerance;

protected:
    FrameImageCore() = default;
};
