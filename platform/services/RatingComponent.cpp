/*
 * Counts launches, returns to the foreground and logged events in a persistent store, and asks the
 * user for a rating once the set thresholds are met. applicationLaunched() must come first: until
 * then foreground entries are ignored and no first-use date is written, without which
 * shouldPromptForRating() stays false. Each counted use or event can lead to
 * promptIfAllCriteriaMet(), then promptForRating(), and the user's choice comes back through
 * answered(). That choice is stored against the app version, so it stops later prompts for this
 * version and lapses by itself with the next.
 */
#include "platform/services/RatingComponent.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/SystemText.h"
#include "platform/services/DeviceScopedInstance.h"
#include "platform/services/ServiceClock.h"
#include "platform/services/ServiceStore.h"
#include "platform/services/URLOpener.h"
#include "platform/services/UpdateChecker.h"
#include "platform/services/VersionNumber.h"

#include <cmath>

namespace tov {

namespace {

// Names of the persisted values. Renaming one leaves the value saved under the old name unread:
// with a new name for the first-use date, an old installation would look like a fresh one.
constexpr const char* kFirstUsedKey = "FirstUsed";
constexpr const char* kLastRemindedKey = "LastReminded";
constexpr const char* kUsesKey = "UseCount";
constexpr const char* kEventsKey = "EventCount";
constexpr const char* kLastVersionUsedKey = "LastVersionUsed";
constexpr const char* kRatedVersionKey = "RatedVersion";
constexpr const char* kRatedAnyVersionKey = "RatedAnyVersion";
constexpr const char* kDeclinedVersionKey = "DeclinedVersion";
constexpr const char* kLastRatedDateKey = "LastRatedDate";

DeviceScopedInstance<RatingComponent>& instances()
{
    static DeviceScopedInstance<RatingComponent> holder;
    return holder;
}

// Keeps "never stored" apart from a stored 0, which a plain read as a double could not do.
std::optional<double> storedDate(const UserDefaults& store, const char* key)
{
    auto value = store.objectForKey(key);
    if (!value.isNumber())
        return std::nullopt;
    return value.toDouble();
}

// Keeps fractions, and is negative when the clock was set back between the two times.
double daysBetween(double earlier, double later)
{
    return (later - earlier) / ServiceClock::kSecondsPerDay;
}

} // namespace

std::shared_ptr<RatingComponent> RatingComponent::shared()
{
    return instances().get([] { return std::shared_ptr<RatingComponent>(new RatingComponent); });
}

void RatingComponent::resetShared()
{
    instances().reset();
}

RatingComponent::RatingComponent()
    : remindButtonLabel(SystemText::localized("Remind Me Later"))
    , rateButtonLabel(SystemText::localized("Rate It Now"))
    , cancelButtonLabel(SystemText::localized("No, Thanks"))
    , applicationVersion(Bundle::main()->shortVersion())
    , applicationName(Bundle::main()->displayName())
    , m_store(ServiceStore::open("rating"))
{
}

void RatingComponent::save()
{
    ServiceStore::save(*m_store);
}

std::optional<double> RatingComponent::firstUsed() const { return storedDate(*m_store, kFirstUsedKey); }
std::optional<double> RatingComponent::lastReminded() const { return storedDate(*m_store, kLastRemindedKey); }
std::optional<double> RatingComponent::lastRatedDate() const { return storedDate(*m_store, kLastRatedDateKey); }
// A negative stored number is read as 0; cast straight to unsigned it would become a huge count
// and pass any threshold.
uint64_t RatingComponent::usesCount() const { return static_cast<uint64_t>(std::max<int64_t>(0, m_store->integerForKey(kUsesKey))); }
uint64_t RatingComponent::eventCount() const { return static_cast<uint64_t>(std::max<int64_t>(0, m_store->integerForKey(kEventsKey))); }

void RatingComponent::setEventCount(uint64_t count)
{
    // The store holds signed integers, so a larger count is capped instead of wrapping to a
    // negative one.
    m_store->setInteger(kEventsKey, static_cast<int64_t>(std::min<uint64_t>(count, INT64_MAX)));
    save();
}

bool RatingComponent::ratedThisVersion() const
{
    // Compares versions instead of reading a flag, so an update makes this false with nothing to
    // reset.
    return m_store->stringForKey(kRatedVersionKey) == applicationVersion;
}

void RatingComponent::setRatedThisVersion(bool rated)
{
    if (rated) {
        m_store->setString(kRatedVersionKey, applicationVersion);
        m_store->setBool(kRatedAnyVersionKey, true);
    } else if (ratedThisVersion()) {
        // Only the mark for this version is taken back. ratedAnyVersion() stays true once set,
        // until resetStoredState().
        m_store->removeObjectForKey(kRatedVersionKey);
    }
    m_store->setDouble(kLastRatedDateKey, ServiceClock::now());
    save();
}

bool RatingComponent::ratedAnyVersion() const
{
    return m_store->boolForKey(kRatedAnyVersionKey);
}

bool RatingComponent::declinedThisVersion() const
{
    return m_store->stringForKey(kDeclinedVersionKey) == applicationVersion;
}

void RatingComponent::setDeclinedThisVersion(bool declined)
{
    if (declined)
        m_store->setString(kDeclinedVersionKey, applicationVersion);
    else if (declinedThisVersion())
        m_store->removeObjectForKey(kDeclinedVersionKey);
    save();
}

uint64_t RatingComponent::daysSinceFirstUse() const
{
    auto first = firstUsed();
    if (!first)
        return 0;
    // Whole days only: 2.9 days give 2. A clock set back before the first use gives a negative
    // number, which is returned as 0 and not cast to unsigned.
    double days = std::trunc(daysBetween(*first, ServiceClock::now()));
    return days > 0 ? static_cast<uint64_t>(days) : 0;
}

void RatingComponent::resetStoredState()
{
    m_store->removeAllValues();
    save();
}

std::string RatingComponent::appStoreTrackName() const
{
    std::string name = DeviceSettings::current()->string(kTrackNameKey);
    return name.empty() ? applicationName : name;
}

void RatingComponent::applicationLaunched()
{
    TOV_ASSERT_MAIN_THREAD("RatingComponent::applicationLaunched");
    if (m_launched)
        return;
    m_launched = true;
    // Read before it is overwritten below. A first launch finds an empty string and so isn't taken
    // for an update; going from "1.0" to "1.1" is. Any difference counts, a downgrade included.
    std::string lastVersion = m_store->stringForKey(kLastVersionUsedKey);
    bool updated = !lastVersion.empty() && lastVersion != applicationVersion;
    bool usedBefore = firstUsed().has_value();
    if (updated) {
        // A new version earns its own prompt: its uses and events count from zero.
        m_store->setInteger(kUsesKey, 0);
        m_store->setInteger(kEventsKey, 0);
        m_store->removeObjectForKey(kLastRemindedKey);
    }
    if (!usedBefore)
        m_store->setDouble(kFirstUsedKey, ServiceClock::now());
    m_store->setString(kLastVersionUsedKey, applicationVersion);
    // Comes after the reset, so the first launch of a new version counts as use 1 and not 0.
    countUse();
    // The delegate is told last, when the store already holds the new version and its counts.
    if (updated && usedBefore) {
        if (auto delegate = m_delegate.lock())
            delegate->ratingDidDetectAppUpdate();
    }
}

void RatingComponent::applicationWillEnterForeground()
{
    TOV_ASSERT_MAIN_THREAD("RatingComponent::applicationWillEnterForeground");
    // Before the launch is handled an entry isn't counted, so a start that reports both events in
    // that order adds one use.
    if (m_launched)
        countUse();
}

void RatingComponent::countUse()
{
    // Saved before the check for promptAtLaunch, so uses add up even when prompting is left to the
    // app.
    m_store->setInteger(kUsesKey, static_cast<int64_t>(usesCount() + 1));
    save();
    if (!promptAtLaunch)
        return;
    // Asked on the next loop turn, once the app's first screen is up.
    std::weak_ptr<RatingComponent> weakThis = weak_from_this();
    // The criteria are tested when the task runs, not now, so settings changed or a rating made in
    // between still count. The weak pointer lets the component go before then.
    DispatchQueue::main()->async([weakThis] {
        if (auto strongThis = weakThis.lock())
            strongThis->promptIfAllCriteriaMet();
    });
}

void RatingComponent::logEvent(bool deferPrompt)
{
    TOV_ASSERT_MAIN_THREAD("RatingComponent::logEvent");
    m_store->setInteger(kEventsKey, static_cast<int64_t>(eventCount() + 1));
    save();
    // With deferPrompt the event is only counted; the prompt can then come from a later use, event
    // or direct check.
    if (!deferPrompt)
        promptIfAllCriteriaMet();
}

// Every test can only veto, and the prompt is due when none does. ignoringEvents leaves out the
// event threshold alone.
bool RatingComponent::shouldPromptForRating(bool ignoringEvents) const
{
    auto first = firstUsed();
    if (!first || m_promptOnScreen)
        return false;
    if (ratedThisVersion() || declinedThisVersion())
        return false;
    // Blocks for good once any version was rated, unless the app asks again for new versions.
    if (!promptForNewVersionIfUserRated && ratedAnyVersion())
        return false;
    double now = ServiceClock::now();
    // Compares the exact fraction, unlike daysSinceFirstUse(): with a threshold of 10, 9.9 days
    // are too few and 10.0 are enough.
    if (daysBetween(*first, now) < daysUntilPrompt)
        return false;
    // The count is capped and made signed to compare it with the threshold; a threshold of 0 is
    // always met.
    if (static_cast<int64_t>(std::min<uint64_t>(usesCount(), INT64_MAX)) < usesUntilPrompt)
        return false;
    if (!ignoringEvents && static_cast<int64_t>(std::min<uint64_t>(eventCount(), INT64_MAX)) < eventsUntilPrompt)
        return false;
    // With no reminder asked for there is nothing to wait for. An update removes the stored date,
    // so an old "later" doesn't delay the new version's prompt.
    if (auto reminded = lastReminded(); reminded && daysBetween(*reminded, now) < remindPeriod)
        return false;
    if (onlyPromptIfLatestVersion) {
        std::string latest = DeviceSettings::current()->string(UpdateChecker::kLatestVersionKey);
        // An unknown latest version doesn't block; only one known to be newer than this does.
        if (!latest.empty() && VersionNumber::compare(latest, applicationVersion) > 0)
            return false;
    }
    return true;
}

void RatingComponent::promptIfAllCriteriaMet()
{
    TOV_ASSERT_MAIN_THREAD("RatingComponent::promptIfAllCriteriaMet");
    if (shouldPromptForRating())
        promptForRating();
}

void RatingComponent::promptForRating()
{
    TOV_ASSERT_MAIN_THREAD("RatingComponent::promptForRating");
    // Besides this check nothing is tested here, so a direct call shows the prompt whatever the
    // counts, dates and earlier answers say.
    if (m_promptOnScreen)
        return;
    PromptRequest request;
    request.kind = PromptRequest::Kind::Alert;
    request.service = kServiceName;
    request.title = SystemText::formatted("Rate %@", applicationName);
    request.message = SystemText::formatted("If you enjoy using %@, would you mind taking a moment to rate it? It won't take more than a minute. "
                                            "Thanks for your support!",
        applicationName);
    request.buttons.push_back({ rateButtonLabel, PromptButton::Style::Default });
    // An empty label drops the button and moves the next one up: the cancel button is then index 1
    // instead of 2. This is why the answer is turned into a title before it reaches answered().
    if (!remindButtonLabel.empty())
        request.buttons.push_back({ remindButtonLabel, PromptButton::Style::Default });
    request.buttons.push_back({ cancelButtonLabel, PromptButton::Style::Cancel });

    std::weak_ptr<RatingComponent> weakThis = weak_from_this();
    m_promptOnScreen = true;
    // The request is copied into the handler, as the local one is gone by the time the user
    // answers. An index outside the buttons becomes an empty title.
    auto shown = PromptPresenter::presentWith(m_presenter, request, nullptr, [weakThis, request](size_t button) {
        if (auto strongThis = weakThis.lock())
            strongThis->answered(button < request.buttons.size() ? request.buttons[button].title : "");
    });
    if (shown.isError()) {
        // On an error the handler is never called, so the flag must be cleared here or no prompt
        // could be shown again.
        m_promptOnScreen = false;
        logLine("RatingComponent: " + shown.error().localizedDescription());
        return;
    }
    if (auto delegate = m_delegate.lock())
        delegate->ratingDidPromptForRating();
}

void RatingComponent::answered(const std::string& title)
{
    // Cleared before the delegate is called, so that a delegate may prompt again from its
    // callback.
    m_promptOnScreen = false;
    auto delegate = m_delegate.lock();
    if (title == rateButtonLabel) {
        if (delegate)
            delegate->ratingUserDidAttemptToRateApp();
        // The delegate hears of the attempt before the version is marked as rated and the page
        // opens.
        openRatingsPageInAppStore();
    } else if (!remindButtonLabel.empty() && title == remindButtonLabel) {
        // Starts the wait of remindPeriod days that shouldPromptForRating() checks.
        m_store->setDouble(kLastRemindedKey, ServiceClock::now());
        save();
        if (delegate)
            delegate->ratingUserDidRequestReminderToRateApp();
    } else {
        setDeclinedThisVersion(true);
        if (delegate)
            delegate->ratingUserDidDeclineToRateApp();
    }
}

void RatingComponent::openRatingsPageInAppStore()
{
    TOV_ASSERT_MAIN_THREAD("RatingComponent::openRatingsPageInAppStore");
    // Going to the page counts as rating, which ends the prompts for this version.
    setRatedThisVersion(true);
    if (appStoreID == 0) {
        logLine("RatingComponent: no store identifier set; the review page cannot be opened");
        return;
    }
    URLOpener::shared()->openURL(URLOpener::storeURL(std::to_string(appStoreID), StorePageKind::WriteReview), nullptr);
}

} // namespace tov
