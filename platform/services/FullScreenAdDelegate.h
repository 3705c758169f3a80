#pragma once

// What a full-screen ad tells its delegate, in the order the networks report it:
// will present, impression, (click), (reward), will dismiss, did dismiss; or a failure
// to present instead. Every method is optional. Called on the main thread, from a loop
// turn of its own (never inside present()); the delegate may drop the ad, load another
// or present again from inside a call. Held weakly.

#include "platform/foundation/Error.h"

namespace tov {

class FullScreenAd;

class FullScreenAdDelegate {
public:
    virtual ~FullScreenAdDelegate() = default;

    virtual void adWillPresent(FullScreenAd&) { }
    virtual void adDidRecordImpression(FullScreenAd&) { }
    virtual void adDidRecordClick(FullScreenAd&) { }
    virtual void adDidFailToPresent(FullScreenAd&, const Error&) { }
    // Rewarded videos only, when the video was watched to its end.
    virtual void adDidEarnReward(FullScreenAd&) { }
    virtual void adWillDismiss(FullScreenAd&) { }
    virtual void adDidDismiss(FullScreenAd&) { }
};

} // namespace tov
