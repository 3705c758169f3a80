/*
 * Turns a timeline into a playable and exportable composition by laying its video clips,
 * voice-overs and music into tracks. The build starts a new composition, hands each list to the
 * shared insert helper, then wraps the result, which shares the composition with the builder.
 */
#include "editing/engine/ZKBasicCompositionEsecBuilder.h"

#include "editing/engine/ZKBasicCompositionEsec.h"
#include "editing/engine/ZKCompositionEsecInserts.h"
#include "platform/foundation/MainThread.h"

using namespace tov;

std::shared_ptr<ZKBasicCompositionEsecBuilder> ZKBasicCompositionEsecBuilder::initWithCompressVideoTimeline(std::shared_ptr<ZKTimelineEsec> timeline)
{
    auto builder = std::make_shared<ZKBasicCompositionEsecBuilder>();
    builder->timeline = std::move(timeline);
    return builder;
}

std::shared_ptr<ZKCompositionEsec> ZKBasicCompositionEsecBuilder::buildCompressVideoComposition()
{
    TOV_ASSERT_MAIN_THREAD("ZKBasicCompositionEsecBuilder::buildCompressVideoComposition");
    // A new composition for each build, so building again never adds to tracks handed out earlier.
    // Without a timeline it is returned empty.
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
    // Needs the composition that the build creates first.
    zkAddCompositionTrackOfTypeWithItems(*composition, type, items);
}
