#pragma once

// Private to platform/media. HDR to BT.709 SDR in software, FrameConverter's path
// where libavfilter has no zscale; its zscale graph follows the same steps:
//  1. BT.2020 non-constant-luminance YCbCr (video or full range) to R'G'B';
//  2. display light, 1.0 = 100 cd/m²: the PQ EOTF, or HLG's BT.2100 EOTF (inverse
//     OETF, then the OOTF on the scene's luminance for its 1000 cd/m² reference
//     display: system gamma 1.2, applied to luminance so that hue holds);
//  3. BT.2020 to BT.709 primaries;
//  4. Hable's curve on the brightest component, normalised to signalPeak, the
//     other components scaled by the same factor (hue and saturation kept);
//  5. clipped to [0, 1]: BT.709 cannot show colours outside its gamut or above
//     its peak, and negative light encoded as is gives codes beyond the legal range;
//  6. the inverse of BT.1886's EOTF (gamma 2.4: how SDR displays show BT.709 video),
//     BT.709 YCbCr in video range. swscale then sizes the result.
// Per pixel and slower than zscale.

#include "platform/foundation/ErrorOr.h"
#include "platform/media/ffmpeg/FFmpeg.h"

namespace tov::ff {

class ToneMapper {
public:
    // source: 4:2:0 planar at 8 or 10 bits, tagged PQ or HLG.
    static ErrorOr<FramePtr> toneMapToBT709(const AVFrame* source, int width, int height, AVPixelFormat format);

    // The brightest light the picture holds, in units of 100 cd/m²: its content
    // light level (MaxCLL), else its mastering display's peak, else 1000 cd/m²
    // (HLG's reference display, and what PQ video is usually graded on).
    static double signalPeak(const AVFrame* source);
};

} // namespace tov::ff
