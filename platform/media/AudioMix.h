#pragma once

// Volume per audio track for an audio mix output. Tracks without parameters
// play at unity gain. Plain value. (Volume ramps come with the editing engine.)

#include <cstdint>
#include <vector>

namespace tov {

struct AudioMixInputParameters {
    int32_t trackID { 0 };
    float volume { 1.0f };
};

struct AudioMix {
    std::vector<AudioMixInputParameters> inputParameters;

    float volumeForTrack(int32_t trackID) const
    {
        for (const auto& p : inputParameters) {
            if (p.trackID == trackID)
                return p.volume;
        }
        return 1.0f;
    }
};

} // namespace tov
