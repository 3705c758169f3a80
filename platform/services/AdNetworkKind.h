#pragma once

// The three ad networks the app can use, the kinds of ad they serve and the errors
// their stand-in clients report. The names are the networks' own; the clients in this
// module only stand in for them.

#include <string>

namespace tov {

inline constexpr const char* kAdErrorDomain = "TOVAdErrorDomain";

enum class AdErrorCode {
    InvalidRequest = 1,
    NoFill = 2,
    Network = 3,
    NotStarted = 4,
    AlreadyPresented = 5,
    Expired = 6,
    Presentation = 7,
};

enum class AdNetworkKind {
    AdMob,
    Pangle,
    Tencent,
};

enum class AdFormat {
    Banner,
    Interstitial,
    // App-open ads; Pangle and Tencent call theirs splash ads.
    AppOpen,
    RewardedVideo,
};

// "admob", "pangle", "tencent": the network's part of its device-settings keys.
std::string adNetworkSettingsName(AdNetworkKind network);
// "banner", "interstitial", "app_open", "rewarded_video".
std::string adFormatSettingsName(AdFormat format);

} // namespace tov
