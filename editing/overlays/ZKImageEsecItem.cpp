/*
 * Turns an image item into a layer ready to be laid over the video, with the shared fade attached
 * when the item's times allow one.
 */
#include "editing/overlays/ZKImageEsecItem.h"

#include "editing/overlays/ZKLayerEsecAnimations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"

#include <cstdio>

using namespace tov;

std::shared_ptr<Layer> ZKImageEsecItem::buildCompressVideoLayer() const
{
    TOV_ASSERT_MAIN_THREAD("ZKImageEsecItem::buildCompressVideoLayer");
    if (!image)
        return nullptr;
    // Only a rectangle equal to Rect() counts as not placed; one with an origin but no size passes
    // this test.
    if (frame == Rect()) {
        char line[160];
        std::snprintf(line, sizeof line, "%s, you should set frame first", "-[ZKImageEsecItem buildCompressVideoLayer]");
        logLine(line);
        return nullptr;
    }
    auto layer = Layer::create();
    layer->setContents(image);
    layer->setFrame(frame);
    layer->setMasksToBounds(true);
    if (auto fade = makeFadeInFadeOutAnimation()) {
        // The layer's own opacity applies whenever the fade is not running, so the image stays
        // hidden before its start.
        layer->setOpacity(0);
        layer->addMediaAnimation(fade);
    }
    return layer;
}

std::shared_ptr<MediaAnimation> ZKImageEsecItem::makeFadeInFadeOutAnimation() const
{
    return zkFadeInFadeOutAnimation(timeRange, startTimeInTimeline);
}
