#pragma once

// Named images from the app's resource folder: "icon" finds icon@3x.png, icon@2x.png,
// icon.png (the screen's scale first, then larger, then smaller), then JPEG, then
// icon.svg rendered through librsvg at the screen's scale. Loaded images are cached
// by name and scale. Names are plain file names: one with a "/" or ".." finds nothing.
// Main thread only. The folder is the one set here, else $TOVANIQUE_RESOURCES.

#include "platform/foundation/ErrorOr.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tov {

class Image;

class ImageResources {
public:
    static void setResourceRoot(std::optional<std::string> path);
    static std::optional<std::string> resourceRoot();

    // scale 0: the main screen's. Null when no such image exists or it does not decode.
    static std::shared_ptr<Image> named(std::string_view name, double scale = 0);
    // Renders an SVG file at its intrinsic size in points, at the scale.
    static ErrorOr<std::shared_ptr<Image>> loadSVG(const std::string& path, double scale);
    static void clearCache();
};

} // namespace tov
