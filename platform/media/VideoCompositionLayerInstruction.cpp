/*
 * Stores and reads a layer's transform, opacity and crop over time. Each property has its own ramp
 * object, so setting one never disturbs the others; setters pass their values straight on, and
 * getters supply the default where the ramp has no value for the time.
 */
#include "platform/media/VideoCompositionLayerInstruction.h"

namespace tov {

void VideoCompositionLayerInstruction::setTransformAtTime(const AffineTransform& transform, MediaTime time) { transforms.setAtTime(transform, time); }

void VideoCompositionLayerInstruction::setTransformRampFromStartTransformToEndTransformTimeRange(const AffineTransform& start, const AffineTransform& end,
    TimeRange range)
{
    transforms.rampOverTimeRange(start, end, range);
}

void VideoCompositionLayerInstruction::setOpacityAtTime(float opacity, MediaTime time) { opacities.setAtTime(opacity, time); }

void VideoCompositionLayerInstruction::setOpacityRampFromStartOpacityToEndOpacityTimeRange(float start, float end, TimeRange range)
{
    opacities.rampOverTimeRange(start, end, range);
}

void VideoCompositionLayerInstruction::setCropRectangleAtTime(const Rect& crop, MediaTime time) { cropRectangles.setAtTime(crop, time); }

void VideoCompositionLayerInstruction::setCropRectangleRampFromStartCropRectangleToEndCropRectangleTimeRange(const Rect& start, const Rect& end, TimeRange range)
{
    cropRectangles.rampOverTimeRange(start, end, range);
}

AffineTransform VideoCompositionLayerInstruction::transformAtTime(MediaTime time) const
{
    // The ramp gives no value before its first setting, so the layer then keeps its source pixel
    // positions.
    return transforms.valueAtTime(time).value_or(AffineTransform::identity());
}

float VideoCompositionLayerInstruction::opacityAtTime(MediaTime time) const { return opacities.valueAtTime(time).value_or(1.0f); }

// No default is put in here: an empty result means uncropped, which callers must tell apart from a
// rectangle.
std::optional<Rect> VideoCompositionLayerInstruction::cropRectangleAtTime(MediaTime time) const { return cropRectangles.valueAtTime(time); }

} // namespace tov
