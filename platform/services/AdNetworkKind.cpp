/*
 * Maps networks and ad formats to their settings names, titles and colours through plain switches.
 * The switches have no default case, which lets a compiler warn when a new enumerator is not
 * handled; the return after each one serves values outside the enum.
 */
#include "platform/services/AdNetworkKind.h"

namespace tov {

// These strings are part of the device-settings keys that AdNetworkClient::key builds, such as
// "ad_tencent_start". Changing one leaves settings stored under the old key unread.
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

std::string adNetworkTitle(AdNetworkKind network)
{
    switch (network) {
    case AdNetworkKind::AdMob:
        return "AdMob";
    case AdNetworkKind::Pangle:
        return "Pangle";
    case AdNetworkKind::Tencent:
        return "Tencent";
    }
    return "";
}

// The network matters only for app-open ads; the other formats have one title for all networks.
std::string adFormatTitle(AdNetworkKind network, AdFormat format)
{
    switch (format) {
    case AdFormat::Banner:
        return "Banner";
    case AdFormat::Interstitial:
        return "Interstitial";
    case AdFormat::AppOpen:
        // Pangle and Tencent call their app-open ads splash ads.
        return network == AdNetworkKind::AdMob ? "App-open ad" : "Splash ad";
    case AdFormat::RewardedVideo:
        return "Rewarded video";
    }
    return "";
}

Color adNetworkColor(AdNetworkKind network)
{
    switch (network) {
    case AdNetworkKind::AdMob:
        return Color::fromRGBA(0.26, 0.52, 0.96);
    case AdNetworkKind::Pangle:
        return Color::fromRGBA(0.95, 0.45, 0.15);
    case AdNetworkKind::Tencent:
        return Color::fromRGBA(0.18, 0.70, 0.38);
    }
    return Color::gray();
}

} // namespace tov
