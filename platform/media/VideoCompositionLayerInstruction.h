#pragma once

// How one track appears during an instruction: its transform (from source
// pixels to render-size pixels), opacity and crop rectangle (in stored-picture
// pixels; outside it the layer is transparent), each set at times or ramped
// linearly over ranges; the latest setting not after t holds at t, a ramp's end
// value until the next setting. Plain value, copied into compositions.

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Geometry.h"
#include "platform/media/MediaRamp.h"
#include "platform/media/MediaTime.h"
#include "platform/media/TimeRange.h"

#include <cstdint>
#include <optional>

namespace tov {

struct VideoCompositionLayerInstruction {
    int32_t trackID { 0 };

    void setTransformAtTime(const AffineTransform& transform, MediaTime time);
    void setTransformRampFromStartTransformToEndTransformTimeRange(const AffineTransform& start, const AffineTransform& end, TimeRange range);
    void setOpacityAtTime(float opacity, MediaTime time);
    void setOpacityRampFromStartOpacityToEndOpacityTimeRange(float start, float end, TimeRange range);
    void setCropRectangleAtTime(const Rect& crop, MediaTime time);
    void setCropRectangleRampFromStartCropRectangleToEndCropRectangleTimeRange(const Rect& start, const Rect& end, TimeRange range);

    // Identity / 1 / no crop before the first setting.
    AffineTransform transformAtTime(MediaTime time) const;
    float opacityAtTime(MediaTime time) const;
    std::optional<Rect> cropRectangleAtTime(MediaTime time) const;

    MediaRamp<AffineTransform> transforms;
    MediaRamp<float> opacities;
    MediaRamp<Rect> cropRectangles;
};

} // namespace tov
