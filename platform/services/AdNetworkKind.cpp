#include "platform/services/AdNetworkKind.h"

namespace tov {

std::string adNetworkSettingsName(AdNetworkKind network)
{
    switch (network) {
    case AdNetworkKind::AdMob:
        return "admob";
    case AdNetworkKind::Pangle:
        return "pangle";
    case AdNetworkKind::Tencent:
        return "tencent";
    }
    return "admob";
}

std::string adFormatSettingsName(AdFormat format)
{
    switch (format) {
    case AdFormat::Banner:
        return "banner";
    case AdFormat::Interstitial:
        return "interstitial";
    case AdFormat::AppOpen:
        return "app_open";
    case AdFormat::RewardedVideo:
        return "rewarded_video";
    }
    return "banner";
}

} // namespace tov
