/*
 * Binds the shared FrameImagesCore to kTrimTimelineFamily and overrides its thumbnail hook, which
 * returns a ZKFrameTrrmmImage as a plain FrameImageCore pointer.
 */
#include "timeline/ZKFrameImagesTrrmmView.h"

#include "timeline/ZKFrameTrrmmImage.h"

std::shared_ptr<ZKFrameImagesTrrmmView> ZKFrameImagesTrrmmView::create(const tov::Rect& frame)
{
    return make<ZKFrameImagesTrrmmView>(frame);
}

ZKFrameImagesTrrmmView::ZKFrameImagesTrrmmView()
    : FrameImagesCore(kTrimTimelineFamily)
{
}

std::shared_ptr<FrameImageCore> ZKFrameImagesTrrmmView::makeThumbnailView() const
{
    return ZKFrameTrrmmImage::create();
}
