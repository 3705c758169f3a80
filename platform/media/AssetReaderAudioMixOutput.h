#pragma once

// Reads several audio tracks mixed into one stream of interleaved linear PCM:
// every track is converted to the widest channel layout among them (the track
// with the most channels) at the first track's sample rate, scaled by its
// volume in the audio mix (unity by default), summed and clipped to [-1, 1].
// A track that starts late or ends early contributes silence there.

#include "platform/media/AssetReaderOutput.h"
#include "platform/media/AssetTrack.h"
#include "platform/media/AudioMix.h"
#include "platform/media/OutputSettings.h"

#include <memory>
#include <optional>
#include <vector>

namespace tov {

class AssetReaderAudioMixOutput final : public AssetReaderOutput {
public:
    // settings: linear PCM; a sample rate or channel count in them overrides the choice above.
    static std::shared_ptr<AssetReaderAudioMixOutput> create(std::vector<std::shared_ptr<AssetTrack>> audioTracks,
        std::optional<AudioOutputSettings> settings = std::nullopt);
    ~AssetReaderAudioMixOutput() override;

    MediaType mediaType() const override { return MediaType::Audio; }
    const std::vector<std::shared_ptr<AssetTrack>>& audioTracks() const { return m_tracks; }
    // Set before reading starts.
    std::optional<AudioMix> audioMix;

private:
    explicit AssetReaderAudioMixOutput(std::vector<std::shared_ptr<AssetTrack>> tracks);
    ErrorOr<void> run(const StageContext& context) override;
    // A composition's tracks: each read as one stream in composition time.
    ErrorOr<void> runComposition(const StageContext& context);
    ErrorOr<void> validate(const std::shared_ptr<Asset>& asset) const override;

    std::vector<std::shared_ptr<AssetTrack>> m_tracks;
    std::optional<AudioOutputSettings> m_settings;
};

} // namespace tov
