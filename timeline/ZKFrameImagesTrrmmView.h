#pragma once

// The trim timeline's frame strip: thumbnails at the strip's height.

#include "timeline/FrameImagesCore.h"

#include <memory>

class ZKFrameImagesTrrmmView final : public FrameImagesCore {
public:
    static std::shared_ptr<ZKFrameImagesTrrmmView> create(const tov::Rect& frame = {});
    std::string className() const override { return "ZKFrameImagesTrrmmView"; }

private:
    friend class tov::View;
    ZKFrameImagesTrrmmView();
    std::shared_ptr<FrameImageCore> makeThumbnailView() const override;
};
