#pragma once

// Spatial (multichannel) audio checks for the compression flows: whether a media asset
// carries more than stereo, and whether this device can encode six-channel "HE-AAC"
// (here the AAC-LC stand-in, asked of the real encoder). The parameter pages use both
// to offer keeping spatial audio; the drivers check the source again before asking the
// session to keep it. Class operations only; any thread (the source check probes the
// file, so it blocks until the asset has loaded).

#include <memory>

namespace tov {
class Asset;
}

class ZKSpatialAudioUtil {
public:
    // True as soon as one audio track's first format description has a stream
    // description with more than 2 channels per frame.
    static bool isSpatialAudio(const std::shared_ptr<tov::Asset>& asset);
    // True when the audio format service lists 6 among the channel counts it encodes
    // for 44.1 kHz "HE-AAC"; any failure answers false.
    static bool checkDeviceSupportAudioProperty();

    ZKSpatialAudioUtil() = delete;
};
