#pragma once

// The app's side of the privacy-consent service: gathers consent (an information
// update, then the form when the service says one is required), and answers whether
// ads may be requested and whether the tracking-permission prompt should follow.
// It keeps no state of its own: the service stores the consent across launches.
// One instance for the process (sharedInstance); main thread only, and the service's
// completions arrive there.

#include "platform/foundation/Error.h"

#include <functional>
#include <memory>
#include <optional>

namespace tov {
class ViewController;
}

class ZKAdPrivacyConsentManager : public std::enable_shared_from_this<ZKAdPrivacyConsentManager> {
public:
    // Set to true (and saved) each time a gathering ends with ads allowed; never cleared.
    static constexpr const char* kCanRequestAdsKey = "KeyCanRequestAdsByPrivacyConsentManager";

    using Completion = std::function<void(std::optional<tov::Error>)>;

    static std::shared_ptr<ZKAdPrivacyConsentManager> sharedInstance();

    // Updates the consent information (not tagged as under the age of consent); on an
    // update error calls completion with it and shows nothing. Otherwise presents the
    // form when required, from viewController (held weakly meanwhile) or, when none was
    // given or it has gone, from topMostController; afterwards stores the key above
    // when ads may be requested and calls completion with the form's error, once.
    void gatherConsentFromConsentCompressVideoPresentationViewControllerConsentGatheringComplete(
        const std::shared_ptr<tov::ViewController>& viewController, Completion completion);
    // Whether the stored consent allows ad requests, at once.
    bool canRequestAdsAccordingCompressVideoConsentInformation() const;
    // True while consent has not been obtained (unknown, required or not required).
    bool shouldPromptAppTrackingCompressVideoConsentForm() const;
    // Starts an update (its answer ignored) and answers canRequestAds... at once.
    bool haveEverObtainedConsentInformation();
    // From the window root: a presented controller, else a navigation controller's top,
    // else a tab bar's selected one, until none applies.
    std::shared_ptr<tov::ViewController> topMostController() const;

private:
    ZKAdPrivacyConsentManager() = default;
};
