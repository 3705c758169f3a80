// The settings hub's rating facade and store links, for code without a screen at
// hand. Every call is a main-thread call.

#include "frame/ZKSettingsConfig.h"

#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/RatingComponent.h"
#include "platform/services/ServiceClock.h"
#include "platform/services/URLOpener.h"
#include "platform/services/UpdateChecker.h"
#include "platform/services/VersionNumber.h"

#include <charconv>
#include <cmath>

namespace {

std::shared_ptr<tov::RatingComponent> rating()
{
    return tov::RatingComponent::shared();
}

}

void ZKSettingsConfig::initInfoForRate()
{
    auto component = rating();
    if (!liteVersionAppId.empty()) {
        uint64_t identifier = 0;
        const char* end = liteVersionAppId.data() + liteVersionAppId.size();
        // The integer value of the text: its leading digits, 0 when there are none.
        std::from_chars(liteVersionAppId.data(), end, identifier);
        component->appStoreID = identifier;
    }
    component->setDelegate(std::static_pointer_cast<tov::RatingComponentDelegate>(shared_from_this()));
    component->eventsUntilPrompt = eventsCountForPromptRate;
    component->remindPeriod = 1;
    component->daysUntilPrompt = 0;
    component->usesUntilPrompt = 1;
    component->promptAtLaunch = false;
    component->onlyPromptIfLatestVersion = false;
    component->remindButtonLabel = "";
    component->promptForNewVersionIfUserRated = true;
}

void ZKSettingsConfig::increaseRatingEvent(bool deferPrompt)
{
    rating()->logEvent(deferPrompt);
}

void ZKSettingsConfig::clearRatingEvent()
{
    rating()->setEventCount(0);
}

bool ZKSettingsConfig::shouldPromptForRatingIgnoreEvent() const
{
    return rating()->shouldPromptForRating(true);
}

void ZKSettingsConfig::setRatedStateForThisVersion(bool rated)
{
    rating()->setRatedThisVersion(rated);
}

void ZKSettingsConfig::openBrimvaleRatingsPageInAppStore()
{
    rating()->openRatingsPageInAppStore();
    setRatedStateForThisVersion(true);
}

bool ZKSettingsConfig::isThisBrimvaleVersionRated() const
{
    return rating()->ratedThisVersion();
}

bool ZKSettingsConfig::isBrimvaleAnyVersionRated() const
{
    return rating()->ratedAnyVersion();
}

bool ZKSettingsConfig::isFirstUseApp() const
{
    return !rating()->firstUsed().has_value();
}

uint64_t ZKSettingsConfig::appShiyKaiqiDeCishu() const
{
    return rating()->usesCount();
}

uint64_t ZKSettingsConfig::appShiyKaiqiDeTianShu() const
{
    auto firstUsed = rating()->firstUsed();
    if (!firstUsed)
        return 0;
    const double days = std::trunc((tov::ServiceClock::now() - *firstUsed) / tov::ServiceClock::kSecondsPerDay);
    return days > 0 ? static_cast<uint64_t>(days) : 0;
}

void ZKSettingsConfig::promptForRating()
{
    rating()->promptForRating();
}

void ZKSettingsConfig::promptIfAllCriteriaMet()
{
    rating()->promptIfAllCriteriaMet();
}

std::string ZKSettingsConfig::currentAppID() const
{
    return std::to_string(rating()->appStoreID);
}

std::string ZKSettingsConfig::appStoreTrackName() const
{
    return rating()->appStoreTrackName();
}

std::string ZKSettingsConfig::applicationName() const
{
    return rating()->applicationName;
}

void ZKSettingsConfig::ratingUserDidDeclineToRateApp()
{
    // The prompt may come back after new events.
    auto component = rating();
    component->setEventCount(0);
    component->setDeclinedThisVersion(false);
}

void ZKSettingsConfig::ratingDidDetectAppUpdate()
{
    setUpgradeFromOldVersion(true);
}

void ZKSettingsConfig::clearRecordingCounts()
{
    rating()->setEventCount(0);
    clearViewAppearCountForShowFullscreenAd();
}

bool ZKSettingsConfig::isDangQianBanBenShiFouZaiXian()
{
    auto defaults = tov::UserDefaults::standard();
    if (defaults->boolForKey(kVersionOnlineKey))
        return true;
    // The rating component's latest store version comes from the same device setting.
    const std::string latest = tov::DeviceSettings::current()->string(tov::UpdateChecker::kLatestVersionKey);
    const std::string running = rating()->applicationVersion;
    if (latest.empty() || tov::VersionNumber::compare(running, latest) > 0)
        return false;
    defaults->setBool(kVersionOnlineKey, true);
    if (auto saved = defaults->synchronize(); saved.isError())
        tov::logLine("The settings hub could not save the store state: " + saved.error().toString());
    return true;
}

void ZKSettingsConfig::openAppStorePageForAppId(const std::string& identifier)
{
    if (identifier.empty())
        return;
    tov::URLOpener::shared()->openURL(tov::URLOpener::storeURL(identifier, tov::StorePageKind::Product), nullptr);
}
