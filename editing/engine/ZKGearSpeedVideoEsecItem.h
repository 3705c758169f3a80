#pragma once

// A video clip played at another speed: the output lasts the source time divided
// by speedScale (1.0 unchanged). Main thread.

#include "editing/engine/ZKVideoEsecItem.h"

class ZKGearSpeedVideoEsecItem : public ZKVideoEsecItem {
public:
    static std::shared_ptr<ZKGearSpeedVideoEsecItem> videoItemWithURL(const std::string& url)
    {
        return std::shared_ptr<ZKGearSpeedVideoEsecItem>(new ZKGearSpeedVideoEsecItem(url));
    }

    float speedScale { 1.0f };
    void setSpeedScale(float scale) { speedScale = scale; }

protected:
    using ZKVideoEsecItem::ZKVideoEsecItem;
    bool isKindOfMyClass(const ZKMediaEsecItem& other) const override { return dynamic_cast<const ZKGearSpeedVideoEsecItem*>(&other); }
};
