#pragma once

// The library's bridge to saving files into the photo library (the device's shared
// library, no album). Completions run on a background queue of the photo library,
// or at once on the caller's thread when there is no access or no library.

#include "platform/foundation/Error.h"

#include <functional>
#include <optional>
#include <string>

class ZKPhotoSaveEoesUtil {
public:
    using Complete = std::function<void(bool success, std::optional<tov::Error> error)>;

    static void saveImageFilePathComplete(const std::string& path, Complete complete);
    static void saveVideoFilePathComplete(const std::string& path, Complete complete);
};
