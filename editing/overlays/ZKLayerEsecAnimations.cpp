/*
 * Builds the opacity animation from an item's range and timeline position.
 */
#include "editing/overlays/ZKLayerEsecAnimations.h"

using namespace tov;

std::shared_ptr<MediaAnimation> zkFadeInFadeOutAnimation(const TimeRange& range, MediaTime startTimeInTimeline)
{
    if (!range.isValid() || !range.duration.isNumeric() || !startTimeInTimeline.isNumeric())
        return nullptr;
    // Key times are fractions of the duration: 8 s starting at 10 s is opaque from 12 to 16 s and
    // transparent again at 18 s.
    auto fade = MediaAnimation::keyframe(kMediaAnimationKeyPathOpacity, { 0, 1, 1, 0 }, { 0, 0.25, 0.75, 1.0 });
    fade->beginTime = startTimeInTimeline.seconds();
    fade->duration = range.duration.seconds();
    fade->removedOnCompletion = false;
    return fade;
}
