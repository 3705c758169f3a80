#pragma once

// The factory of ad strategies by type (0 AdMob only, 1 Tencent only, 2 Pangle only,
// 3 AdMob and Tencent in turn, 4 AdMob and Pangle in turn, 5 all three in turn; any
// other type AdMob only), the first banner network of a new rotating strategy (one
// process-wide value shared by the three kinds, so that successive screens start on
// different networks), and the rule that picks another type after repeated
// full-screen failures. Class operations only; main thread.

#include <cstdint>
#include <memory>

class ZKAdsStrategyController;

class ZKAdsStrategyContext {
public:
    // A new strategy for the type every call. Never fails.
    static std::shared_ptr<ZKAdsStrategyController> adsStrategyControllerForType(int64_t type);

    // The network (1 AdMob, 2 Tencent, 3 Pangle) a new rotating strategy of that kind
    // starts its banner on; recorded as the last one handed out. A last value the kind
    // does not alternate from gives one of its networks at random.
    static int64_t getNextInitBannerAdsTypeForInTurnAdmobTencentAd();
    static int64_t getNextInitBannerAdsTypeForInTurnAdmobBytedanceAd();
    static int64_t getNextInitBannerAdsTypeForInTurnAdmobTxBdAd();
    // Tests: the last first-banner network handed out (0 as in a new process).
    static void setLastInitBannerAdsType(int64_t type);

    // The type to switch to when a rotating strategy's networks keep failing: from 3
    // AdMob alone when Tencent is abnormal, from 4 when Pangle is, from 5 the
    // rotation without the abnormal ones; any other type comes back unchanged.
    static int64_t suggestionAdsStrategyTypeAccordingFailedAndCurrentType(int64_t currentType);

    // Whether a network's controller reports its advertising abnormal (failing again
    // and again since launch).
    static bool isTencentAdvertisingAbnormal();
    static bool isPangleAdvertisingAbnormal();
};
