/*
 * An HDR picture passes through two conversions, first to BT.709 4:2:0 at the output size and then
 * to BGRA; an SDR picture takes only the second, which then does the scaling too.
 */
#include "platform/media/ffmpeg/ImageMaker.h"

namespace tov::ff {

ErrorOr<std::shared_ptr<Image>> ImageMaker::makeImage(const AVFrame* picture, int width, int height, ImageOrientation orientation)
{
    const AVFrame* source = picture;
    FramePtr mapped;
    if (isHDRTransfer(picture->color_trc)) {
        ColorTarget sdr { AVCOL_PRI_BT709, AVCOL_TRC_BT709, AVCOL_SPC_BT709 };
        mapped = TRY(m_toneMapper.convert(picture, width, height, AV_PIX_FMT_YUV420P, sdr));
        // source only borrows the frame, so mapped has to outlive the second conversion.
        source = mapped.get();
    }
    // FFmpeg's BGRA is cairo's ARGB32 on little-endian machines, alpha 255 everywhere.
    ColorTarget keep { source->color_primaries, source->color_trc, FrameConverter::effectiveMatrix(source) };
    FramePtr bgra = TRY(m_toBGRA.convert(source, width, height, AV_PIX_FMT_BGRA, keep));
    return Image::fromPixels(bgra->width, bgra->height, bgra->data[0], bgra->linesize[0], 1.0, orientation);
}

} // namespace tov::ff
