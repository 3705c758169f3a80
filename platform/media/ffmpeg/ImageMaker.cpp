#include "platform/media/ffmpeg/ImageMaker.h"

#include <cmath>

namespace tov::ff {

ErrorOr<std::shared_ptr<Image>> ImageMaker::makeImage(const AVFrame* picture, int width, int height, ImageOrientation orientation)
{
    const AVFrame* source = picture;
    FramePtr mapped;
    if (isHDRTransfer(picture->color_trc)) {
        ColorTarget sdr { AVCOL_PRI_BT709, AVCOL_TRC_BT709, AVCOL_SPC_BT709 };
        mapped = TRY(m_toneMapper.convert(picture, width, height, AV_PIX_FMT_YUV420P, sdr));
        source = mapped.get();
    }
    // FFmpeg's BGRA is cairo's ARGB32 on little-endian machines, alpha 255 everywhere.
    ColorTarget keep { source->color_primaries, source->color_trc, FrameConverter::effectiveMatrix(source) };
    FramePtr bgra = TRY(m_toBGRA.convert(source, width, height, AV_PIX_FMT_BGRA, keep));
    return Image::fromPixels(bgra->width, bgra->height, bgra->data[0], bgra->linesize[0], 1.0, orientation);
}

ImageOrientation orientationForTransform(double a, double b, double c, double d)
{
    auto is = [](double v, int target) { return std::abs(v - target) < 1e-6; };
    if (is(a, 1) && is(b, 0) && is(c, 0) && is(d, 1))
        return ImageOrientation::Up;
    if (is(a, -1) && is(b, 0) && is(c, 0) && is(d, -1))
        return ImageOrientation::Down;
    // A quarter turn clockwise for display: (x, y) -> (-y, x).
    if (is(a, 0) && is(b, 1) && is(c, -1) && is(d, 0))
        return ImageOrientation::Right;
    if (is(a, 0) && is(b, -1) && is(c, 1) && is(d, 0))
        return ImageOrientation::Left;
    if (is(a, -1) && is(b, 0) && is(c, 0) && is(d, 1))
        return ImageOrientation::UpMirrored;
    if (is(a, 1) && is(b, 0) && is(c, 0) && is(d, -1))
        return ImageOrientation::DownMirrored;
    if (is(a, 0) && is(b, 1) && is(c, 1) && is(d, 0))
        return ImageOrientation::LeftMirrored;
    if (is(a, 0) && is(b, -1) && is(c, -1) && is(d, 0))
        return ImageOrientation::RightMirrored;
    return ImageOrientation::Up;
}

} // namespace tov::ff
