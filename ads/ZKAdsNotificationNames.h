#pragma once

// The names of the notifications the ad layer posts (always with no object) and the
// settings hub observes. Constants only.

namespace ZKAdsNotificationNames {

// An AdMob interstitial will close.
inline constexpr const char* kGoogleInterstitialWillDismiss = "keyGoogleInterstitialWillDismissNotification";
// Any interstitial closed.
inline constexpr const char* kInterstitialDidDismiss = "keyNotificationAdvertiseInterstitialDidDismiss";
// Any app-open ad closed.
inline constexpr const char* kAppOpenAdsDidDismiss = "keyNotificationAppOpenAdsDidDismiss";
// A rewarded video started.
inline constexpr const char* kRewardVideoDidOpen = "keyNotificationAdvertiseRewardVideoDidOpen";
// An AdMob rewarded interstitial will show.
inline constexpr const char* kRewardedInterstitialVideoDidOpen = "keyNotificationAdmobRewardedInterstitialVideoDidOpen";
// A Pangle or Tencent full-screen ad failed for the second time since launch.
inline constexpr const char* kAdvertisingModuleErrorDetected = "keyNotificationAdvertisingModuleErrorDetected";

}
