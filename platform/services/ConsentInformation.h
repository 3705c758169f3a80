#pragma once

// Stand-in for the privacy-consent service that decides whether ads may be requested
// and whether a consent form must be shown. It simulates, without any network: an
// information update that answers after a latency and fails offline or when the
// device settings say so, a consent status kept across launches, and a form that is
// required unless the device settings say otherwise. The form itself is ConsentForm.
// Device settings: consent_form_required (default true), consent_update_fails,
// consent_form_load_fails (default false), consent_latency (seconds, default 0.5).
// Main thread only; one instance per device (sharedInstance), which keeps itself alive.

#include "platform/foundation/Error.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/PromptPresenter.h"

#include <functional>
#include <memory>
#include <optional>

namespace tov {

inline constexpr const char* kConsentErrorDomain = "TOVConsentErrorDomain";

enum class ConsentErrorCode {
    // The update could not reach the service (offline, or the settings' simulated failure).
    Network = 1,
    // The form could not be loaded.
    FormUnavailable = 2,
    // Nothing could show the form, or one is already on screen.
    FormPresentation = 3,
    // The form was asked for before any information update.
    NoInformation = 4,
};

// The service's numbering: below Obtained means consent has not been given.
enum class ConsentStatus {
    Unknown = 0,
    Required = 1,
    NotRequired = 2,
    Obtained = 3,
};

enum class PrivacyOptionsRequirementStatus {
    Unknown = 0,
    NotRequired = 1,
    Required = 2,
};

struct ConsentRequestParameters {
    // A user under the age of consent gets no form and no personalised ads.
    bool tagForUnderAgeOfConsent { false };
};

class ConsentInformation : public std::enable_shared_from_this<ConsentInformation> {
public:
    using UpdateCompletion = std::function<void(std::optional<Error>)>;

    static constexpr const char* kFormRequiredKey = "consent_form_required";
    static constexpr const char* kUpdateFailsKey = "consent_update_fails";
    static constexpr const char* kFormLoadFailsKey = "consent_form_load_fails";
    static constexpr const char* kLatencyKey = "consent_latency";

    static std::shared_ptr<ConsentInformation> sharedInstance();
    // Forgets the instance: the next sharedInstance() reads the stored state, as after
    // a relaunch.
    static void resetSharedInstance();

    ConsentStatus consentStatus() const { return m_status; }
    // Ads may be requested once consent is obtained or not required.
    bool canRequestAds() const;
    // Whether the user accepted personalised ads in the last form.
    bool personalizedAdsAccepted() const;
    PrivacyOptionsRequirementStatus privacyOptionsRequirementStatus() const;
    bool isConsentFormAvailable() const { return m_informationUpdated; }

    // Answers on the main loop after the service's latency; each call gets one answer.
    // On failure the stored status stays as it was.
    void requestConsentInfoUpdate(ConsentRequestParameters parameters, UpdateCompletion completion);

    // Forgets the stored consent (a debugging aid of the real service).
    void reset();

    // The presenter of the consent form (null: PromptPresenter::defaultPresenter()).
    void setPresenter(std::shared_ptr<PromptPresenter> presenter) { m_presenter = std::move(presenter); }
    const std::shared_ptr<PromptPresenter>& presenter() const { return m_presenter; }

    // For ConsentForm: the user answered a form.
    void recordChoice(bool accepted);
    bool isFormOnScreen() const { return m_formOnScreen; }
    void setFormOnScreen(bool onScreen) { m_formOnScreen = onScreen; }
    // The simulated round trip to the service, shared by the update and form loads.
    static double latency();

private:
    ConsentInformation();
    void setStatus(ConsentStatus status);

    // Main thread only.
    std::shared_ptr<UserDefaults> m_store;
    ConsentStatus m_status { ConsentStatus::Unknown };
    bool m_informationUpdated { false };
    bool m_formRequired { true };
    bool m_formOnScreen { false };
    std::shared_ptr<PromptPresenter> m_presenter;
};

} // namespace tov
