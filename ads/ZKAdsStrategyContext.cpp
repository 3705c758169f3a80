/*
 * Maps strategy type numbers to controllers, picks which network gets the first banner, and
 * suggests a simpler strategy when a network is failing. The pickers share one process-wide record
 * of the last pick, so a change of strategy carries on from the network used before instead of
 * starting over. The suggestion reads the shared Tencent and Pangle controllers and only returns a
 * number; applying it is up to the caller.
 */
#include "ads/ZKAdsStrategyContext.h"

#include "ads/ZKAdsEnvironment.h"
#include "ads/ZKAdsStrategyInTurnAdmobBytedanceAdController.h"
#include "ads/ZKAdsStrategyInTurnAdmobTencentAdController.h"
#include "ads/ZKAdsStrategyInTurnAdmobTxBdController.h"
#include "ads/ZKAdsStrategyPureAdmobController.h"
#include "ads/ZKAdsStrategyPureBytedanceController.h"
#include "ads/ZKAdsStrategyPureTencentController.h"

namespace {

constexpr int64_t kAdmob = ZKAdsStrategyInTurnController::kAdmobNetwork;
constexpr int64_t kTencent = ZKAdsStrategyInTurnController::kTencentNetwork;
constexpr int64_t kPangle = ZKAdsStrategyInTurnController::kPangleNetwork;

// The last first-banner network handed out, for the whole process. Main thread only.
int64_t s_lastInitBannerAdsType = 0;

// The two networks of a pair in turn: the other one after either, else a coin toss.
int64_t nextOfPair(int64_t first, int64_t second)
{
    int64_t next;
    // For the AdMob and Tencent pair, a last value of AdMob gives Tencent; a last value of Pangle
    // is outside the pair, so the draw decides.
    if (s_lastInitBannerAdsType == second)
        next = first;
    else if (s_lastInitBannerAdsType == first)
        next = second;
    else
        next = ZKAdsEnvironment::random() % 2 == 0 ? first : second;
    s_lastInitBannerAdsType = next;
    return next;
}

}

std::shared_ptr<ZKAdsStrategyController> ZKAdsStrategyContext::adsStrategyControllerForType(int64_t type)
{
    switch (type) {
    case 1:
        return ZKAdsStrategyPureTencentController::create();
    case 2:
        return ZKAdsStrategyPureBytedanceController::create();
    case 3:
        return ZKAdsStrategyInTurnAdmobTencentAdController::create();
    case 4:
        return ZKAdsStrategyInTurnAdmobBytedanceAdController::create();
    case 5:
        return ZKAdsStrategyInTurnAdmobTxBdController::create();
    // Type 0 and unknown numbers alike get the AdMob-only strategy.
    default:
        return ZKAdsStrategyPureAdmobController::create();
    }
}

int64_t ZKAdsStrategyContext::getNextInitBannerAdsTypeForInTurnAdmobTencentAd()
{
    return nextOfPair(kAdmob, kTencent);
}

int64_t ZKAdsStrategyContext::getNextInitBannerAdsTypeForInTurnAdmobBytedanceAd()
{
    return nextOfPair(kAdmob, kPangle);
}

int64_t ZKAdsStrategyContext::getNextInitBannerAdsTypeForInTurnAdmobTxBdAd()
{
    // Indexed by the last value: successive calls cycle Pangle, Tencent, AdMob.
    static constexpr int64_t kSuccessor[] = { kPangle, kPangle, kAdmob, kTencent };
    const int64_t last = s_lastInitBannerAdsType;
    // setLastInitBannerAdsType accepts any number, so the range is checked before indexing; a
    // stored 7, for example, gives Pangle, just as the initial 0 does.
    s_lastInitBannerAdsType = last >= 0 && last <= 3 ? kSuccessor[last] : kPangle;
    return s_lastInitBannerAdsType;
}

void ZKAdsStrategyContext::setLastInitBannerAdsType(int64_t type)
{
    s_lastInitBannerAdsType = type;
}

int64_t ZKAdsStrategyContext::suggestionAdsStrategyTypeAccordingFailedAndCurrentType(int64_t currentType)
{
    const bool tencent = isTencentAdvertisingAbnormal();
    const bool pangle = isPangleAdvertisingAbnormal();
    // The failing network is taken out of the mix: type 5 combines AdMob, Tencent and Pangle, so
    // losing Tencent leaves 4, losing Pangle leaves 3, and losing both leaves 0, which is AdMob
    // alone.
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
    // Single-network types come back unchanged, even when their own network is the abnormal one.
    default:
        return currentType;
    }
}

bool ZKAdsStrategyContext::isTencentAdvertisingAbnormal()
{
    return ZKAdvertiseController::shareTencentInstance()->isCurrentAdvertisingAbnormal();
}

bool ZKAdsStrategyContext::isPangleAdvertisingAbnormal()
{
    return ZKAdvertiseController::shareBytedanceInstance()->isCurrentAdvertisingAbnormal();
}
