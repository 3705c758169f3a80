/*
 * Joins a timeline's videos into one composition, giving each usable clip its own tracks and its
 * own layer instruction. The build first derives the common picture size, then walks the clips
 * with a running time cursor, inserting media and fitting each picture, and finally wraps the
 * layers in one instruction. renderSize and totoalDuration carry results between these steps, so
 * their order matters.
 */
#include "editing/engine/ZKMergeCompositionEsecBuilder.h"

#include "editing/engine/ZKCompositionEsecInserts.h"
#include "editing/engine/ZKMergeCompositionEsec.h"
#include "editing/engine/ZKOrientationEsecTool.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"
#include "platform/media/VideoOrientation.h"

#include <algorithm>

using namespace tov;

std::shared_ptr<ZKMergeCompositionEsecBuilder> ZKMergeCompositionEsecBuilder::initWithCompressVideoTimeline(std::shared_ptr<ZKTimelineEsec> timeline)
{
    auto builder = std::make_shared<ZKMergeCompositionEsecBuilder>();
    builder->timeline = std::move(timeline);
    return builder;
}

std::shared_ptr<ZKCompositionEsec> ZKMergeCompositionEsecBuilder::buildCompressVideoComposition()
{
    TOV_ASSERT_MAIN_THREAD("ZKMergeCompositionEsecBuilder::buildCompressVideoComposition");
    // A new composition for each build keeps tracks from an earlier run, and the result that still
    // holds them, apart from this one.
    composition = MutableComposition::create();
    std::vector<std::shared_ptr<ZKVideoEsecItem>> items = timeline ? timeline->videos : std::vector<std::shared_ptr<ZKVideoEsecItem>> {};
    // The layer step compares every clip with renderSize, so the size has to be known first.
    renderSize = finalRenderSizeWithMediaItems(items);
    auto layers = layerInstructionsWithMediaItems(items);
    return ZKMergeCompositionEsec::initWithCompressVideoCompositionVideoCompositionAudioMix(composition, buildVideoCompositionWithLayerInstructions(layers),
        std::nullopt);
}

// Gives the size as seen once upright: a stored 1920x1080 track with a 90 degree turn counts as
// 1080x1920.
Size ZKMergeCompositionEsecBuilder::naturalSizeForVideoAssetTrack(const AssetTrack& track)
{
    auto degrees = VideoOrientation::quarterTurnDegrees(track.preferredTransform);
    bool quarterTurn = degrees == 90 || degrees == 270;
    return quarterTurn ? Size { track.naturalSize.height, track.naturalSize.width } : track.naturalSize;
}

// Width and shape are maximised separately and may come from different clips: 1000x1000 and
// 800x400 give width 1000 and ratio 2, so 1000x500. A lone 1080x2400 clip has ratio 0.45, is held
// at 0.5625 and gets 1080x1920. With no usable clip the size is empty.
Size ZKMergeCompositionEsecBuilder::finalRenderSizeWithMediaItems(const std::vector<std::shared_ptr<ZKVideoEsecItem>>& items)
{
    double width = 0;
    // Never narrower than 9:16.
    double ratio = 0.5625;
    for (const auto& item : items) {
        if (!item)
            continue;
        auto tracks = item->asset()->tracksWithMediaType(MediaType::Video);
        if (tracks.empty())
            continue;
        Size size = naturalSizeForVideoAssetTrack(*tracks.front());
        // Keeps a zero height out of the division below.
        if (size.width == 0 || size.height == 0)
            continue;
        width = std::max(width, size.width);
        ratio = std::max(ratio, size.width / size.height);
    }
    return width == 0 ? Size {} : Size { width, width / ratio };
}

std::shared_ptr<MutableCompositionTrack> ZKMergeCompositionEsecBuilder::addCompositionTrackOfTypeWiVTMediaItem(MediaType type, const ZKMediaEsecItem& item,
    MediaTime time)
{
    auto sources = item.asset()->tracksWithMediaType(type);
    if (sources.empty())
        return nullptr;
    // The track is returned even when the insertion fails, so a non-null result does not prove
    // that it holds media.
    auto track = composition->addMutableTrackWithMediaType(type, 0);
    if (auto inserted = track->insertTimeRangeOfTrackAtTime(item.timeRange, sources.front(), time); inserted.isError())
        logLine("Composition: a clip was not inserted: " + inserted.error().toString());
    return track;
}

std::vector<VideoCompositionLayerInstruction> ZKMergeCompositionEsecBuilder::layerInstructionsWithMediaItems(const std::vector<std::shared_ptr<ZKVideoEsecItem>>& items)
{
    std::vector<VideoCompositionLayerInstruction> layers;
    MediaTime cursor = MediaTime::zero();
    for (const auto& item : items) {
        if (!item)
            continue;
        auto sources = item->asset()->tracksWithMediaType(MediaType::Video);
        if (sources.empty())
            continue;
        // A valid position overrides the running time, and later clips without one continue from
        // there: a 3 s clip placed at 10 s puts the next at 13 s.
        if (item->startTimeInTimeline.isValid())
            cursor = item->startTimeInTimeline;
        auto videoTrack = addCompositionTrackOfTypeWiVTMediaItem(MediaType::Video, *item, cursor);
        if (videoTrack) {
            const auto& source = sources.front();
            Size size = naturalSizeForVideoAssetTrack(*source);
            AffineTransform transform = ZKOrientationEsecTool::finalTransformForCompressVideoAssetTrack(source);
            if (size.width != 0 && size.height != 0 && !(size == renderSize)) {
                // Fitted inside the picture and centred.
                double scale = std::min(renderSize.width / size.width, renderSize.height / size.height);
                // Example: a 1080x1920 clip in a 1920x1080 picture gets scale 0.5625, becomes
                // 607.5x1080 and is moved right by 656.25, leaving equal bars at both sides.
                Point offset { (renderSize.width - size.width * scale) * 0.5, (renderSize.height - size.height * scale) * 0.5 };
                transform = ZKOrientationEsecTool::finalTransformForCompressVideoAssetTrackWithScaleAndOffset(source, scale, offset);
            }
            VideoCompositionLayerInstruction layer;
            layer.trackID = videoTrack->trackID();
            layer.setTransformAtTime(transform, cursor);
            // The clip vanishes when it ends.
            layer.setOpacityAtTime(0.0f, cursor + item->timeRange.duration);
            layers.push_back(std::move(layer));
            // Added even for a silent clip, so each laid-out clip has an audio track. The lookup
            // below takes the last audio track, so no other may be added in between.
            composition->addMutableTrackWithMediaType(MediaType::Audio, 0);
            auto audioSources = item->asset()->tracksWithMediaType(MediaType::Audio);
            if (!audioSources.empty()) {
                auto audioTrack = composition->tracksWithMediaType(MediaType::Audio).back();
                if (auto inserted = audioTrack->insertTimeRangeOfTrackAtTime(item->timeRange, audioSources.front(), cursor); inserted.isError())
                    logLine("Composition: a clip's sound was not inserted: " + inserted.error().toString());
            }
        }
        // Advances by the clip's length even if an insertion failed, so the following clips keep
        // their planned times.
        cursor = cursor + item->timeRange.duration;
    }
    totoalDuration = cursor;
    return layers;
}

std::optional<VideoComposition> ZKMergeCompositionEsecBuilder::buildVideoCompositionWithLayerInstructions(
    const std::vector<VideoCompositionLayerInstruction>& layers) const
{
    return zkSingleInstructionComposition(layers, totoalDuration, renderSize);
}
