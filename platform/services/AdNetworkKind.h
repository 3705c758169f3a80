#pragma once

// The three ad networks the app can use, the kinds of ad they serve and the errors
// their stand-in clients report. The names are the networks' own; the clients in this
// module only stand in for them.

#include "platform/graphics/Color.h"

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
    ConsentRequired = 8,
    Timeout = 9,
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
// "AdMob", "Pangle", "Tencent": how the stand-ins' ads name their network.
std::string adNetworkTitle(AdNetworkKind network);
// "Interstitial", "App-open ad", "Splash ad", "Rewarded video": the kind an ad shows.
std::string adFormatTitle(AdNetworkKind network, AdFormat format);
// Each network's ads are drawn in a colour of their own, so a screenshot shows which
// network served an ad: AdMob blue, Pangle orange, Tencent green.
Color adNetworkColor(AdNetworkKind network);

} // namespace tov
