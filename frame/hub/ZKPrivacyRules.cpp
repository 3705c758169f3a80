/*
 * Decides by region which privacy step stands before ads. The region and the tracking status are
 * read again on each call, so an answer can change while the app runs. canRequestAds combines the
 * other checks but prompts for nothing; the tracking prompt comes only from
 * requestAppTrackingAccess.
 */
#include "frame/hub/ZKPrivacyRules.h"

#include "ads/ZKAdPrivacyConsentManager.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/MainThread.h"
#include "platform/services/TrackingAuthorization.h"
#include "platform/services/VersionNumber.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

// The first system version with the tracking-permission prompt.
constexpr const char* kTrackingPromptSystemVersion = "14.5";

bool systemHasTrackingPrompt()
{
    return tov::VersionNumber::compare(tov::Device::current().systemVersion, kTrackingPromptSystemVersion) >= 0;
}

}

bool ZKPrivacyRules::isRegionChina()
{
    std::string region = tov::Locale::current().regionCode();
    // The cast to unsigned char matters: std::tolower is undefined for negative char values.
    std::transform(region.begin(), region.end(), region.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return region == "cn";
}

bool ZKPrivacyRules::shouldShowConsentForm()
{
    return !isRegionChina();
}

bool ZKPrivacyRules::shouldRequestAppTrackingAccess()
{
    // The version test comes first, so systems before 14.5 are never asked for a tracking status.
    return systemHasTrackingPrompt()
        && tov::TrackingAuthorization::shared()->trackingAuthorizationStatus() == tov::TrackingAuthorizationStatus::NotDetermined;
}

void ZKPrivacyRules::requestAppTrackingAccess(std::function<void(bool authorized)> completion)
{
    TOV_ASSERT_MAIN_THREAD("ZKPrivacyRules::requestAppTrackingAccess");
    // Here completion runs before this method returns, so callers must be ready for that.
    if (!systemHasTrackingPrompt()) {
        if (completion)
            completion(true);
        return;
    }
    tov::TrackingAuthorization::shared()->requestTrackingAuthorization([completion](tov::TrackingAuthorizationStatus status) {
        if (completion)
            completion(status == tov::TrackingAuthorizationStatus::Authorized);
    });
}

bool ZKPrivacyRules::canRequestAds()
{
    if (!isRegionChina())
        return ZKAdPrivacyConsentManager::sharedInstance()->haveEverObtainedConsentInformation();
    // A refusal also counts as an answer: once the status is no longer NotDetermined, this returns
    // true.
    return !shouldRequestAppTrackingAccess();
}
