#pragma once

// Names and numbers the platform's media framework uses in settings and format
// descriptions: media types, container file types, codec and profile names,
// colour tags, audio format ids, channel layout tags and pixel formats. The
// strings are the framework's own values so settings read as they do there.

#include <cstdint>

namespace tov {

enum class MediaType {
    Video,
    Audio,
    Other,
};

constexpr uint32_t fourCC(const char (&s)[5])
{
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

// Container file types.
inline constexpr const char* kFileTypeQuickTimeMovie = "com.apple.quicktime-movie";
inline constexpr const char* kFileTypeMPEG4 = "public.mpeg-4";
inline constexpr const char* kFileTypeAppleM4V = "com.apple.m4v-video";
inline constexpr const char* kFileTypeAppleM4A = "com.apple.m4a-audio";
inline constexpr const char* kFileType3GPP = "public.3gpp";
inline constexpr const char* kFileType3GPP2 = "public.3gpp2";

// Video codecs and profile levels.
inline constexpr const char* kVideoCodecTypeH264 = "avc1";
inline constexpr const char* kVideoCodecTypeHEVC = "hvc1";
inline constexpr const char* kProfileLevelH264BaselineAutoLevel = "H264_Baseline_AutoLevel";
inline constexpr const char* kProfileLevelH264MainAutoLevel = "H264_Main_AutoLevel";
inline constexpr const char* kProfileLevelH264HighAutoLevel = "H264_High_AutoLevel";
inline constexpr const char* kProfileLevelHEVCMainAutoLevel = "HEVC_Main_AutoLevel";
inline constexpr const char* kProfileLevelHEVCMain10AutoLevel = "HEVC_Main10_AutoLevel";

// Encoder speed presets. "veryfast" is the speed/size balance the compression
// benchmark measures against: slower presets shrink files by a few percent at
// several times the time, faster ones lose visibly at phone bit rates.
inline constexpr const char* kX264Preset = "veryfast";
inline constexpr const char* kX265Preset = "veryfast";

// Colour primaries.
inline constexpr const char* kColorPrimariesITU_R_709_2 = "ITU_R_709_2";
inline constexpr const char* kColorPrimariesITU_R_2020 = "ITU_R_2020";
inline constexpr const char* kColorPrimariesSMPTE_C = "SMPTE_C";
inline constexpr const char* kColorPrimariesEBU_3213 = "EBU_3213";
inline constexpr const char* kColorPrimariesP3_D65 = "P3_D65";
// Transfer functions.
inline constexpr const char* kTransferFunctionITU_R_709_2 = "ITU_R_709_2";
inline constexpr const char* kTransferFunctionSMPTE_ST_2084_PQ = "SMPTE_ST_2084_PQ";
inline constexpr const char* kTransferFunctionITU_R_2100_HLG = "ITU_R_2100_HLG";
inline constexpr const char* kTransferFunctionSMPTE_240M_1995 = "SMPTE_240M_1995";
inline constexpr const char* kTransferFunctionLinear = "Linear";
inline constexpr const char* kTransferFunctionIEC_sRGB = "IEC_sRGB";
// YCbCr matrices.
inline constexpr const char* kYCbCrMatrixITU_R_709_2 = "ITU_R_709_2";
inline constexpr const char* kYCbCrMatrixITU_R_601_4 = "ITU_R_601_4";
inline constexpr const char* kYCbCrMatrixITU_R_2020 = "ITU_R_2020";
inline constexpr const char* kYCbCrMatrixSMPTE_240M_1995 = "SMPTE_240M_1995";

// Audio format ids.
inline constexpr uint32_t kAudioFormatLinearPCM = fourCC("lpcm");
inline constexpr uint32_t kAudioFormatMPEG4AAC = fourCC("aac ");
inline constexpr uint32_t kAudioFormatMPEG4AAC_HE = fourCC("aach");

// Audio channel layout tags (high 16 bits: the layout, low 16 bits: channel count).
inline constexpr uint32_t kAudioChannelLayoutTagUseChannelDescriptions = 0;
inline constexpr uint32_t kAudioChannelLayoutTagUseChannelBitmap = 1u << 16;
inline constexpr uint32_t kAudioChannelLayoutTagMono = (100u << 16) | 1;
inline constexpr uint32_t kAudioChannelLayoutTagStereo = (101u << 16) | 2;
inline constexpr uint32_t kAudioChannelLayoutTagMPEG_5_1_A = (121u << 16) | 6; // L R C LFE Ls Rs
inline constexpr uint32_t kAudioChannelLayoutTagMPEG_5_1_D = (124u << 16) | 6; // C L R Ls Rs LFE
inline constexpr uint32_t kAudioChannelLayoutTagDiscreteInOrder = 147u << 16;

// Pixel formats of pixel buffers.
enum class PixelFormat : uint32_t {
    // 8-bit 4:2:0 planar Y, Cb, Cr (video range).
    YUV420Planar = fourCC("y420"),
    // 10-bit 4:2:0 planar, each sample in the low bits of a little-endian 16-bit word.
    YUV420Planar10 = fourCC("y42a"),
    // 32-bit BGRA, premultiplied alpha, one plane.
    BGRA32 = fourCC("BGRA"),
};

} // namespace tov
