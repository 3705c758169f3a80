/*
 * Builds a FrameImageCore through make, with no settings of its own.
 */
#include "timeline/ZKFrameTrrmmImage.h"

std::shared_ptr<ZKFrameTrrmmImage> ZKFrameTrrmmImage::create(const tov::Rect& frame)
{
    return make<ZKFrameTrrmmImage>(frame);
}

ZKFrameTrrmmImage::ZKFrameTrrmmImage()
    : FrameImageCore()
{
}
