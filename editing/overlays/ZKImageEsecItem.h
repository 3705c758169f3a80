#pragma once

// A picture laid over the video by the image-layer builder: the image, where it
// goes (frame, in render-size pixels; zero means "not placed yet") and, through the
// timeline item's range and position, when it fades in and out. Main thread.

#include "editing/engine/ZKTimelineEsecItem.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/MediaAnimation.h"

#include <memory>

class ZKImageEsecItem : public ZKTimelineEsecItem {
public:
    static std::shared_ptr<ZKImageEsecItem> initWithImage(std::shared_ptr<tov::Image> image)
    {
        auto item = std::make_shared<ZKImageEsecItem>();
        item->image = std::move(image);
        return item;
    }

    std::shared_ptr<tov::Image> image;
    tov::Rect frame;

    // Null without an image, and (logged) while the frame is zero. The layer shows
    // the image in frame, clipped to it; with a fade it starts transparent.
    std::shared_ptr<tov::Layer> buildCompressVideoLayer() const;
    // Opacity 0, 1, 1, 0 at 0, 25, 75 and 100 % of the range, from the item's timeline
    // position; null without a valid range or position (the image then stays shown).
    std::shared_ptr<tov::MediaAnimation> makeFadeInFadeOutAnimation() const;
};
