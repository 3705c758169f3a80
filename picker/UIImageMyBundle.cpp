/*
 * Looks an image up in two places in turn; a picker-bundle file that exists but does not decode
 * also falls through to the main bundle.
 */
#include "picker/UIImageMyBundle.h"

#include "picker/NSBundleFenwaImagePicker.h"
#include "platform/foundation/Bundle.h"

namespace MyBundle {

namespace {

// Picker images are drawn at twice the point size.
constexpr double kPickerImageScale = 2.0;

// "arrow@2x" becomes "arrow"; a name without the suffix comes back unchanged.
std::string withoutScaleSuffix(std::string name)
{
    if (auto at = name.find("@2x"); at != std::string::npos)
        name.erase(at, 3);
    return name;
}

}

std::shared_ptr<tov::Image> fenwa_imageNamedFromMyBundle(const std::string& name)
{
    if (name.empty())
        return nullptr;
    if (auto bundle = FenwaImagePicker::fenwa_imagePickerBundle()) {
        if (auto path = bundle->pathForResource(name + "@2x", "png")) {
            if (auto image = tov::Image::fromFile(*path, kPickerImageScale); !image.isError())
                return image.releaseValue();
        }
    }
    if (auto resource = tov::Bundle::main()->imageResource(withoutScaleSuffix(name))) {
        // The scale comes from the resource that was found, not from the picker's fixed 2.
        if (auto image = tov::Image::fromFile(resource->path, resource->scale); !image.isError())
            return image.releaseValue();
    }
    return nullptr;
}

}
