/*
 * Forwards the app's rating calls to the one shared component, which holds all the state:
 * identifier, counters, dates and rated flags. Methods that change something assert the main
 * thread first. Most calls pass straight through; the logic added here is the parsing of the
 * identifier, the day count, and the flag changes that follow opening the ratings page or a
 * declined prompt.
 */
#include "frame/hub/ZKRatingFacade.h"

#include "platform/foundation/MainThread.h"
#include "platform/services/RatingComponent.h"
#include "platform/services/ServiceClock.h"

#include <charconv>
#include <cmath>

namespace {

std::shared_ptr<tov::RatingComponent> rating()
{
    return tov::RatingComponent::shared();
}

}

void ZKRatingFacade::configure(const std::string& appStoreId, int64_t eventsUntilPrompt, std::weak_ptr<tov::RatingComponentDelegate> delegate)
{
    TOV_ASSERT_MAIN_THREAD("ZKRatingFacade::configure");
    auto component = rating();
    // Empty text keeps the identifier the component already has. Otherwise "12ab" gives 12, and a
    // number too large for 64 bits leaves 0.
    if (!appStoreId.empty()) {
        uint64_t identifier = 0;
        // The integer value of the text: its leading digits, 0 when there are none.
        std::from_chars(appStoreId.data(), appStoreId.data() + appStoreId.size(), identifier);
        component->appStoreID = identifier;
    }
    // The component is handed a weak pointer, so the caller must keep the delegate alive.
    component->setDelegate(std::move(delegate));
    component->eventsUntilPrompt = eventsUntilPrompt;
    component->remindPeriod = 1;
    component->daysUntilPrompt = 0;
    component->usesUntilPrompt = 1;
    component->promptAtLaunch = false;
    component->onlyPromptIfLatestVersion = false;
    component->remindButtonLabel = "";
    component->promptForNewVersionIfUserRated = true;
}

void ZKRatingFacade::increaseRatingEvent(bool deferPrompt)
{
    TOV_ASSERT_MAIN_THREAD("ZKRatingFacade::increaseRatingEvent");
    rating()->logEvent(deferPrompt);
}

void ZKRatingFacade::clearRatingEvent()
{
    TOV_ASSERT_MAIN_THREAD("ZKRatingFacade::clearRatingEvent");
    rating()->setEventCount(0);
}

bool ZKRatingFacade::shouldPromptForRatingIgnoreEvent()
{
    return rating()->shouldPromptForRating(true);
}

void ZKRatingFacade::setRatedStateForThisVersion(bool rated)
{
    TOV_ASSERT_MAIN_THREAD("ZKRatingFacade::setRatedStateForThisVersion");
    rating()->setRatedThisVersion(rated);
}

void ZKRatingFacade::openRatingsPageInAppStore()
{
    TOV_ASSERT_MAIN_THREAD("ZKRatingFacade::openRatingsPageInAppStore");
    rating()->openRatingsPageInAppStore();
    // The version is marked as soon as the page is asked for, whether or not the user leaves a
    // rating there.
    setRatedStateForThisVersion(true);
}

bool ZKRatingFacade::isThisVersionRated()
{
    return rating()->ratedThisVersion();
}

bool ZKRatingFacade::isAnyVersionRated()
{
    return rating()->ratedAnyVersion();
}

bool ZKRatingFacade::isFirstUseApp()
{
    // A missing first-use date is the sign of a first use, so this turns false once the component
    // has one.
    return !rating()->firstUsed().has_value();
}

uint64_t ZKRatingFacade::usesCount()
{
    return rating()->usesCount();
}

uint64_t ZKRatingFacade::daysSinceFirstUse()
{
    auto firstUsed = rating()->firstUsed();
    if (!firstUsed)
        return 0;
    // A gap of 1.9 days counts as 1. If the clock was set back the result is negative, and the
    // next line returns 0, since converting a negative double to uint64_t is undefined.
    const double days = std::trunc((tov::ServiceClock::now() - *firstUsed) / tov::ServiceClock::kSecondsPerDay);
    return days > 0 ? static_cast<uint64_t>(days) : 0;
}

void ZKRatingFacade::promptForRating()
{
    TOV_ASSERT_MAIN_THREAD("ZKRatingFacade::promptForRating");
    rating()->promptForRating();
}

void ZKRatingFacade::promptIfAllCriteriaMet()
{
    TOV_ASSERT_MAIN_THREAD("ZKRatingFacade::promptIfAllCriteriaMet");
    rating()->promptIfAllCriteriaMet();
}

std::string ZKRatingFacade::currentAppID()
{
    // An identifier of 0 comes back as "0", not as empty text, so testing for empty does not
    // detect it.
    return std::to_string(rating()->appStoreID);
}

std::string ZKRatingFacade::appStoreTrackName()
{
    return rating()->appStoreTrackName();
}

std::string ZKRatingFacade::applicationName()
{
    return rating()->applicationName;
}

std::string ZKRatingFacade::applicationVersion()
{
    return rating()->applicationVersion;
}

void ZKRatingFacade::userDidDeclineToRateApp()
{
    TOV_ASSERT_MAIN_THREAD("ZKRatingFacade::userDidDeclineToRateApp");
    auto component = rating();
    // Call this after the component has noted the decline, as a flag set later would stay. The
    // rated flags are not touched.
    component->setEventCount(0);
    component->setDeclinedThisVersion(false);
}
