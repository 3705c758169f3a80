#pragma once

// Loads the picker's images: "<name>@2x.png" from the picker's resource bundle, else
// the app's own image of that name from the main bundle. Any thread (images are
// immutable and the bundles thread-safe); the picker's screens call it on main.

#include "platform/graphics/Image.h"

#include <memory>
#include <string>

namespace MyBundle {

// The image, or null when neither bundle has one that decodes.
std::shared_ptr<tov::Image> fenwa_imageNamedFromMyBundle(const std::string& name);

}
