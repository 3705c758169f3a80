#pragma once

// A title over the overlay builder's video: a picture above a line of white bold text
// on a 1280 x 720 canvas, fading in and out over the item's range from its timeline
// position; with animateImage the picture spins twice about its vertical axis (drawn
// in perspective) and then pops. Main thread.

#include "editing/engine/ZKTimelineEsecItem.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/MediaAnimation.h"
#include "platform/ui/TextLayer.h"

#include <memory>
#include <string>

class ZKTitleEsecItem : public ZKTimelineEsecItem {
public:
    static std::shared_ptr<ZKTitleEsecItem> titleItemWithCompressVideoTextImage(const std::string& text, std::shared_ptr<tov::Image> image)
    {
        return initWithTextImage(text, std::move(image));
    }
    static std::shared_ptr<ZKTitleEsecItem> initWithTextImage(const std::string& text, std::shared_ptr<tov::Image> image)
    {
        auto item = std::make_shared<ZKTitleEsecItem>();
        item->text = text;
        item->image = std::move(image);
        return item;
    }

    std::string text;
    std::shared_ptr<tov::Image> image;
    tov::Rect bounds { 0, 0, 1280, 720 };
    std::string identifier;
    bool animateImage { false };
    bool useLargeFont { false };

    // Transparent until its fade runs; holds the picture, then the text.
    std::shared_ptr<tov::Layer> buildCompressVideoLayer() const;
    std::shared_ptr<tov::Layer> makeImageLayer() const;
    std::shared_ptr<tov::TextLayer> makeTextLayer() const;
    std::shared_ptr<tov::MediaAnimation> makeFadeInFadeOutAnimation() const;
    std::shared_ptr<tov::MediaAnimation> make3DSpinAnimation() const;
    std::shared_ptr<tov::MediaAnimation> makePopAnimationWithTimingOffset(double offset) const;

    // The design's face, through the toolkit's substitute table to an installed bold sans.
    static constexpr const char* kTitleFontName = "GillSans-Bold";
};
