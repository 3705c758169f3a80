#pragma once

// A video clip of a timeline: its upright picture size and optional transitions
// at its two ends, from which the parts of the clip they cover and the part
// played through are derived. Main thread; reads of the derived values query
// the asset, whose keys preparation has loaded.

#include "editing/engine/ZKMediaEsecItem.h"
#include "editing/engine/ZKVideoEsecTransition.h"
#include "platform/graphics/Geometry.h"

#include <memory>

class ZKVideoEsecItem : public ZKMediaEsecItem {
public:
    static std::shared_ptr<ZKVideoEsecItem> videoItemWithURL(const std::string& url);

    std::optional<tov::MediaType> mediaType() const override { return tov::MediaType::Video; }
    // Width and height exchanged for a quarter-turned track; (0, 0) without video.
    tov::Size naturalSize() const;

    std::shared_ptr<ZKVideoEsecTransition> startTransition;
    std::shared_ptr<ZKVideoEsecTransition> endTransition;
    // Counted from the clip's start.
    tov::TimeRange startTransitionTimeRange() const;
    tov::TimeRange endTransitionTimeRange() const;
    // In source time.
    tov::TimeRange playthroughTimeRange() const;

protected:
    using ZKMediaEsecItem::ZKMediaEsecItem;
    bool isKindOfMyClass(const ZKMediaEsecItem& other) const override;
    std::shared_ptr<tov::AssetTrack> firstVideoTrack() const;
};
