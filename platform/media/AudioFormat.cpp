/*
 * Finds out which channel counts the AAC encoder takes by opening it once per count and noting
 * which attempts succeed. The request is first checked for format and sample rate, then answered
 * from a cache shared by all callers.
 */
#include "platform/media/AudioFormat.h"

#include "platform/media/MediaError.h"
#include "platform/media/ffmpeg/FFmpeg.h"

#include <cmath>
#include <map>
#include <mutex>

namespace tov {

namespace {

// The writer's audio inputs accept 1 to 8 channels; more is never asked of the encoder.
constexpr int kMaxChannels = 8;

std::vector<uint32_t> probeChannelCounts(const AVCodec* codec, int sampleRate)
{
    std::vector<uint32_t> counts;
    for (int channels = 1; channels <= kMaxChannels; ++channels) {
        ff::CodecContextPtr context(avcodec_alloc_context3(codec));
        if (!context)
            break;
        // The count alone picks FFmpeg's default layout, so the answer holds for default layouts
        // only.
        av_channel_layout_default(&context->ch_layout, channels);
        context->sample_rate = sampleRate;
        context->sample_fmt = AV_SAMPLE_FMT_FLTP;
        // 64000 for mono and 128000 from two channels up; six channels are still probed at 128000.
        context->bit_rate = 64000 * std::min(channels, 2);
        context->profile = FF_PROFILE_AAC_LOW;
        context->time_base = AVRational { 1, sampleRate };
        // A refused count is left out and the loop goes on, so the list may have gaps but stays
        // ascending.
        if (avcodec_open2(context.get(), codec, nullptr) >= 0)
            counts.push_back(uint32_t(channels));
    }
    return counts;
}

} // namespace

ErrorOr<std::vector<uint32_t>> AudioFormat::availableEncodeNumberChannels(const AudioStreamBasicDescription& specifier)
{
    if (specifier.formatID != kAudioFormatMPEG4AAC && specifier.formatID != kAudioFormatMPEG4AAC_HE)
        return makeMediaError(kMediaErrorUnsupportedOutputSettings, "Only AAC audio can be encoded");
    ff::initialize();
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (!codec)
        return makeMediaError(kMediaErrorEncoderNotFound, "This FFmpeg has no AAC encoder");
    // Rounded to whole hertz, so 44099.7 becomes 44100; zero, negative, infinite or NaN rates fall
    // back to 44100.
    int sampleRate = specifier.sampleRate > 0 && std::isfinite(specifier.sampleRate) ? int(std::lround(specifier.sampleRate)) : 44100;
    if (codec->supported_samplerates) {
        bool supported = false;
        // FFmpeg ends this list with a zero entry.
        for (const int* rate = codec->supported_samplerates; *rate; ++rate)
            supported = supported || *rate == sampleRate;
        if (!supported)
            return makeMediaError(kMediaErrorUnsupportedOutputSettings, "The AAC encoder does not take this sample rate");
    }

    // Opening eight encoders takes a few milliseconds; the answer never changes.
    static std::mutex mutex;
    static std::map<int, std::vector<uint32_t>> answers;
    // Held while probing too, so callers asking for the same new rate at once probe it only once.
    // Both format ids share an entry, as the probe does not depend on the id.
    std::lock_guard lock(mutex);
    auto found = answers.find(sampleRate);
    if (found == answers.end())
        found = answers.emplace(sampleRate, probeChannelCounts(codec, sampleRate)).first;
    return found->second;
}

} // namespace tov
