/*
 * Builds a title's layer tree and puts its animations on it. The container takes the item's bounds
 * and carries the fade, so the picture and the text appear and vanish together, while the spin and
 * the pop act on the picture alone. Begin times are counted on the timeline's clock, not from the
 * title's own start. Each build reads the item's current fields and makes new layers, so set the
 * fields before building.
 */
#include "editing/overlays/ZKTitleEsecItem.h"

#include "editing/overlays/ZKLayerEsecAnimations.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/Font.h"

#include <numbers>

using namespace tov;

namespace {

constexpr double kLargeFontSize = 64;
constexpr double kFontSize = 54;
// Where the picture's and the text's centres go on the canvas (from its top, as the
// overlay's parent is flipped); the picture sits 20 points left of the middle.
constexpr double kImageCentreY = 270;
constexpr double kImageShiftX = -20;
constexpr double kTextCentreY = 470;
// -1 / 1000: the eye 1000 points in front of the canvas.
constexpr double kPerspective = -0.001;

} // namespace

std::shared_ptr<Layer> ZKTitleEsecItem::buildCompressVideoLayer() const
{
    TOV_ASSERT_MAIN_THREAD("ZKTitleEsecItem::buildCompressVideoLayer");
    auto layer = Layer::create();
    layer->setFrame(bounds);
    layer->setOpacity(0);
    auto imageLayer = makeImageLayer();
    layer->addSublayer(imageLayer);
    layer->addSublayer(makeTextLayer());
    layer->addMediaAnimation(makeFadeInFadeOutAnimation());
    if (animateImage) {
        Transform3D perspective;
        perspective.m34 = kPerspective;
        // Perspective belongs on the container, since it acts on the sublayers; without it a turn
        // about the vertical axis looks like a mere sideways squeeze.
        layer->setSublayerTransform(perspective);
        auto spin = make3DSpinAnimation();
        imageLayer->addMediaAnimation(spin);
        // The pop starts half a second before the spin ends. A 5 s title at 10 s spins from 10.2
        // to 12.2 and pops from 11.7.
        imageLayer->addMediaAnimation(makePopAnimationWithTimingOffset(spin->beginTime + spin->duration - 0.5));
    }
    return layer;
}

std::shared_ptr<Layer> ZKTitleEsecItem::makeImageLayer() const
{
    auto layer = Layer::create();
    layer->setContents(image);
    // Without an image the layer stays, with empty bounds, so the animations still have a target.
    Size size = image ? image->size() : Size();
    layer->setBounds(Rect(0, 0, size.width, size.height));
    layer->setPosition({ bounds.midX() + kImageShiftX, kImageCentreY });
    layer->setAllowsEdgeAntialiasing(true);
    return layer;
}

std::shared_ptr<TextLayer> ZKTitleEsecItem::makeTextLayer() const
{
    double size = useLargeFont ? kLargeFontSize : kFontSize;
    Font font = Font::named(kTitleFontName, size).value_or(Font::boldSystemFont(size));
    AttributedString string(text);
    Color white(1, 1, 1, 1);
    string.addFont(font, 0, text.size());
    string.addColor(white, 0, text.size());
    auto layer = TextLayer::create();
    layer->setFont(font);
    layer->setForegroundColor(white);
    layer->setString(string);
    // Measured only once font and string are set, as the size follows from them.
    Size textSize = layer->preferredSize();
    layer->setBounds(Rect(0, 0, textSize.width, textSize.height));
    layer->setPosition({ bounds.midX(), kTextCentreY });
    layer->setBackgroundColor(Color(0, 0, 0, 0));
    return layer;
}

std::shared_ptr<MediaAnimation> ZKTitleEsecItem::makeFadeInFadeOutAnimation() const { return zkFadeInFadeOutAnimation(timeRange, startTimeInTimeline); }

std::shared_ptr<MediaAnimation> ZKTitleEsecItem::make3DSpinAnimation() const
{
    // Two whole turns end at the starting angle, so nothing jumps when the spin is over.
    auto spin = MediaAnimation::basic(kMediaAnimationKeyPathRotationY, -4 * std::numbers::pi);
    spin->beginTime = startTimeInTimeline.seconds() + 0.2;
    spin->duration = 0.4 * timeRange.duration.seconds();
    spin->removedOnCompletion = false;
    spin->timingFunction = MediaTimingFunction::EaseInEaseOut;
    return spin;
}

std::shared_ptr<MediaAnimation> ZKTitleEsecItem::makePopAnimationWithTimingOffset(double offset) const
{
    auto pop = MediaAnimation::basic(kMediaAnimationKeyPathScale, 1.3);
    pop->beginTime = offset;
    pop->duration = 0.35;
    // The way back doubles the running time to 0.7 s.
    pop->autoreverses = true;
    pop->removedOnCompletion = false;
    pop->timingFunction = MediaTimingFunction::EaseInEaseOut;
    return pop;
}
