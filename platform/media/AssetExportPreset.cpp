#include "platform/media/AssetExportPreset.h"

#include "platform/media/MediaConstants.h"

#include <algorithm>
#include <cmath>

namespace tov {

const std::vector<AssetExportPreset>& AssetExportPreset::all()
{
    using Kind = AssetExportPreset::Kind;
    // Bits per pixel and frame: 0.05 (low) looks soft but watchable on a phone at
    // 640 × 360, 0.08 and 0.1 are the usual "good" streaming levels, 0.12 keeps
    // highest quality near the source's look. Low and medium cap the frame rate at
    // 30 fps, as small previews do not need more.
    static const std::vector<AssetExportPreset> presets {
        { kAssetExportPresetPassthrough, Kind::Passthrough, 0, 0, 0, "", 0, 0 },
        { kAssetExportPresetLowQuality, Kind::Quality, 640, 360, 0.05, kProfileLevelH264BaselineAutoLevel, 30, 64'000 },
        { kAssetExportPresetMediumQuality, Kind::Quality, 960, 540, 0.08, kProfileLevelH264MainAutoLevel, 30, 96'000 },
        { kAssetExportPresetHighestQuality, Kind::Quality, 0, 0, 0.12, kProfileLevelH264HighAutoLevel, 0, 128'000 },
        { kAssetExportPreset640x480, Kind::FixedSize, 640, 480, 0.1, kProfileLevelH264MainAutoLevel, 0, 128'000 },
        { kAssetExportPreset960x540, Kind::FixedSize, 960, 540, 0.1, kProfileLevelH264HighAutoLevel, 0, 128'000 },
        { kAssetExportPreset1280x720, Kind::FixedSize, 1280, 720, 0.1, kProfileLevelH264HighAutoLevel, 0, 128'000 },
        { kAssetExportPreset1920x1080, Kind::FixedSize, 1920, 1080, 0.1, kProfileLevelH264HighAutoLevel, 0, 128'000 },
        { kAssetExportPreset3840x2160, Kind::FixedSize, 3840, 2160, 0.1, kProfileLevelH264HighAutoLevel, 0, 128'000 },
    };
    return presets;
}

const AssetExportPreset* AssetExportPreset::named(const std::string& name)
{
    for (const auto& preset : all()) {
        if (preset.name == name)
            return &preset;
    }
    return nullptr;
}

Size AssetExportPreset::outputSize(Size source) const
{
    double width = std::abs(source.width);
    double height = std::abs(source.height);
    if (width <= 0 || height <= 0)
        return {};
    double scale = 1;
    if (boxWidth > 0 && boxHeight > 0) {
        // A portrait picture goes into the box turned upright.
        double boxW = width >= height ? boxWidth : boxHeight;
        double boxH = width >= height ? boxHeight : boxWidth;
        scale = std::min({ 1.0, boxW / width, boxH / height });
    }
    auto even = [](double v) { return std::max(2.0, std::floor(v / 2) * 2); };
    return { even(std::round(width * scale)), even(std::round(height * scale)) };
}

double AssetExportPreset::outputFrameRate(double source) const
{
    double rate = source > 0 ? source : 30;
    while (maxFrameRate > 0 && rate > maxFrameRate + 0.01)
        rate /= 2;
    return rate;
}

int64_t AssetExportPreset::videoBitRate(Size size, double frameRate) const
{
    double bits = size.width * size.height * frameRate * bitsPerPixel;
    return std::clamp<int64_t>(int64_t(bits), 100'000, kMaxVideoBitRate);
}

} // namespace tov
