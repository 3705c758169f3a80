#pragma once

// Stand-in for the privacy-consent service's form: a sheet that asks whether ads may
// be personalised, with "Consent" and "Do not consent". Either answer obtains consent
// (declining means non-personalised ads), as with the real form. It is shown through
// ConsentInformation's presenter; its load is simulated (latency, failure offline or
// when the device settings say so). Main thread only; stateless static calls over
// ConsentInformation::sharedInstance(). Completions run on the main loop, once, never
// inside the call that asked.

#include "platform/services/ConsentInformation.h"

#include <functional>
#include <memory>
#include <optional>

namespace tov {

class ViewController;

class ConsentForm {
public:
    using Completion = std::function<void(std::optional<Error>)>;

    static constexpr const char* kServiceName = "consent.form";

    // Loads the form and shows it over from (null: the presenter's top-most screen)
    // when the status is Required; otherwise completes without showing anything.
    static void loadAndPresentIfRequired(std::shared_ptr<ViewController> from, Completion completion);
    // Shows the form again so the user can change the answer (any status, once the
    // information has been updated).
    static void presentPrivacyOptionsForm(std::shared_ptr<ViewController> from, Completion completion);

    // The form's content, for presenters and tests.
    static PromptRequest request(bool privacyOptions);

private:
    static void loadAndPresent(std::shared_ptr<ViewController> from, bool privacyOptions, Completion completion);
};

} // namespace tov
