#pragma once

// An edit as six ordered lists: videos, the transitions between consecutive
// videos, titles, voice-overs, music and images. Items are shared by reference;
// a timeline owns no copies. Main thread.

#include "editing/engine/ZKAudioEsecItem.h"
#include "editing/engine/ZKTimelineEsecItem.h"
#include "editing/engine/ZKVideoEsecItem.h"
#include "editing/engine/ZKVideoEsecTransition.h"

#include <memory>
#include <vector>

class ZKTimelineEsec {
public:
    std::vector<std::shared_ptr<ZKVideoEsecItem>> videos;
    std::vector<std::shared_ptr<ZKVideoEsecTransition>> transitions;
    // Title and image items are timeline items of their own kinds.
    std::vector<std::shared_ptr<ZKTimelineEsecItem>> titles;
    std::vector<std::shared_ptr<ZKAudioEsecItem>> voiceOvers;
    std::vector<std::shared_ptr<ZKAudioEsecItem>> musicItems;
    std::vector<std::shared_ptr<ZKTimelineEsecItem>> imageItems;

    void setVideos(std::vector<std::shared_ptr<ZKVideoEsecItem>> list) { videos = std::move(list); }

    // No music volume ramps, no transitions and no titles; voice-overs and images do not matter.
    bool isCompressVideoSimpleTimeline() const
    {
        for (const auto& music : musicItems) {
            if (music && !music->volumeAutomation.empty())
                return false;
        }
        return transitions.empty() && titles.empty();
    }
};
