/*
 * Builds a FrameImageCore through make, with no settings of its own.
 */
#include "timeline/ZKOSFrameDoesImage.h"

std::shared_ptr<ZKOSFrameDoesImage> ZKOSFrameDoesImage::create(const tov::Rect& frame)
{
    return make<ZKOSFrameDoesImage>(frame);
}

ZKOSFrameDoesImage::ZKOSFrameDoesImage()
    : FrameImageCore()
{
}
