/*
 * Runs the consent flow as a chain of two asynchronous steps: an information update, whose
 * callback presents the form, whose own callback records the outcome and reports back. The
 * synchronous queries read the same shared ConsentInformation object, so their answers can change
 * as that flow proceeds. The caller's completion travels through both callbacks and is invoked by
 * whichever step ends the flow.
 */
#include "ads/ZKAdPrivacyConsentManager.h"

#include "frame/ui/ZKWindowRoot.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/ConsentForm.h"
#include "platform/services/ConsentInformation.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewControllerHierarchy.h"

#include <mutex>

std::shared_ptr<ZKAdPrivacyConsentManager> ZKAdPrivacyConsentManager::sharedInstance()
{
    static std::once_flag once;
    static std::shared_ptr<ZKAdPrivacyConsentManager> instance;
    // The constructor is private, so std::make_shared could not reach it; this lambda inside a
    // member can. call_once keeps concurrent first calls from building two instances.
    std::call_once(once, [] { instance = std::shared_ptr<ZKAdPrivacyConsentManager>(new ZKAdPrivacyConsentManager()); });
    return instance;
}

void ZKAdPrivacyConsentManager::gatherConsentFromConsentCompressVideoPresentationViewControllerConsentGatheringComplete(
    const std::shared_ptr<tov::ViewController>& viewController, Completion completion)
{
    TOV_ASSERT_MAIN_THREAD("ZKAdPrivacyConsentManager::gatherConsentFromConsentCompressVideoPresentationViewControllerConsentGatheringComplete");
    tov::ConsentRequestParameters parameters;
    parameters.tagForUnderAgeOfConsent = false;
    // The weak capture lets the screen go away during the update instead of being kept alive by
    // the pending callback.
    std::weak_ptr<tov::ViewController> weakPresenter = viewController;
    std::weak_ptr<ZKAdPrivacyConsentManager> weakSelf = weak_from_this();
    tov::ConsentInformation::sharedInstance()->requestConsentInfoUpdate(parameters,
        [weakPresenter, weakSelf, completion = std::move(completion)](std::optional<tov::Error> updateError) {
            if (updateError) {
                if (completion)
                    completion(updateError);
                return;
            }
            auto presenter = weakPresenter.lock();
            if (!presenter) {
                if (auto self = weakSelf.lock())
                    presenter = self->topMostController();
            }
            // completion is copied here because the enclosing lambda is not mutable: its capture
            // is const and cannot be moved on.
            tov::ConsentForm::loadAndPresentIfRequired(presenter, [completion](std::optional<tov::Error> formError) {
                if (tov::ConsentInformation::sharedInstance()->canRequestAds()) {
                    auto defaults = tov::UserDefaults::standard();
                    defaults->setBool(kCanRequestAdsKey, true);
                    // A failed save is only logged; the completion still receives just the form's
                    // error.
                    if (auto saved = defaults->synchronize(); saved.isError())
                        tov::logLine("The consent answer could not be saved: " + saved.error().toString());
                }
                if (completion)
                    completion(formError);
            });
        });
}

bool ZKAdPrivacyConsentManager::canRequestAdsAccordingCompressVideoConsentInformation() const
{
    return tov::ConsentInformation::sharedInstance()->canRequestAds();
}

bool ZKAdPrivacyConsentManager::shouldPromptAppTrackingCompressVideoConsentForm() const
{
    // Relies on the order of the enumerators: a status that means consent is not obtained must
    // compare below Obtained.
    return tov::ConsentInformation::sharedInstance()->consentStatus() < tov::ConsentStatus::Obtained;
}

bool ZKAdPrivacyConsentManager::haveEverObtainedConsentInformation()
{
    // With a null callback nothing waits for this update, so the line below answers from what the
    // service knows already.
    tov::ConsentInformation::sharedInstance()->requestConsentInfoUpdate({}, nullptr);
    return canRequestAdsAccordingCompressVideoConsentInformation();
}

std::shared_ptr<tov::ViewController> ZKAdPrivacyConsentManager::topMostController() const
{
    TOV_ASSERT_MAIN_THREAD("ZKAdPrivacyConsentManager::topMostController");
    return tov::ViewControllerHierarchy::topMostPresentedFirst(ZKWindowRoot::rootViewController());
}
