#pragma once

// Loads the picker's images: "<name>@2x.png" from the picker's resource bundle, else
// the app's own image of that name from the main bundle; and turns GIF data into an
// animated image for the previews. Any thread (images are immutable, the bundles and
// the configuration thread-safe); the picker's screens call it on main.

#include "platform/graphics/Image.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace MyBundle {

// The image, or null when neither bundle has one that decodes. Each file is decoded
// once and kept (at most kMaxCachedBundleImages of them, the oldest dropped first).
std::shared_ptr<tov::Image> fenwa_imageNamedFromMyBundle(const std::string& name);
inline constexpr size_t kMaxCachedBundleImages = 64;
// Images kept by fenwa_imageNamedFromMyBundle.
size_t fenwa_cachedBundleImageCount();

// The GIF as an animated image that keeps at most about gifPreviewMaxImagesCount
// frames (50 when unset): every step-th frame, each counted step times as long (at
// most three times), at the device's scale. Data of one frame, or of another image
// format, gives the plain image; empty or undecodable data gives null. The frames
// come from the graphics module's GIF decoder, which already turns delays under two
// hundredths into a tenth of a second.
std::shared_ptr<tov::Image> fenwa_animatedGIFWithData(std::span<const uint8_t> data);

// How long frame index of an animated image is shown: its delay, or 0.1 s when it has
// none or one below 0.011 s (players show such frames for a tenth of a second).
float fenwa_frameDurationAtIndexSource(size_t index, const tov::Image& source);

}
