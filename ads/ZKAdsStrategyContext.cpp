#include "ads/ZKAdsStrategyContext.h"

#include "ads/ZKAdsStrategyController.h"

std::shared_ptr<ZKAdsStrategyController> ZKAdsStrategyContext::adsStrategyControllerForType(int64_t)
{
    // FIXME: the per-network strategies come with the ad network controllers; until
    // then every type gets the strategy that shows nothing, so the app runs without ads.
    return ZKAdsStrategyController::create();
}

int64_t ZKAdsStrategyContext::suggestionAdsStrategyTypeAccordingFailedAndCurrentType(int64_t currentType)
{
    const bool tencent = isTencentAdvertisingAbnormal();
    const bool pangle = isPangleAdvertisingAbnormal();
    switch (currentType) {
    case 3:
        return tencent ? 0 : 3;
    case 4:
        return pangle ? 0 : 4;
    case 5:
        if (tencent && pangle)
            return 0;
        if (tencent)
            return 4;
        if (pangle)
            return 3;
        return 5;
    default:
        return currentType;
    }
}

bool ZKAdsStrategyContext::isTencentAdvertisingAbnormal()
{
    // FIXME: asks the Tencent network controller once it exists; no network has
    // failed while none is loaded.
    return false;
}

bool ZKAdsStrategyContext::isPangleAdvertisingAbnormal()
{
    // FIXME: asks the Pangle network controller once it exists.
    return false;
}
