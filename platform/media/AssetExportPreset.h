#pragma once

// The export presets an export session accepts, under the platform's own names,
// and what each one means here: pass-through (the streams are copied, only the
// container changes), three quality levels and five fixed sizes, each a box the
// upright picture is fitted into (never enlarged) plus H.264 and AAC settings.
// Plain immutable values shared by every thread.

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tov {

inline constexpr const char* kAssetExportPresetPassthrough = "AVAssetExportPresetPassthrough";
inline constexpr const char* kAssetExportPresetLowQuality = "AVAssetExportPresetLowQuality";
inline constexpr const char* kAssetExportPresetMediumQuality = "AVAssetExportPresetMediumQuality";
inline constexpr const char* kAssetExportPresetHighestQuality = "AVAssetExportPresetHighestQuality";
inline constexpr const char* kAssetExportPreset640x480 = "AVAssetExportPreset640x480";
inline constexpr const char* kAssetExportPreset960x540 = "AVAssetExportPreset960x540";
inline constexpr const char* kAssetExportPreset1280x720 = "AVAssetExportPreset1280x720";
inline constexpr const char* kAssetExportPreset1920x1080 = "AVAssetExportPreset1920x1080";
inline constexpr const char* kAssetExportPreset3840x2160 = "AVAssetExportPreset3840x2160";

struct AssetExportPreset {
    enum class Kind { Passthrough,
        Quality,
        FixedSize };

    std::string name;
    Kind kind { Kind::Passthrough };
    // The box (landscape; turned for portrait pictures) the picture is fitted into;
    // 0 × 0 keeps the source's size.
    int boxWidth { 0 };
    int boxHeight { 0 };
    // Video bit rate = width × height × frame rate × this, capped at kMaxVideoBitRate.
    double bitsPerPixel { 0 };
    std::string profileLevel;
    // Frame rates above this are halved until they fit; 0 keeps the source's rate.
    double maxFrameRate { 0 };
    int64_t audioBitRate { 0 };

    static constexpr int64_t kMaxVideoBitRate = 40'000'000;

    // Null for an unknown name.
    static const AssetExportPreset* named(const std::string& name);
    // Every preset, in the order above.
    static const std::vector<AssetExportPreset>& all();

    bool isPassthrough() const { return kind == Kind::Passthrough; }
    // The size of the exported upright picture: the source fitted into the box
    // (aspect kept, never enlarged), each side rounded down to even.
    Size outputSize(Size uprightSource) const;
    double outputFrameRate(double sourceFrameRate) const;
    int64_t videoBitRate(Size outputSize, double frameRate) const;
};

} // namespace tov
