/*
 * Builds a composition in which clips alternate between two video tracks, overlap where
 * transitions are wanted, and carry sound and titles. buildCompositionTracks must run first: the
 * video composition is derived from the tracks it fills, and the audio mix needs the music track
 * it remembers. Overlaps are then found again from the video composition's instructions, paired in
 * order with the timeline's transitions and turned into ramps.
 */
#include "editing/overlays/ZKOverlayCompositionEsecBuilder.h"

#include "editing/engine/ZKCompositionEsecInserts.h"
#include "editing/overlays/ZKOverlayCompositionEsec.h"
#include "editing/overlays/ZKTitleEsecItem.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"

using namespace tov;

std::shared_ptr<ZKOverlayCompositionEsecBuilder> ZKOverlayCompositionEsecBuilder::initWithCompressVideoTimeline(std::shared_ptr<ZKTimelineEsec> timeline)
{
    auto builder = std::make_shared<ZKOverlayCompositionEsecBuilder>();
    // A null timeline becomes an empty one, so the methods below use it without a check.
    builder->timeline = timeline ? std::move(timeline) : std::make_shared<ZKTimelineEsec>();
    return builder;
}

std::shared_ptr<ZKCompositionEsec> ZKOverlayCompositionEsecBuilder::buildCompressVideoComposition()
{
    TOV_ASSERT_MAIN_THREAD("ZKOverlayCompositionEsecBuilder::buildCompressVideoComposition");
    composition = MutableComposition::create();
    buildCompositionTracks();
    auto video = buildVideoComposition();
    // Stays empty when there are no instructions, and an export then gets no animation tool
    // either, as withAnimationTool needs a video composition.
    std::optional<VideoComposition> videoComposition;
    if (!video.instructions.empty())
        videoComposition = std::move(video);
    return ZKOverlayCompositionEsec::initWithCompressVideoCompositionVideoCompositionAudioMixTitleLayer(composition, std::move(videoComposition), buildAudioMix(),
        buildTitleLayer());
}

void ZKOverlayCompositionEsecBuilder::buildCompositionTracks()
{
    std::shared_ptr<MutableCompositionTrack> tracks[2] = { composition->addMutableTrackWithMediaType(MediaType::Video, 0),
        composition->addMutableTrackWithMediaType(MediaType::Video, 0) };
    MediaTime cursor = MediaTime::zero();
    // One transition in the list is enough to make all neighbouring clips overlap by one second.
    // Clips of 5, 4 and 6 s then start at 0, 4 and 7 s, overlapping at 4 to 5 s and 7 to 8 s;
    // without transitions they start at 0, 5 and 9 s. Overlapping clips need separate tracks,
    // hence the alternation.
    MediaTime overlap = timeline->transitions.empty() ? MediaTime::zero() : MediaTime::make(1, 1);
    for (size_t i = 0; i < timeline->videos.size(); ++i) {
        const auto& item = timeline->videos[i];
        if (!item)
            continue;
        auto sources = item->asset()->tracksWithMediaType(MediaType::Video);
        if (sources.empty())
            logLine("Composition: " + item->filename() + " has no picture; its time stays empty");
        else if (auto inserted = tracks[i % 2]->insertTimeRangeOfTrackAtTime(item->timeRange, sources.front(), cursor); inserted.isError())
            logLine("Composition: a clip was not inserted: " + inserted.error().toString());
        // A clip shorter than the overlap would move the next one before the start.
        cursor = MediaTime::maximum(MediaTime::zero(), cursor + item->timeRange.duration - overlap);
    }
    zkAddCompositionTrackOfTypeWithItems(*composition, MediaType::Audio, { timeline->voiceOvers.begin(), timeline->voiceOvers.end() });
    // Remembered so that buildAudioMix can address its volume ramps to this track and leave the
    // voice-overs alone.
    musicTrack = zkAddCompositionTrackOfTypeWithItems(*composition, MediaType::Audio, { timeline->musicItems.begin(), timeline->musicItems.end() });
}

std::vector<ZKTransitionEsecInstructions> ZKOverlayCompositionEsecBuilder::transitionInstructionsInVideoComposition(const VideoComposition& videoComposition) const
{
    std::vector<ZKTransitionEsecInstructions> pairs;
    // An instruction with two layers marks a stretch where two clips overlap; the others are
    // passed over. With layer counts 1, 2, 1, 2, 1 the pairs point at instructions 1 and 3, and
    // take transitions 0 and 1.
    for (size_t i = 0; i < videoComposition.instructions.size(); ++i) {
        if (videoComposition.instructions[i].layerInstructions.size() != 2)
            continue;
        ZKTransitionEsecInstructions pair;
        pair.compositionInstruction = i;
        // Clips alternate between the tracks, so the clip that ends alternates too.
        bool even = pairs.size() % 2 == 0;
        // The first pair goes from layer 0 to layer 1, the second from 1 to 0, and so on. This
        // counts pairs found, not instructions.
        pair.fromLayerInstruction = even ? 0 : 1;
        pair.toLayerInstruction = even ? 1 : 0;
        // Overlaps beyond the list get no transition.
        if (pairs.size() < timeline->transitions.size())
            pair.transition = timeline->transitions[pairs.size()];
        pairs.push_back(std::move(pair));
    }
    return pairs;
}

