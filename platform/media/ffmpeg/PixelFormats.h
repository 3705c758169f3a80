#pragma once

// Private to platform/media. The layer's pixel formats in FFmpeg terms, and small
// plane operations swscale has no call for (black fill, quarter-turn copies).

#include "platform/media/MediaConstants.h"
#include "platform/media/ffmpeg/FFmpeg.h"

#include <optional>

namespace tov::ff {

AVPixelFormat avPixelFormat(PixelFormat format);
std::optional<PixelFormat> pixelFormatFromAV(AVPixelFormat format);
// The layer's format closest to a decoder's output: 10-bit and deeper sources keep
// their depth in YUV420Planar10, everything else becomes YUV420Planar.
PixelFormat nearestPixelFormat(AVPixelFormat decoded);
int bitDepth(AVPixelFormat format);

// Writes black into every plane of a frame of YUV420P, YUV420P10 or BGRA.
void fillBlack(AVFrame* frame);

} // namespace tov::ff
