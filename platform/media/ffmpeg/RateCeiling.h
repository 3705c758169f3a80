#pragma once

// Private to platform/media. The arithmetic that makes a writer's average bit rate a
// ceiling on the file's average, as the phone platform's writer treats it: the video
// stream gets the setting less what the container's index and the other streams'
// slack take. x264's and x265's ABR alone land anywhere from -10% to +10% of their
// target on clips of a few seconds (their overflow correction works on a window of
// about two seconds of bits), so VideoEncoder encodes a short clip again at a
// corrected rate when the first result misses (see there). A plain value.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace tov::ff {

struct RateCeiling {
    // What MP4 and QuickTime add to a file of one video track whatever its length
    // (ftyp, mdat, moov and the track's boxes; measured at 0.8 to 1 KB), besides the
    // encoder's own headers (x265 writes its settings there, 2.5 KB).
    static constexpr double kFixedContainerBytes = 1024;
    // The same for each sound track (its trak, sample description and esds).
    static constexpr double kFixedBytesPerAudioTrack = 768;
    // Index bytes per picture: stsz, ctts, stss and sdtp entries; measured at 10 to 13.
    static constexpr double kContainerBytesPerPicture = 14;
    // Per AAC packet: its stsz entry and, as sound and pictures alternate in small
    // chunks, both tracks' chunk tables (stco, stsc); measured at 14 to 16.
    static constexpr double kContainerBytesPerAudioPacket = 16;
    // FFmpeg's AAC encoder lands up to 3% above its bit rate on tonal sound.
    static constexpr double kAudioOvershoot = 0.03;
    // The target of a clip encoded in one pass sits this far under the ceiling: under
    // the encoders' tracking rate control (VideoEncoder) they land within about ±0.5%
    // of it.
    static constexpr double kStreamingMargin = 0.015;
    // A corrected attempt aims this far under the budget, so that ABR's residual
    // miss on the second try stays below it.
    static constexpr double kRetryAim = 0.015;
    // An attempt this close under the budget is taken as it is.
    static constexpr double kAcceptedShortfall = 0.025;
    // A corrected attempt's rate moves by at most this factor either way.
    static constexpr double kMaxStep = 2;

    // The video setting, bits per second.
    double ceiling { 0 };
    // What the other streams may take beyond their own settings, plus their index,
    // bits per second (reserveForAudio), and their fixed share of the container.
    double reserve { 0 };
    double reserveBytes { 0 };
    // The file's expected length in seconds; 0 when unknown.
    double expectedSeconds { 0 };
    double frameRate { 30 };

    static double reserveForAudio(double bitRate, double sampleRate, int samplesPerPacket)
    {
        return bitRate * kAudioOvershoot + sampleRate / samplesPerPacket * kContainerBytesPerAudioPacket * 8;
    }

    // The video bits a clip of seconds with frames pictures may take, whose encoder
    // headers take headerBytes.
    double budgetBits(double seconds, int64_t frames, int headerBytes) const
    {
        double fixed = kFixedContainerBytes + reserveBytes + headerBytes;
        double budget = (ceiling - reserve) * seconds - 8 * (fixed + kContainerBytesPerPicture * double(frames));
        // A clip too short to carry its own index gets half the setting rather than nothing.
        return std::max(budget, ceiling * seconds / 2);
    }
    // The rate to hand the encoder before the clip's length is known.
    double streamingRate() const
    {
        double rate = (ceiling - reserve - kContainerBytesPerPicture * 8 * frameRate) * (1 - kStreamingMargin);
        return std::max(rate, ceiling / 2);
    }
    struct Attempt {
        double rate;
        double bits;
    };
    // The rate of the next attempt, from the last one and the one before (if any):
    // bits grow about as a power of the rate, and the two attempts tell the power
    // (bounded, as ABR is noisy); with one attempt the bits are taken as proportional.
    static double correctedRate(Attempt last, std::optional<Attempt> before, double budget)
    {
        if (last.bits <= 0 || last.rate <= 0)
            return last.rate * kMaxStep;
        double power = 1;
        if (before && before->bits > 0 && before->rate > 0 && std::abs(std::log(last.rate / before->rate)) > 1e-3)
            power = std::clamp(std::log(last.bits / before->bits) / std::log(last.rate / before->rate), 0.3, 1.5);
        double step = std::pow(budget * (1 - kRetryAim) / last.bits, 1 / power);
        return last.rate * std::clamp(step, 1 / kMaxStep, kMaxStep);
    }
    static bool accepts(double bits, double budget) { return bits <= budget && bits >= budget * (1 - kAcceptedShortfall); }
};

} // namespace tov::ff
