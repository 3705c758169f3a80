#pragma once

// The rating-prompt component: counts the app's uses and significant events, keeps the
// date of first use and whether each version was rated or declined, and asks the user
// for a store rating once its criteria are met (enough days since first use, enough
// uses, enough events, no reminder pending, this version neither rated nor declined).
// Its state is kept across launches in the device's Library/Preferences; a new running
// version restarts the uses and events counts and clears a pending reminder, while
// the first-use date stays. The prompt ("Rate It Now", an optional "Remind Me Later",
// "No, Thanks") is shown through a PromptPresenter; rating opens the store's review
// page through URLOpener. The app calls applicationLaunched() once at launch and
// applicationWillEnterForeground() on each return, as the system would tell it.
// Main thread only; one instance per device (shared); the delegate is held weakly.

#include "platform/foundation/UserDefaults.h"
#include "platform/services/PromptPresenter.h"
#include "platform/services/RatingComponentDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tov {

class RatingComponent : public std::enable_shared_from_this<RatingComponent> {
public:
    static constexpr const char* kServiceName = "rating";
    // The store's name for the app, when it differs from the bundle's display name.
    static constexpr const char* kTrackNameKey = "store_track_name";

    static std::shared_ptr<RatingComponent> shared();
    // Forgets the instance (a relaunch, for tests).
    static void resetShared();

    // Configuration, for this run (not stored).
    uint64_t appStoreID { 0 };
    int64_t eventsUntilPrompt { 10 };
    double daysUntilPrompt { 10 };
    int64_t usesUntilPrompt { 10 };
    // Days to wait after "Remind Me Later".
    double remindPeriod { 1 };
    bool promptAtLaunch { true };
    bool promptForNewVersionIfUserRated { false };
    // When the store knows a newer version (store_latest_version), wait for it.
    bool onlyPromptIfLatestVersion { true };
    // In the system's language unless set; an empty label means no remind button.
    std::string remindButtonLabel;
    std::string rateButtonLabel;
    std::string cancelButtonLabel;
    // The main bundle's short version and display name unless set.
    std::string applicationVersion;
    std::string applicationName;

    void setDelegate(std::weak_ptr<RatingComponentDelegate> delegate) { m_delegate = std::move(delegate); }
    void setPresenter(std::shared_ptr<PromptPresenter> presenter) { m_presenter = std::move(presenter); }

    // Stored state.
    std::optional<double> firstUsed() const;
    std::optional<double> lastReminded() const;
    uint64_t usesCount() const;
    uint64_t eventCount() const;
    void setEventCount(uint64_t count);
    bool ratedThisVersion() const;
    // Also records now as the date of the last rating decision.
    void setRatedThisVersion(bool rated);
    bool ratedAnyVersion() const;
    bool declinedThisVersion() const;
    void setDeclinedThisVersion(bool declined);
    std::optional<double> lastRatedDate() const;
    // Whole days since the first use (0 without one).
    uint64_t daysSinceFirstUse() const;
    // Forgets everything stored (a debugging aid).
    void resetStoredState();

    std::string appStoreTrackName() const;

    // Counts a use (once per process); records the first use and version changes.
    void applicationLaunched();
    void applicationWillEnterForeground();
    // One significant event; unless deferred, the prompt appears when the criteria hold.
    void logEvent(bool deferPrompt);

    bool shouldPromptForRating(bool ignoringEvents = false) const;
    void promptIfAllCriteriaMet();
    // Shows the prompt now, criteria or not (nothing when one is on screen).
    void promptForRating();
    bool isPromptOnScreen() const { return m_promptOnScreen; }
    // Opens the store's review page for appStoreID and marks this version rated.
    void openRatingsPageInAppStore();

private:
    RatingComponent();
    void countUse();
    void answered(const std::string& title);
    void save();

    // Main thread only.
    std::shared_ptr<UserDefaults> m_store;
    std::weak_ptr<RatingComponentDelegate> m_delegate;
    std::shared_ptr<PromptPresenter> m_presenter;
    bool m_launched { false };
    bool m_promptOnScreen { false };
};

} // namespace tov
