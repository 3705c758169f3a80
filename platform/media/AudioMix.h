#pragma once

// Volume per audio track for an audio mix output: a base volume, or volumes set
// at times and ramped linearly over ranges (applied per sample; the base volume
// holds before the first setting). Tracks without parameters play at unity
// gain. Plain value.

#include "platform/media/MediaRamp.h"

#include <cstdint>
#include <vector>

namespace tov {

struct AudioMixInputParameters {
    int32_t trackID { 0 };
    float volume { 1.0f };
    MediaRamp<float> volumes;

    void setVolumeAtTime(float value, MediaTime time) { volumes.setAtTime(value, time); }
    void setVolumeRampFromStartVolumeToEndVolumeTimeRange(float start, float end, TimeRange range) { volumes.rampOverTimeRange(start, end, range); }
    float volumeAtTime(MediaTime time) const { return volumes.valueAtTime(time).value_or(volume); }
    // The gain of the sample at index (at rate samples a second).
    float volumeOfSample(int64_t index, int32_t rate) const { return volumes.empty() ? volume : volumeAtTime(MediaTime::make(index, rate)); }
};

struct AudioMix {
    std::vector<AudioMixInputParameters> inputParameters;

    // Null for a track without parameters (unity gain).
    const AudioMixInputParameters* parametersForTrack(int32_t trackID) const
    {
        for (const auto& p : inputParameters) {
            if (p.trackID == trackID)
                return &p;
        }
        return nullptr;
    }
    float volumeForTrack(int32_t trackID) const
    {
        const auto* p = parametersForTrack(trackID);
        return p ? p->volume : 1.0f;
    }
};

} // namespace tov
