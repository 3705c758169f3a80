#pragma once

// A video clip with a crop rectangle in pixels of the upright picture (origin at
// its top-left corner; a zero width or height means no crop), used as given:
// it is not clamped to the frame. From it come the picture size after the crop,
// the crop's origin and the layer transform that turns the frame upright and
// moves that origin to (0, 0). Main thread.

#include "editing/engine/ZKVideoEsecItem.h"
#include "platform/graphics/AffineTransform.h"

class ZKCropVideoEsecItem : public ZKVideoEsecItem {
public:
    static std::shared_ptr<ZKCropVideoEsecItem> videoItemWithURL(const std::string& url);

    tov::Rect cropVideoFrame { 0, 0, 0, 0 };
    void setCropVideoFrame(const tov::Rect& frame) { cropVideoFrame = frame; }

    tov::Size naturalSizeAfterCompressVideoCrop() const;
    tov::Point cropOffsetAfterCrop() const;
    tov::AffineTransform finalTrasformForCompressVideoAfterCurrentCrop() const;

protected:
    using ZKVideoEsecItem::ZKVideoEsecItem;
    bool isKindOfMyClass(const ZKMediaEsecItem& other) const override;

private:
    bool hasCrop() const { return cropVideoFrame.size.width != 0 && cropVideoFrame.size.height != 0; }
};
