#pragma once

// What a track's samples look like, as its first format description tells: the
// codec, and for audio a stream description and channel layout, for video the
// dimensions and colour tags. Filled in by the asset's probe; plain values.

#include "platform/media/MediaConstants.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tov {

struct AudioStreamBasicDescription {
    double sampleRate { 0 };
    uint32_t formatID { 0 };
    uint32_t formatFlags { 0 };
    uint32_t bytesPerPacket { 0 };
    uint32_t framesPerPacket { 0 };
    uint32_t bytesPerFrame { 0 };
    uint32_t channelsPerFrame { 0 };
    uint32_t bitsPerChannel { 0 };
};

struct AudioChannelLayout {
    uint32_t channelLayoutTag { kAudioChannelLayoutTagUseChannelDescriptions };
    uint32_t channelBitmap { 0 };
    uint32_t numberChannelDescriptions { 0 };
    friend bool operator==(const AudioChannelLayout&, const AudioChannelLayout&) = default;
};

struct FormatDescription {
    MediaType mediaType { MediaType::Other };
    // Four-character codec code ('avc1', 'hvc1', 'aac '...); 0 when unknown.
    uint32_t mediaSubType { 0 };
    std::string codecName;

    // Audio only; absent when the stream's parameters are unknown.
    std::optional<AudioStreamBasicDescription> streamDescription;
    std::optional<AudioChannelLayout> channelLayout;

    // Video only. Colour tags use the MediaConstants.h names; empty when untagged.
    int32_t width { 0 };
    int32_t height { 0 };
    int bitsPerComponent { 0 };
    std::string colorPrimaries;
    std::string transferFunction;
    std::string yCbCrMatrix;
    bool fullRange { false };
};

} // namespace tov
