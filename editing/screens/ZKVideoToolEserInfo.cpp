/*
 * Looks the icon up by its name on each call, keeping nothing.
 */
#include "editing/screens/ZKVideoToolEserInfo.h"

#include "platform/ui/ImageResources.h"

std::shared_ptr<tov::Image> ZKVideoToolEserInfo::iconImage() const
{
    return iconImagePath.empty() ? nullptr : tov::ImageResources::named(iconImagePath);
}