VideoComposition ZKOverlayCompositionEsecBuilder::buildVideoComposition()
{
    // Works from a copy of the composition, so the tracks must be complete by now; clips inserted
    // later would not show up in these instructions.
    VideoComposition video = VideoComposition::videoCompositionWithPropertiesOfAsset(composition->copy());
    double width = video.renderSize.width;
    double height = video.renderSize.height;
    for (const auto& pair : transitionInstructionsInVideoComposition(video)) {
        auto& instruction = video.instructions[pair.compositionInstruction];
        // from and to are copies, so the ramps set on them take effect only through the write-back
        // after the switch.
        auto from = instruction.layerInstructions[pair.fromLayerInstruction];
        auto to = instruction.layerInstructions[pair.toLayerInstruction];
        TimeRange range = instruction.timeRange;
        // An overlap without a transition counts as type 0 and, like an unknown type, gets no
        // ramp.
        switch (pair.transition ? pair.transition->type : 0) {
        case 1:
            // Only the old clip fades; the new one stays opaque beneath it and shows through.
            from.setOpacityRampFromStartOpacityToEndOpacityTimeRange(1.0f, 0.0f, range);
            break;
        case 2:
            // Every push moves to the left: the new clip pushes the old one out.
            from.setTransformRampFromStartTransformToEndTransformTimeRange(AffineTransform::identity(), AffineTransform::makeTranslation(-width, 0), range);
            // Both ramps share one range, so the clips stay edge to edge: at width 1280, halfway
            // through, the old one is at -640 and the new one at 640.
            to.setTransformRampFromStartTransformToEndTransformTimeRange(AffineTransform::makeTranslation(width, 0), AffineTransform::identity(), range);
            break;
        case 3:
            // The old clip's visible part shrinks towards y = height. For 1280 x 720 it is (0,
            // 360, 1280, 360) halfway, and the new clip appears where the old one is cut away.
            from.setCropRectangleRampFromStartCropRectangleToEndCropRectangleTimeRange(Rect(0, 0, width, height), Rect(0, height, width, 0), range);
            break;
        default:
            break;
        }
        // The ending clip goes first, the topmost place, so that fading or cropping it uncovers
        // the new one. For every second pair this swaps the original order.
        instruction.layerInstructions = { from, to };
    }
    return video;
}

std::optional<AudioMix> ZKOverlayCompositionEsecBuilder::buildAudioMix() const
{
    // The track is held weakly, so this is null if there is none or it has gone, and no mix is
    // made.
    auto track = musicTrack.lock();
    // Ramps belong to one music item: with several, none applies.
    if (timeline->musicItems.size() != 1 || !timeline->musicItems.front() || !track)
        return std::nullopt;
    AudioMixInputParameters parameters;
    parameters.trackID = track->trackID();
    // Null entries are skipped. With no automation at all, a mix without ramps is still returned.
    for (const auto& automation : timeline->musicItems.front()->volumeAutomation) {
        if (automation)
            parameters.setVolumeRampFromStartVolumeToEndVolumeTimeRange(float(automation->startVolume), float(automation->endVolume), automation->timeRange);
    }
    AudioMix mix;
    mix.inputParameters.push_back(std::move(parameters));
    return mix;
}

std::shared_ptr<Layer> ZKOverlayCompositionEsecBuilder::buildTitleLayer() const
{
    if (timeline->titles.empty())
        return nullptr;
    // Titles are laid out on this fixed canvas, not the render size. The export uses the same
    // constant for its parent layer, so the two must change together.
    const Size canvas = ZKOverlayCompositionEsec::kTitleCanvasSize;
    auto layer = Layer::create();
    layer->setBounds(Rect(0, 0, canvas.width, canvas.height));
    layer->setPosition({ canvas.width / 2, canvas.height / 2 });
    for (const auto& entry : timeline->titles) {
        // Entries that are not ZKTitleEsecItem are left out.
        if (auto title = std::dynamic_pointer_cast<ZKTitleEsecItem>(entry))
            layer->addSublayer(title->buildCompressVideoLayer());
    }
    return layer;
}
