/*
 * Turns a numeric type into a concrete composition builder, handed back through the base class
 * pointer so that callers depend only on ZKCompositionEsecBuilder. The timeline passes straight on
 * to the chosen builder's init function; the image-layer builder, for one, just stores it there
 * and makes its tracks when buildCompressVideoComposition is called. The overlay builder has no
 * number here and has to be created directly.
 */
#include "editing/overlays/ZKCompositionEsecBuilderFactory.h"

#include "editing/engine/ZKBasicCompositionEsecBuilder.h"
#include "editing/engine/ZKCropCompositionEsecBuilder.h"
#include "editing/engine/ZKGearSpeedEsecCompositionBuilder.h"
#include "editing/engine/ZKMergeCompositionEsecBuilder.h"
#include "editing/engine/ZKRotateCompositionEsecBuilder.h"
#include "editing/engine/ZKTrimCompositionEsecBuilder.h"
#include "editing/overlays/ZKImageLayerCompositionEsecBuilder.h"
#include "platform/foundation/MainThread.h"

std::shared_ptr<ZKCompositionEsecBuilder> ZKCompositionEsecBuilderFactory::builderCompressVideoForTimelineWithType(std::shared_ptr<ZKTimelineEsec> timeline,
    unsigned type) const
{
    TOV_ASSERT_MAIN_THREAD("ZKCompositionEsecBuilderFactory::builderCompressVideoForTimelineWithType");
    switch (type) {
    case 0:
        return ZKBasicCompositionEsecBuilder::initWithCompressVideoTimeline(std::move(timeline));
    case 1:
        return ZKMergeCompositionEsecBuilder::initWithCompressVideoTimeline(std::move(timeline));
    case 2:
        return ZKRotateCompositionEsecBuilder::initWithCompressVideoTimeline(std::move(timeline));
    case 3:
        return ZKImageLayerCompositionEsecBuilder::initWithCompressVideoTimeline(std::move(timeline));
    case 4:
        return ZKTrimCompositionEsecBuilder::initWithCompressVideoTimeline(std::move(timeline));
    case 5:
        return ZKCropCompositionEsecBuilder::initWithCompressVideoTimeline(std::move(timeline));
    case 6:
        return ZKGearSpeedEsecCompositionBuilder::initWithCompressVideoTimeline(std::move(timeline));
    default:
        // type is unsigned, so a negative number passed in arrives as a very large one and ends
        // here too. Callers must test the result before using it.
        return nullptr;
    }
}
