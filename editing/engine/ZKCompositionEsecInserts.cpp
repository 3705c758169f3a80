/*
 * Inserts the stretches of timeline items into the tracks of a composition and builds the picture
 * instructions that go with them. zkStretchProblem is the check to run before an insert, since the
 * inserts themselves only log what the media layer refuses. zkUprightLayerInstructions adds one
 * clip and yields its layer and end time, which zkSingleInstructionComposition can wrap into a
 * video composition. Insert times run along the composition's own timeline, starting at zero.
 */
#include "editing/engine/ZKCompositionEsecInserts.h"

#include "editing/engine/ZKEditSourceEsecCheck.h"
#include "editing/engine/ZKOrientationEsecTool.h"
#include "platform/foundation/Log.h"

using namespace tov;

std::optional<Error> zkStretchProblem(const ZKVideoEsecItem& item)
{
    auto& asset = *item.asset();
    // Returned before the source check, which would refuse such an asset with NoVideo; here it
    // counts as no problem.
    if (asset.tracksWithMediaType(MediaType::Video).empty())
        return std::nullopt;
    if (auto problem = ZKEditSourceEsecCheck::videoSourceProblem(asset))
        return problem;
    // An item not yet prepared has no range of its own to check.
    if (!item.timeRange.start.isNumeric() || !item.timeRange.duration.isNumeric())
        return std::nullopt;
    return ZKEditSourceEsecCheck::rangeProblem(item.timeRange, asset.duration());
}

std::optional<ZKInsertedVideo> zkInsertVideoItem(MutableComposition& composition, const ZKVideoEsecItem& item, MediaTime& insertTime)
{
    auto videoTracks = item.asset()->tracksWithMediaType(MediaType::Video);
    if (videoTracks.empty())
        return std::nullopt;
    auto videoTrack = composition.addMutableTrackWithMediaType(MediaType::Video, 0);
    // An item without a valid position goes in where the caller's insertTime already points. The
    // caller reads the time used back from it, to place the transform and work out the end.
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

std::shared_ptr<MutableCompositionTrack> zkAddCompositionTrackOfTypeWithItems(MutableComposition& composition, MediaType type,
    const std::vector<std::shared_ptr<ZKMediaEsecItem>>& items)
{
    if (items.empty())
        return nullptr;
    auto track = composition.addMutableTrackWithMediaType(type, 0);
    MediaTime cursor = MediaTime::zero();
    // Items of 3 s and 4 s without positions go in at 0 and 3; a next one with position 10 goes in
    // at 10, and whatever follows continues from its end. A null item takes no time.
    for (const auto& item : items) {
        if (!item)
            continue;
        if (item->startTimeInTimeline.isValid())
            cursor = item->startTimeInTimeline;
        auto sources = item->asset()->tracksWithMediaType(type);
        if (sources.empty())
            logLine("Composition: " + item->filename() + " has no track of the kind this track holds; its time stays empty");
        else if (auto inserted = track->insertTimeRangeOfTrackAtTime(item->timeRange, sources.front(), cursor); inserted.isError())
            logLine("Composition: a clip was not inserted: " + inserted.error().toString());
        cursor = cursor + item->timeRange.duration;
    }
    return track;
}

std::optional<VideoComposition> zkSingleInstructionComposition(const std::vector<VideoCompositionLayerInstruction>& layers, MediaTime duration, Size renderSize)
{
    if (layers.empty())
        return std::nullopt;
    VideoCompositionInstruction instruction;
    // The instruction starts at zero, not at the clip: a clip of 5 s placed at 2 s gives a
    // duration of 7 s, so the empty first 2 s are covered as well.
    instruction.timeRange = TimeRange::make(MediaTime::zero(), duration);
    instruction.layerInstructions = layers;
    VideoComposition video;
    video.frameDuration = MediaTime::make(1, 30);
    video.renderSize = renderSize;
    video.instructions.push_back(std::move(instruction));
    return video;
}

std::vector<VideoCompositionLayerInstruction> zkUprightLayerInstructions(MutableComposition& composition, const ZKVideoEsecItem& item, MediaTime& totalDuration)
{
    std::vector<VideoCompositionLayerInstruction> layers;
    MediaTime insertTime = MediaTime::zero();
    totalDuration = MediaTime::zero();
    auto inserted = zkInsertVideoItem(composition, item, insertTime);
    if (!inserted)
        return layers;
    VideoCompositionLayerInstruction layer;
    layer.trackID = inserted->trackID;
    // The insert has moved insertTime to the clip's position, so the transform takes effect where
    // the picture begins.
    layer.setTransformAtTime(ZKOrientationEsecTool::finalTransformForCompressVideoAssetTrack(inserted->sourceTrack), insertTime);
    layers.push_back(std::move(layer));
    totalDuration = insertTime + item.timeRange.duration;
    return layers;
}
