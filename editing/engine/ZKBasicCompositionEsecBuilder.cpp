#include "editing/engine/ZKBasicCompositionEsecBuilder.h"

#include "editing/engine/ZKBasicCompositionEsec.h"
#include "platform/foundation/Log.h"

using namespace tov;

std::shared_ptr<ZKBasicCompositionEsecBuilder> ZKBasicCompositionEsecBuilder::initWithCompressVideoTimeline(std::shared_ptr<ZKTimelineEsec> timeline)
{
    auto builder = std::make_shared<ZKBasicCompositionEsecBuilder>();
    builder->timeline = std::move(timeline);
    return builder;
}

std::shared_ptr<ZKCompositionEsec> ZKBasicCompositionEsecBuilder::buildCompressVideoComposition()
{
    composition = MutableComposition::create();
    if (timeline) {
        addCompositionTrackOfTypeWiVTMediaItems(MediaType::Video, { timeline->videos.begin(), timeline->videos.end() });
        addCompositionTrackOfTypeWiVTMediaItems(MediaType::Audio, { timeline->voiceOvers.begin(), timeline->voiceOvers.end() });
        addCompositionTrackOfTypeWiVTMediaItems(MediaType::Audio, { timeline->musicItems.begin(), timeline->musicItems.end() });
    }
    return ZKBasicCompositionEsec::compositionCompressVideoWithComposition(composition);
}

void ZKBasicCompositionEsecBuilder::addCompositionTrackOfTypeWiVTMediaItems(MediaType type, const std::vector<std::shared_ptr<ZKMediaEsecItem>>& items)
{
    if (items.empty())
        return;
    auto track = composition->addMutableTrackWithMediaType(type, 0);
    MediaTime cursor = MediaTime::zero();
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
}
