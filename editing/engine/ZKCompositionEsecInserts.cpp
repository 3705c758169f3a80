#include "editing/engine/ZKCompositionEsecInserts.h"

#include "platform/foundation/Log.h"

using namespace tov;

std::optional<ZKInsertedVideo> zkInsertVideoItem(MutableComposition& composition, const ZKVideoEsecItem& item, MediaTime& insertTime)
{
    auto videoTracks = item.asset()->tracksWithMediaType(MediaType::Video);
    if (videoTracks.empty())
        return std::nullopt;
    auto videoTrack = composition.addMutableTrackWithMediaType(MediaType::Video, 0);
    if (item.startTimeInTimeline.isValid())
        insertTime = item.startTimeInTimeline;
    if (auto inserted = videoTrack->insertTimeRangeOfTrackAtTime(item.timeRange, videoTracks.front(), insertTime); inserted.isError())
        logLine("Composition: the clip's picture was not inserted: " + inserted.error().toString());
    auto audioTrack = composition.addMutableTrackWithMediaType(MediaType::Audio, 0);
    auto audioTracks = item.asset()->tracksWithMediaType(MediaType::Audio);
    if (!audioTracks.empty()) {
        if (auto inserted = audioTrack->insertTimeRangeOfTrackAtTime(item.timeRange, audioTracks.front(), insertTime); inserted.isError())
            logLine("Composition: the clip's sound was not inserted: " + inserted.error().toString());
    }
    return ZKInsertedVideo { videoTrack->trackID(), videoTracks.front() };
}

std::optional<VideoComposition> zkSingleInstructionComposition(const std::vector<VideoCompositionLayerInstruction>& layers, MediaTime duration, Size renderSize)
{
    if (layers.empty())
        return std::nullopt;
    VideoCompositionInstruction instruction;
    instruction.timeRange = TimeRange::make(MediaTime::zero(), duration);
    instruction.layerInstructions = layers;
    VideoComposition video;
    video.frameDuration = MediaTime::make(1, 30);
    video.renderSize = renderSize;
    video.instructions.push_back(std::move(instruction));
    return video;
}
