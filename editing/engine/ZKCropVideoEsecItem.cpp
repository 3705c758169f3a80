/*
 * Derives the render size and layer transform of a clip from its crop rectangle, falling back to
 * the whole picture when there is no crop.
 */
#include "editing/engine/ZKCropVideoEsecItem.h"

#include "editing/engine/ZKOrientationEsecTool.h"

using namespace tov;

std::shared_ptr<ZKCropVideoEsecItem> ZKCropVideoEsecItem::videoItemWithURL(const std::string& url)
{
    return std::shared_ptr<ZKCropVideoEsecItem>(new ZKCropVideoEsecItem(url));
}

bool ZKCropVideoEsecItem::isKindOfMyClass(const ZKMediaEsecItem& other) const { return dynamic_cast<const ZKCropVideoEsecItem*>(&other); }

Size ZKCropVideoEsecItem::naturalSizeAfterCompressVideoCrop() const { return hasCrop() ? cropVideoFrame.size : naturalSize(); }

// Tests hasCrop just as the size does, so the two agree: a 0 x 100 rectangle at (50, 50) gives the
// natural size and offset (0, 0).
Point ZKCropVideoEsecItem::cropOffsetAfterCrop() const { return hasCrop() ? cropVideoFrame.origin : Point { 0, 0 }; }

AffineTransform ZKCropVideoEsecItem::finalTrasformForCompressVideoAfterCurrentCrop() const
{
    auto track = firstVideoTrack();
    if (!track)
        return AffineTransform::identity();
    return ZKOrientationEsecTool::finalTransformForCompressVideoAssetTrackWithScaleWithCropOffset(track, 1.0, cropOffsetAfterCrop());
}
