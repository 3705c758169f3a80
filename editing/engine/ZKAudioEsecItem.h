#pragma once

// A sound clip of a timeline (a voice-over or music) with its volume ramps.
// Main thread.

#include "editing/engine/ZKMediaEsecItem.h"
#include "editing/engine/ZKVolumeEsecAutomation.h"

#include <memory>
#include <vector>

class ZKAudioEsecItem : public ZKMediaEsecItem {
public:
    static std::shared_ptr<ZKAudioEsecItem> audioItemWithCompressVideoURL(const std::string& url)
    {
        return std::shared_ptr<ZKAudioEsecItem>(new ZKAudioEsecItem(url));
    }

    std::optional<tov::MediaType> mediaType() const override { return tov::MediaType::Audio; }
    std::vector<std::shared_ptr<ZKVolumeEsecAutomation>> volumeAutomation;

protected:
    using ZKMediaEsecItem::ZKMediaEsecItem;
    bool isKindOfMyClass(const ZKMediaEsecItem& other) const override { return dynamic_cast<const ZKAudioEsecItem*>(&other); }
};
