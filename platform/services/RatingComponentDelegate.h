#pragma once

// What the rating component tells its delegate; every method is optional. Called on
// the main thread, after the component has stored the change it reports, so the
// delegate may read and change the component's state from inside the call (for
// example clear the declined flag when the user declines). Held weakly.

namespace tov {

class RatingComponentDelegate {
public:
    virtual ~RatingComponentDelegate() = default;

    // The running version differs from the last one used on this device, and the
    // device had been used before.
    virtual void ratingDidDetectAppUpdate() { }
    virtual void ratingDidPromptForRating() { }
    virtual void ratingUserDidAttemptToRateApp() { }
    virtual void ratingUserDidDeclineToRateApp() { }
    virtual void ratingUserDidRequestReminderToRateApp() { }
};

} // namespace tov
