#pragma once

// Test clips made with the layer's own writer: small pictures with a moving
// gradient (optionally noisy), a red marker square in the top-left corner of
// the stored picture, and sine tones per audio channel. Each test gets a fresh
// temporary folder, removed when the test ends.

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Image.h"
#include "platform/media/MediaConstants.h"
#include "platform/media/MediaTime.h"
#include "platform/media/OutputSettings.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tov {
class PixelBuffer;
}

namespace tov::test {

struct ClipSpec {
    int width { 160 };
    int height { 90 };
    double seconds { 1.0 };
    MediaTime frameDuration { MediaTime::make(1, 30) };
    bool video { true };
    std::string codec { kVideoCodecTypeH264 };
    std::string profileLevel;
    int64_t bitRate { 300000 };
    std::optional<int> maxKeyFrameInterval;
    std::optional<bool> allowFrameReordering;
    std::optional<VideoColorProperties> color;
    // Source pictures at 10 bits, tagged with color (for HDR clips).
    bool tenBitSource { false };
    bool noisy { false };
    // Chroma outside the marker stays neutral, so that the marker's red stands clear
    // of everything else by far more than encoding noise moves a colour.
    bool neutralChroma { false };
    // Draws each picture (given its index) instead of the gradient and marker;
    // the colour tags still come from color.
    std::function<void(PixelBuffer&, int)> paint;
    // Draws each picture's index as eight black or white blocks across the bottom
    // quarter (bit 7 on the left), readable back with readFrameNumber.
    bool frameNumber { false };
    AffineTransform transform;
    // One entry per audio track: the channel count of its PCM source.
    std::vector<int> audioChannels;
    // Peak of each audio track's tones (0 writes silence); 0.3 for tracks not listed.
    std::vector<float> audioAmplitudes;
    // Channels written per track; 0 keeps the source's count.
    int writtenChannels { 0 };
    int audioSampleRate { 44100 };
    std::string fileType { kFileTypeMPEG4 };
    bool optimizeForNetworkUse { false };
    // Tells the writer the clip's length (overallDurationHint), as the re-encoding
    // session does.
    bool hintDuration { false };
    // Container metadata (creation_time, location, ...).
    std::map<std::string, std::string> metadata;
};

// A path for name inside this test's temporary folder (nothing is created).
std::string temporaryPath(const std::string& name);
// A listening Unix socket bound at path (a path that is no file to open); its descriptor,
// which the caller closes, or -1 after failing the current test.
int bindUnixSocket(const std::string& path);
// Writes the clip and returns its path; fails the current test if writing fails.
std::string makeClip(const std::string& name, const ClipSpec& spec);
// The same at a path of the caller's choosing.
void makeClipAt(const std::string& path, const ClipSpec& spec);

// The red marker's size in the stored picture.
int markerSize(int width, int height);

// The index drawn by ClipSpec::frameNumber, read from an upright BGRA image of
// the stored picture (any size); -1 when the blocks are not clearly black or white.
int readFrameNumber(const Image& image);

} // namespace tov::test
