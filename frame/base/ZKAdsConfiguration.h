#pragma once

// The advertising configuration the settings hub keeps: switches, intervals and
// counts, every ad network's identifiers, the house banner and the optional hooks
// that may veto an ad, with the one gate every ad path asks. Plain values the
// application delegate fills before launch; ZKSettingsConfig is one, so they read as
// the hub's own properties. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ZKAdsConfiguration {
public:
    using Hook = std::function<bool()>;
    using Action = std::function<void()>;

    // Advertising switches and intervals.
    bool adsEnabled { true };
    bool shouldShowAppOpenAd { true };
    bool shouldBrimvaleInterstitialAdFromBackground { false };
    bool shouldReloadNewBannerViewWhenViewTransition { true };
    bool shouldUseAnchoredAdaptiveBannerAd { true };
    bool enableADLibraryAudioSessionSetting { false };
    bool shouldPromptUpdateApp { true };
    bool shouldShowMoreAd { false };
    int64_t viewAppearCountForShowBrimvaleFullScreenAd { 5 };
    int64_t timeIntervalBetweenBrimvaleInterstitials { 45 };
    int64_t timeIntervalForOpenAd { 20 };
    int64_t eventsCountForPromptRate { 17 };
    int64_t tencentInterstitialAdDisplayType { 0 };
    int64_t strategyType { 0 };
    int64_t appOpenAdOrientation { 0 };

    // Ad-network identifiers; the lists stay empty unless set.
    std::string admobBannerAdID, admobInterstitialAdID, admobRewardVideoAdID, admobAppOpenAdID;
    std::string admobRewardedInterstitialAdID, admobNativeAdID;
    std::vector<std::string> admobBannerAdIDs, admobInterstitialAdIDs;
    std::string tencentGDTMobSDKAppId, tencentBannerAdID, tencentInterstitialAdID, tencentAppOpenAdID, tencentRewardVideoAdID;
    std::vector<std::string> tencentBannerAdIDs, tencentInterstitialAdIDs;
    std::string bytedanceBUSDKAppId, bytedanceBannerAdID, bytedanceInterstitialAdID, bytedanceAppOpenAdID;
    std::string bytedanceRewardVideoAdID, bytedanceLandscapeInterstitialAdID, bytedanceLandscapeAppOpenAdID;
    std::string bytedanceLandscapeRewardVideoAdID;
    std::vector<std::string> bytedanceBannerAdIDs, bytedanceInterstitialAdIDs, bytedanceLandscapeInterstitialAdIDs;

    // House banner and hooks; an empty hook means "allowed".
    std::string customBannerAdImageName;
    Action customBannerAdTouchAction;
    Action closeBannerAdTouchAction;
    Hook showFullAdBlock;
    Hook shouldShowAppOpenAdBlock;
    Hook shouldShowBannerAdBlock;
    Hook shouldShowInterstitialAdBlock;
    Hook shouldLoadInterstitialAdBlock;
    Hook shouldShowAdvertiseCompressVideoCheckBlock;
    Action fetchAndShowRewardedInterstitialVideoComplete;

    // The ads-enabled gate every ad path asks: adsEnabled and no veto from
    // shouldShowAdvertiseCompressVideoCheckBlock.
    bool shouldShowBrimvaleAdvertise() const { return adsEnabled && allowedBy(shouldShowAdvertiseCompressVideoCheckBlock); }

protected:
    static bool allowedBy(const Hook& hook) { return !hook || hook(); }
};
