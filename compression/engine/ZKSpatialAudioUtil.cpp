/*
 * Answers two independent yes-or-no questions by channel count, one from an asset's audio tracks
 * and one from the platform's encoder list; neither keeps state, and missing information counts as
 * no.
 */
#include "compression/engine/ZKSpatialAudioUtil.h"

#include "platform/media/Asset.h"
#include "platform/media/AudioFormat.h"

#include <algorithm>

bool ZKSpatialAudioUtil::isSpatialAudio(const std::shared_ptr<tov::Asset>& asset)
{
    if (!asset)
        return false;
    for (const auto& track : asset->tracksWithMediaType(tov::MediaType::Audio)) {
        // The front() call below needs at least one entry, and a later track can still decide the
        // answer.
        if (track->formatDescriptions.empty())
            continue;
        const auto& description = track->formatDescriptions.front().streamDescription;
        if (description && description->channelsPerFrame > 2)
            return true;
    }
    return false;
}

bool ZKSpatialAudioUtil::checkDeviceSupportAudioProperty()
{
    // The specifier the phone's audio format service is asked with: 44.1 kHz HE-AAC,
    // six channels, and the bit rate carried in the bits-per-channel field.
    tov::AudioStreamBasicDescription specifier;
    specifier.sampleRate = 44100;
    specifier.formatID = tov::kAudioFormatMPEG4AAC_HE;
    specifier.channelsPerFrame = 6;
    specifier.bitsPerChannel = 128000;
    auto counts = tov::AudioFormat::availableEncodeNumberChannels(specifier);
    // The error test comes first because value() holds a list only on success.
    if (counts.isError() || counts.value().empty())
        return false;
    const auto& list = counts.value();
    // Only an exact 6 counts: a list of 1, 2 and 8 gives false.
    return std::find(list.begin(), list.end(), 6u) != list.end();
}
