#pragma once

// The audio format service: what the audio encoders of this platform can do, asked
// the way the phone asks its audio format properties. Here it answers which channel
// counts the AAC encoder accepts for a stream description, by opening FFmpeg's
// encoder with each count (answers are kept per sample rate). Stateless apart from
// that cache; thread-safe.

#include "platform/foundation/ErrorOr.h"
#include "platform/media/FormatDescription.h"

#include <cstdint>
#include <vector>

namespace tov {

class AudioFormat {
public:
    // The property "available encode channel counts" ('avnc') for the format of
    // specifier: the channel counts, ascending, an encoder of that format id and
    // sample rate accepts. AAC and "HE-AAC" (written as AAC-LC) are encodable;
    // another format id, or a sample rate the encoder refuses, is an error.
    static ErrorOr<std::vector<uint32_t>> availableEncodeNumberChannels(const AudioStreamBasicDescription& specifier);
};

} // namespace tov
