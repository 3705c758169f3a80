#pragma once

// Private to platform/media. The software tone-mapping path used when this
// libavfilter has no zscale: per pixel, BT.2020 YCbCr to R'G'B', the PQ or HLG
// transfer inverted to linear light (100 nits = 1.0), BT.2020 to BT.709
// primaries, Hable's curve, the BT.709 transfer, and BT.709 YCbCr in video
// range; swscale then sizes the result. Slower than zscale; it follows the
// zscale + tonemap chain closely (within a few code values on test patches).

#include "platform/foundation/ErrorOr.h"
#include "platform/media/ffmpeg/FFmpeg.h"

namespace tov::ff {

class ToneMapper {
public:
    // source: 4:2:0 planar at 8 or 10 bits, tagged PQ or HLG.
    static ErrorOr<FramePtr> toneMapToBT709(const AVFrame* source, int width, int height, AVPixelFormat format);
};

} // namespace tov::ff
