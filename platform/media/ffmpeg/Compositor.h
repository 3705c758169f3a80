#pragma once

// Private to platform/media. Renders one output frame of a video composition:
// a black canvas at the render size, then each layer's picture placed by its
// transform (source pixels to canvas pixels) with its opacity, the first layer
// on top. Everything stays in YUV 4:2:0 (8 or 10 bits). A layer whose transform
// is a quarter turn or flip plus a scale and a move (the orientation fixes and
// fits that exports use) is turned by an exact plane remap and sized by
// swscale; any other transform is sampled per pixel. A crop rectangle (stored
// pixels, rounded to whole ones) keeps only that part of a layer's picture;
// the rest of the layer is transparent. Owned by one stage thread.

#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Geometry.h"
#include "platform/media/ffmpeg/FFmpeg.h"
#include "platform/media/ffmpeg/FrameConverter.h"

#include <optional>
#include <vector>

namespace tov::ff {

class Compositor {
public:
    struct Layer {
        const AVFrame* picture;
        AffineTransform transform;
        float opacity;
        std::optional<Rect> crop {};
    };

    // scalerThreads: slice threads for sizing pictures (FrameConverter).
    Compositor(int width, int height, AVPixelFormat format, unsigned scalerThreads = 1);
    // layers: the first is on top. The result is a new frame.
    ErrorOr<FramePtr> render(const std::vector<Layer>& layers);

private:
    ErrorOr<void> drawLayer(AVFrame* canvas, const Layer& layer);
    ErrorOr<void> drawAxisAligned(AVFrame* canvas, const AVFrame* picture, const AffineTransform& transform);
    void drawSampled(AVFrame* canvas, const AVFrame* picture, const AffineTransform& transform, float opacity);

    int m_width;
    int m_height;
    AVPixelFormat m_format;
    FrameConverter m_normalizer;
    FrameConverter m_scaler;
};

} // namespace tov::ff
