#pragma once

// The factory of ad strategies by type (0 AdMob only, 1 Tencent only, 2 Pangle only,
// 3 AdMob and Tencent in turn, 4 AdMob and Pangle in turn, 5 all three in turn) and
// the rule that picks another type after repeated full-screen failures.
// Stateless; main thread (strategies are main-thread objects).

#include <cstdint>
#include <memory>

class ZKAdsStrategyController;

class ZKAdsStrategyContext {
public:
    // A new strategy for the type; a type below 1 or above 5 means AdMob only.
    // Never fails.
    static std::shared_ptr<ZKAdsStrategyController> adsStrategyControllerForType(int64_t type);

    // The type to switch to when a rotating strategy's networks keep failing: from 3
    // AdMob alone when Tencent is abnormal, from 4 when Pangle is, from 5 the
    // rotation without the abnormal ones; any other type comes back unchanged.
    static int64_t suggestionAdsStrategyTypeAccordingFailedAndCurrentType(int64_t currentType);

    // Whether a network's controller reports its advertising abnormal (failing again
    // and again since launch).
    static bool isTencentAdvertisingAbnormal();
    static bool isPangleAdvertisingAbnormal();
};
