/*
 * Maps a numeric type to a trim or crop builder and hands the timeline on to it. Another type
 * gives null, and so does builderCompressVideoForTimeline, which asks for type 1; callers must
 * test the result before building.
 */
#include "editing/engine/ZKCompositionEsecBuilderFactory.h"

#include "editing/engine/ZKCropCompositionEsecBuilder.h"
#include "editing/engine/ZKTrimCompositionEsecBuilder.h"

std::shared_ptr<ZKCompositionEsecBuilder> ZKCompositionEsecBuilderFactory::builderCompressVideoForTimelineWithType(std::shared_ptr<ZKTimelineEsec> timeline,
    unsigned type) const
{
    switch (type) {
    case 4:
        return ZKTrimCompositionEsecBuilder::initWithCompressVideoTimeline(std::move(timeline));
    case 5:
        return ZKCropCompositionEsecBuilder::initWithCompressVideoTimeline(std::move(timeline));
    default:
        // FIXME: types 0-3 and 6 (basic, merge, rotate, image layer, speed) come with their builders.
        return nullptr;
    }
}
