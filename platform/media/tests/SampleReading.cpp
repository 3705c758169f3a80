/*
 * Reads an asset's pictures or sound into plain vectors and measures them for tests. readPictures
 * and readSound follow one pattern: choose an output, set the time range, start the reader and
 * copy buffers until a null one marks the end. A read error is recorded as a test failure and ends
 * the loop, leaving what was read so far. The measuring functions work only on those copies and
 * need no reader.
 */
#include "SampleReading.h"

#include "platform/media/AssetReader.h"
#include "platform/media/AssetReaderAudioMixOutput.h"
#include "platform/media/AssetReaderTrackOutput.h"
#include "platform/media/AssetReaderVideoCompositionOutput.h"
#include "platform/media/PixelBuffer.h"

#include <cmath>
#include <gtest/gtest.h>

namespace tov::test {

// Times are cut down to whole frames: at 44100 Hz, from 0.5 for 0.25 seconds covers 11025 frames
// from frame 22050.
double Sound::rms(double from, double seconds) const
{
    int64_t first = int64_t(from * sampleRate);
    int64_t count = int64_t(seconds * sampleRate);
    double sum = 0;
    int64_t n = 0;
    // Parts of the range before the first or after the last frame are skipped, and n counts only
    // the frames used. The mean is therefore not diluted, and a range without frames gives 0
    // instead of a division by zero.
    for (int64_t i = std::max<int64_t>(0, first); i < first + count && i < frames(); ++i, ++n) {
        double v = samples[size_t(i) * size_t(channels)];
        sum += v * v;
    }
    return n ? std::sqrt(sum / double(n)) : 0;
}

std::vector<LumaPicture> readPictures(const std::shared_ptr<Asset>& asset, const std::optional<VideoComposition>& videoComposition, TimeRange range)
{
    std::vector<LumaPicture> pictures;
    auto reader = AssetReader::create(asset);
    EXPECT_FALSE(reader.isError());
    if (reader.isError())
        return pictures;
    auto tracks = asset->tracksWithMediaType(MediaType::Video);
    std::shared_ptr<AssetReaderOutput> output;
    PixelBufferAttributes yuv;
    // The copy loop below relies on this format: three planes of one byte per sample, with chroma
    // at half size.
    yuv.pixelFormat = PixelFormat::YUV420Planar;
    if (videoComposition) {
        auto composed = AssetReaderVideoCompositionOutput::create(tracks, yuv);
        composed->videoComposition = videoComposition;
        output = composed;
    } else {
        // Needs at least one video track, since front() has no meaning on an empty list.
        output = AssetReaderTrackOutput::create(tracks.front(), std::nullopt, yuv);
    }
    reader.value()->timeRange = range;
    reader.value()->addOutput(output);
    EXPECT_TRUE(reader.value()->startReading());
    for (;;) {
        auto next = output->copyNextSampleBuffer();
        EXPECT_FALSE(next.isError()) << (next.isError() ? next.error().toString() : "");
        if (next.isError() || !next.value())
            break;
        const auto& image = next.value()->imageBuffer();
        LumaPicture picture;
        picture.time = next.value()->presentationTimeStamp().seconds();
        picture.width = image->width();
        picture.height = image->height();
        for (int plane = 0; plane < 3; ++plane) {
            // Half sizes round up, so a picture 5 wide has chroma rows of 3.
            int w = plane ? (picture.width + 1) / 2 : picture.width;
            int h = plane ? (picture.height + 1) / 2 : picture.height;
            auto& into = plane == 0 ? picture.luma : (plane == 1 ? picture.cb : picture.cr);
            for (int y = 0; y < h; ++y) {
                // Source rows may be padded. Copying only w bytes of each packs the plane tightly,
                // which LumaPicture::at relies on when it computes y * width + x.
                const uint8_t* row = image->baseAddressOfPlane(plane) + size_t(y) * image->bytesPerRowOfPlane(plane);
                into.insert(into.end(), row, row + w);
            }
        }
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

Sound readSound(const std::shared_ptr<Asset>& asset, const std::optional<AudioMix>& audioMix, TimeRange range)
{
    Sound sound;
    auto reader = AssetReader::create(asset);
    EXPECT_FALSE(reader.isError());
    if (reader.isError())
        return sound;
    auto output = AssetReaderAudioMixOutput::create(asset->tracksWithMediaType(MediaType::Audio));
    output->audioMix = audioMix;
    reader.value()->timeRange = range;
    reader.value()->addOutput(output);
    EXPECT_TRUE(reader.value()->startReading());
    bool first = true;
    for (;;) {
        auto next = output->copyNextSampleBuffer();
        EXPECT_FALSE(next.isError()) << (next.isError() ? next.error().toString() : "");
        if (next.isError() || !next.value())
            break;
        auto description = next.value()->audioStreamDescription();
        // Taken from every buffer, so the last one wins; the joined samples make sense only if
        // rate and channel count stay the same throughout.
        sound.sampleRate = int(description.sampleRate);
        sound.channels = int(description.channelsPerFrame);
        if (first)
            sound.firstTime = next.value()->presentationTimeStamp().seconds();
        first = false;
        const float* data = reinterpret_cast<const float*>(next.value()->audioData());
        // numSamples counts frames, not single values: 1024 stereo frames add 2048 floats.
        sound.samples.insert(sound.samples.end(), data, data + size_t(next.value()->numSamples()) * size_t(sound.channels));
    }
    return sound;
}

// Reads eight cells across the width as bits, the leftmost being the highest. White in only the
// sixth and eighth cells gives 00000101, which is 5.
int frameNumber(const LumaPicture& picture)
{
    if (picture.width < 8 || picture.height < 4)
        return -1;
    int number = 0;
    int y = picture.height * 7 / 8;
    for (int bit = 0; bit < 8; ++bit) {
        // The middle of each cell, away from blurred edges: a width of 160 gives x = 10, 30 and so
        // on up to 150.
        int x = (2 * bit + 1) * picture.width / 16;
        int luma = picture.at(x, y);
        // Video-range black is 16 and white 235.
        if (luma > 90 && luma < 160)
            return -1;
        number = number * 2 + (luma >= 160 ? 1 : 0);
    }
    return number;
}

double dominantFrequency(const Sound& sound, double low, double high)
{
    // Goertzel over one second from the middle, where every stretch has settled.
    int64_t length = std::min<int64_t>(sound.frames(), sound.sampleRate);
    // Centres the window: three seconds at 44100 Hz give 44100 frames starting at frame 44100.
    // Shorter sound is used whole.
    int64_t start = (sound.frames() - length) / 2;
    // Starting below zero lets the first frequency win even in silence, which therefore returns
    // low. On equal power the lower frequency stays.
    double best = 0, bestPower = -1;
    for (double f = low; f <= high; f += 1) {
        double coefficient = 2 * std::cos(2 * M_PI * f / sound.sampleRate);
        double s1 = 0, s2 = 0;
        for (int64_t i = 0; i < length; ++i) {
            double s = sound.samples[size_t(start + i) * size_t(sound.channels)] + coefficient * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        // The squared strength at f, free of phase, from the last two filter states. Comparing
        // needs no square root.
        double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            best = f;
        }
    }
    return best;
}

} // namespace tov::test
