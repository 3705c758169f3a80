#pragma once

// One tool or menu entry: its name, the title under its icon, whether it is
// available, its position (the crop menu keeps the ratio index there), the icon's
// image name, sub-tools and free-form extra information. A plain record; main thread.

#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace tov {
class Image;
}

class ZKVideoToolEserInfo {
public:
    std::string toolName;
    std::string title;
    bool available { false };
    double dockedNumber { 0 };
    // Empty: no icon.
    std::string iconImagePath;
    std::vector<std::shared_ptr<ZKVideoToolEserInfo>> subtools;
    tov::Value::Dictionary optionalInfo;

    // The image named iconImagePath (null without one).
    std::shared_ptr<tov::Image> iconImage() const;
};
