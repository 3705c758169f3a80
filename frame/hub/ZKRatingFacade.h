#pragma once

// The app's side of the rating component (the device's shared RatingComponent): how
// it is set up for this app, its counters in the app's terms (uses, whole days since
// the first use), the reset after a declined prompt, and the store facts it knows.
// Stateless; main thread only, as the component is.

#include "platform/services/RatingComponentDelegate.h"

#include <cstdint>
#include <memory>
#include <string>

class ZKRatingFacade {
public:
    // Store identifier from the text's leading digits (kept when there are none), the
    // delegate, events until the prompt, one day's reminder, no days and one use
    // needed, no prompt at launch, prompts also for a version that is not the latest,
    // no remind button, and again for a new version after a rating.
    static void configure(const std::string& appStoreId, int64_t eventsUntilPrompt, std::weak_ptr<tov::RatingComponentDelegate> delegate);

    static void increaseRatingEvent(bool deferPrompt);
    static void clearRatingEvent();
    static bool shouldPromptForRatingIgnoreEvent();
    static void setRatedStateForThisVersion(bool rated);
    // Opens the store's ratings page and counts this version as rated.
    static void openRatingsPageInAppStore();
    static bool isThisVersionRated();
    static bool isAnyVersionRated();
    static bool isFirstUseApp();
    static uint64_t usesCount();
    // Whole days since the first use, truncated (0 without one).
    static uint64_t daysSinceFirstUse();
    static void promptForRating();
    static void promptIfAllCriteriaMet();
    static std::string currentAppID();
    static std::string appStoreTrackName();
    static std::string applicationName();
    static std::string applicationVersion();
    // After a declined prompt: no events and nothing declined, so the prompt may come
    // back after new events.
    static void userDidDeclineToRateApp();
};
