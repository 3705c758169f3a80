#pragma once

// What composition and export tests read back through the layer's own reader:
// every picture (luma only) and all sound, with the frame numbers the clip
// fixtures draw and the dominant frequency of a tone.

#include "platform/media/Asset.h"
#include "platform/media/AudioMix.h"
#include "platform/media/TimeRange.h"
#include "platform/media/VideoComposition.h"

#include <optional>
#include <vector>

namespace tov::test {

struct LumaPicture {
    double time { 0 };
    int width { 0 };
    int height { 0 };
    std::vector<uint8_t> luma;
    // Chroma planes at half size, for colour checks.
    std::vector<uint8_t> cb;
    std::vector<uint8_t> cr;

    int at(int x, int y) const { return luma[size_t(y) * size_t(width) + size_t(x)]; }
};

struct Sound {
    int sampleRate { 0 };
    int channels { 0 };
    double firstTime { 0 };
    // Interleaved.
    std::vector<float> samples;

    int64_t frames() const { return channels ? int64_t(samples.size()) / channels : 0; }
    // Root mean square of channel 0 over [from, from + seconds) counted from the first sample.
    double rms(double from, double seconds) const;
};

// The pictures of the asset's video tracks: through videoComposition when given,
// else the first video track's own pictures.
std::vector<LumaPicture> readPictures(const std::shared_ptr<Asset>& asset, const std::optional<VideoComposition>& videoComposition = std::nullopt,
    TimeRange range = TimeRange::everything());
// The asset's audio tracks mixed (with audioMix when given), as float PCM.
Sound readSound(const std::shared_ptr<Asset>& asset, const std::optional<AudioMix>& audioMix = std::nullopt, TimeRange range = TimeRange::everything());

// The number drawn by ClipSpec::frameNumber into an upright picture; -1 when unclear.
int frameNumber(const LumaPicture& picture);
// The strongest frequency of channel 0 between low and high Hz (1 Hz steps).
double dominantFrequency(const Sound& sound, double low = 50, double high = 2000);

} // namespace tov::test
