#pragma once

// Private to platform/media. The arithmetic that makes a writer's average bit rate a
// ceiling on the file's average, as the phone platform's writer treats it: the video
// stream gets the setting less what the container's index and the other streams'
// slack take. x264's and x265's ABR alone land anywhere from -10% to +10% of their
// target on clips of a few seconds (their overflow correction works on a window of
// about two seconds of bits), so VideoEncoder encodes a short clip again at a
// corrected rate when the first result misses (see there). A plain value.

#include <algorithm>
#include <cstdint>

namespace tov::ff {

struct RateCeiling {
    // What MP4 and QuickTime add to every file whatever its length (ftyp, moov, trak
    // and sample description boxes; measured at 1.2 to 1.9 KB with two streams).
    static constexpr double kFixedContainerBytes = 2048;
    // Index bytes per sample (stsz, stts/ctts, stco and stss entries; measured at 9 to
    // 12 per sample with B-frames).
    static constexpr double kContainerBytesPerSample = 12;
    // FFmpeg's AAC encoder lands up to 3% above its bit rate on tonal sound.
    static constexpr double kAudioOvershoot = 0.03;
    // The target of a clip whose length is not known yet sits this far under the
    // ceiling: ABR's misses shrink to about ±2% from twenty seconds on.
    static constexpr double kStreamingMargin = 0.02;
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
    // bits per second (reserveForAudio).
    double reserve { 0 };
    double frameRate { 30 };

    static double reserveForAudio(double bitRate, double sampleRate, int samplesPerPacket)
    {
        return bitRate * kAudioOvershoot + sampleRate / samplesPerPacket * kContainerBytesPerSample * 8;
    }

    // The video bits a clip of seconds with frames pictures may take.
    double budgetBits(double seconds, int64_t frames) const
    {
        double budget = (ceiling - reserve) * seconds - 8 * (kFixedContainerBytes + kContainerBytesPerSample * double(frames));
        // A clip too short to carry its own index gets half the setting rather than nothing.
        return std::max(budget, ceiling * seconds / 2);
    }
    // The rate to hand the encoder before the clip's length is known.
    double streamingRate() const
    {
        double rate = (ceiling - reserve - kContainerBytesPerSample * 8 * frameRate) * (1 - kStreamingMargin);
        return std::max(rate, ceiling / 2);
    }
    // The rate of the next attempt after one at rate gave bits against budget.
    static double correctedRate(double rate, double bits, double budget)
    {
        if (bits <= 0)
            return rate * kMaxStep;
        return rate * std::clamp(budget * (1 - kRetryAim) / bits, 1 / kMaxStep, kMaxStep);
    }
    static bool accepts(double bits, double budget) { return bits <= budget && bits >= budget * (1 - kAcceptedShortfall); }
};

} // namespace tov::ff
