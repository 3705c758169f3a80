/*
 * Turns a file path into a picture in two steps: the type table picks an image name, then the
 * toolkit's named images supply the picture.
 */
#include "library/screens/ZKOSFileEoesIcons.h"

#include "library/items/ZKOSFileEoesUtils.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/ImageResources.h"

std::shared_ptr<tov::Image> ZKOSFileEoesIcons::fileTypeCompressVideoIconImageForFilePath(std::string_view path)
{
    TOV_ASSERT_MAIN_THREAD("ZKOSFileEoesIcons::fileTypeCompressVideoIconImageForFilePath");
    return tov::ImageResources::named(ZKOSFileEoesUtils::fileTypeIconImageNameForFilePath(path));
}

std::shared_ptr<tov::Image> ZKOSFileEoesIcons::formatImageForFilePath(std::string_view path)
{
    TOV_ASSERT_MAIN_THREAD("ZKOSFileEoesIcons::formatImageForFilePath");
    auto name = ZKOSFileEoesUtils::formatImageNameForFilePath(path);
    // Without a name the toolkit is not asked, and the caller gets null.
    return name ? tov::ImageResources::named(*name) : nullptr;
}
