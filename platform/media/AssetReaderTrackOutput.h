#pragma once

// Reads one track's samples decoded: pictures as pixel buffers (YUV 4:2:0 at 8
// or 10 bits like the source, or the pixel format the attributes ask for) or
// audio as interleaved linear PCM (32-bit float by default, at the source's
// rate and channels unless the settings say otherwise). Samples keep their
// source times; only those inside the reader's range are delivered. A
// composition's video track gives a picture every 1 / its frame rate (30 when
// unknown) in composition time, none in empty time; its audio track gives
// continuous sound in composition time, silent in empty time.

#include "platform/media/AssetReaderOutput.h"
#include "platform/media/AssetTrack.h"
#include "platform/media/OutputSettings.h"

#include <memory>
#include <optional>

namespace tov {

class AssetReaderTrackOutput final : public AssetReaderOutput {
public:
    static std::shared_ptr<AssetReaderTrackOutput> create(std::shared_ptr<AssetTrack> track, std::optional<AudioOutputSettings> audioSettings = std::nullopt,
        std::optional<PixelBufferAttributes> videoSettings = std::nullopt);
    ~AssetReaderTrackOutput() override;

    MediaType mediaType() const override { return m_track->mediaType; }
    const std::shared_ptr<AssetTrack>& track() const { return m_track; }

private:
    AssetReaderTrackOutput(std::shared_ptr<AssetTrack> track, size_t capacity);
    ErrorOr<void> run(const StageContext& context) override;
    ErrorOr<void> validate(const std::shared_ptr<Asset>& asset) const override;
    ErrorOr<void> runVideo(const StageContext& context);
    ErrorOr<void> runAudio(const StageContext& context);
    ErrorOr<void> runComposition(const StageContext& context);

    std::shared_ptr<AssetTrack> m_track;
    std::optional<AudioOutputSettings> m_audioSettings;
    std::optional<PixelBufferAttributes> m_videoSettings;
};

} // namespace tov
