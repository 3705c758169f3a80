/*
 * Shows the consent sheet and writes the answer back to ConsentInformation. The two public entry
 * points differ in the state they demand, then share loadAndPresent(), which waits out the
 * simulated latency, checks for a simulated or real connection failure and presents the sheet.
 * ConsentInformation carries the state between calls: the status, whether an update has succeeded,
 * and the flag that a form is on screen.
 */
#include "platform/services/ConsentForm.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/SystemText.h"
#include "platform/services/Reachability.h"

namespace tov {

namespace {

Error consentError(ConsentErrorCode code, const std::string& description)
{
    return Error::make(kConsentErrorDomain, static_cast<int64_t>(code), description);
}

// Posts the completion to the main queue, so early exits answer after the asking call has
// returned, like the delayed path. An empty completion is accepted and ignored.
void completeLater(ConsentForm::Completion completion, std::optional<Error> error)
{
    if (!completion)
        return;
    DispatchQueue::main()->async([completion = std::move(completion), error = std::move(error)] { completion(error); });
}

} // namespace

PromptRequest ConsentForm::request(bool privacyOptions)
{
    PromptRequest request;
    request.kind = PromptRequest::Kind::Sheet;
    request.service = kServiceName;
    request.title = privacyOptions ? SystemText::localized("Privacy options") : SystemText::localized("We value your privacy");
    request.message = SystemText::formatted("%@ and its advertising partners use data such as device identifiers to show ads. "
                                            "Choose whether the ads you see may be personalised; you can change this later in the app's settings.",
        Bundle::main()->displayName());
    // The order matters: loadAndPresent() records index 0 as acceptance and any other index as a
    // refusal.
    request.buttons = { { SystemText::localized("Consent"), PromptButton::Style::Default }, { SystemText::localized("Do not consent"), PromptButton::Style::Cancel } };
    return request;
}

void ConsentForm::loadAndPresentIfRequired(std::shared_ptr<ViewController> from, Completion completion)
{
    // Unknown counts as not required here: before the first successful update the caller gets a
    // completion without error and no form.
    if (ConsentInformation::sharedInstance()->consentStatus() != ConsentStatus::Required) {
        completeLater(std::move(completion), std::nullopt);
        return;
    }
    loadAndPresent(std::move(from), false, std::move(completion));
}

void ConsentForm::presentPrivacyOptionsForm(std::shared_ptr<ViewController> from, Completion completion)
{
    // This depends on an update having succeeded in the current instance. A status restored from
    // disk is not enough, so after a relaunch the update must run again first.
    if (!ConsentInformation::sharedInstance()->isConsentFormAvailable()) {
        completeLater(std::move(completion), consentError(ConsentErrorCode::NoInformation, "Request a consent information update before showing the form."));
        return;
    }
    loadAndPresent(std::move(from), true, std::move(completion));
}

void ConsentForm::loadAndPresent(std::shared_ptr<ViewController> from, bool privacyOptions, Completion completion)
{
    auto information = ConsentInformation::sharedInstance();
    if (information->isFormOnScreen()) {
        completeLater(std::move(completion), consentError(ConsentErrorCode::FormPresentation, "A consent form is already on screen."));
        return;
    }
    // The screen to show on is held weakly while the form loads, as a view controller
    // the user may close in the meantime.
    std::weak_ptr<ViewController> weakFrom = from;
    // Remembers whether a screen was given, because a null from and a closed screen both lock to
    // null later. The first lets the presenter choose the screen; the second is an error.
    bool hadScreen = from != nullptr;
    std::weak_ptr<ConsentInformation> weakInformation = information;
    DispatchQueue::main()->after(ConsentInformation::latency(), [weakInformation, weakFrom, hadScreen, privacyOptions, completion = std::move(completion)] {
        auto information = weakInformation.lock();
        if (!information)
            return;
        // Checked after the wait, so the settings and the network state at that moment decide, not
        // those at the time of the call.
        if (DeviceSettings::current()->boolean(ConsentInformation::kFormLoadFailsKey, false)
            || Reachability::deviceStatus() == NetworkReachability::NotReachable) {
            if (completion)
                completion(consentError(ConsentErrorCode::FormUnavailable, "The consent form could not be loaded."));
            return;
        }
        auto from = weakFrom.lock();
        if (hadScreen && !from) {
            if (completion)
                completion(consentError(ConsentErrorCode::FormPresentation, "The screen to show the consent form on has gone."));
            return;
        }
        // Cleared again both by the answer and by a failed presentation. If either path left it
        // set, later forms would be refused as already on screen.
        information->setFormOnScreen(true);
        auto presented = PromptPresenter::presentWith(information->presenter(), request(privacyOptions), from,
            [weakInformation, completion](size_t button) {
                // The choice is stored before the completion runs, so a caller that checks
                // canRequestAds() inside it already sees the Obtained status.
                if (auto information = weakInformation.lock()) {
                    information->setFormOnScreen(false);
                    information->recordChoice(button == 0);
                }
                // Declining is reported without an error too; the caller reads the choice from
                // personalizedAdsAccepted().
                if (completion)
                    completion(std::nullopt);
            });
        if (presented.isError()) {
            information->setFormOnScreen(false);
            if (completion)
                completion(consentError(ConsentErrorCode::FormPresentation, "The consent form could not be shown: " + presented.error().localizedDescription()));
        }
    });
}

} // namespace tov
