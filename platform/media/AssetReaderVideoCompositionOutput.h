#pragma once

// Reads the video tracks of an asset rendered through a video composition:
// one picture every frameDuration (source times on the composition's grid,
// k · frameDuration inside the reader's range), each showing for every layer
// the latest source frame at that time, at the composition's render size
// (YUV 4:2:0 at the source's depth, or the pixel format the settings ask for).
// Output stops at the end of the longest of its tracks.

#include "platform/media/AssetReaderOutput.h"
#include "platform/media/AssetTrack.h"
#include "platform/media/OutputSettings.h"
#include "platform/media/VideoComposition.h"

#include <memory>
#include <optional>
#include <vector>

namespace tov {

class AssetReaderVideoCompositionOutput final : public AssetReaderOutput {
public:
    static std::shared_ptr<AssetReaderVideoCompositionOutput> create(std::vector<std::shared_ptr<AssetTrack>> videoTracks,
        std::optional<PixelBufferAttributes> videoSettings = std::nullopt);
    ~AssetReaderVideoCompositionOutput() override;

    MediaType mediaType() const override { return MediaType::Video; }
    const std::vector<std::shared_ptr<AssetTrack>>& videoTracks() const { return m_tracks; }
    // Set before reading starts; required.
    std::optional<VideoComposition> videoComposition;

private:
    AssetReaderVideoCompositionOutput() = default;
    AssetReaderVideoCompositionOutput(std::vector<std::shared_ptr<AssetTrack>> tracks);
    ErrorOr<void> run(const StageContext& context) override;
    ErrorOr<void> validate(const std::shared_ptr<Asset>& asset) const override;

    std::vector<std::shared_ptr<AssetTrack>> m_tracks;
    std::optional<PixelBufferAttributes> m_settings;
};

} // namespace tov
