#pragma once

// Private to platform/media. The largest pictures the layer makes: the top level
// (6.2) of H.264 and HEVC, which is what players and phones take at most. Beyond
// it an encoder would also hold gigabytes of pictures in flight (16000x16000 took
// 18.9 GB), so sizes are checked before anything is allocated.
// H.264: at most 139,264 macroblocks of 16x16 a picture (MaxFS) and sqrt(8 x MaxFS)
// = 1,055 macroblocks a side. HEVC: at most 35,651,584 luma samples a picture
// (MaxLumaPs) and sqrt(8 x MaxLumaPs) = 16,888 samples a side.

#include <cstdint>

namespace tov::ff {

inline constexpr int64_t kH264MaxMacroblocks = 139264;
inline constexpr int64_t kH264MaxMacroblocksPerSide = 1055;
inline constexpr int64_t kHEVCMaxLumaSamples = 35651584;
inline constexpr int64_t kHEVCMaxSide = 16888;

// A composition renders no larger than the largest picture either encoder takes.
inline constexpr int64_t kMaxRenderPixels = kHEVCMaxLumaSamples;
inline constexpr int64_t kMaxRenderSide = kHEVCMaxSide;

} // namespace tov::ff
