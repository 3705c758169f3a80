#pragma once

// Stand-in for the system's app-tracking permission: the first request shows the
// system prompt ("Ask App Not to Track" / "Allow") through a PromptPresenter and the
// answer is remembered across launches; later requests answer at once with it. The
// device settings' tracking_restricted (default false) makes the status Restricted, as
// a managed or child device does, and no prompt is shown. Requests made while the
// prompt is on screen share its answer. When nothing can show the prompt, the status
// stays NotDetermined (as when the app is not in front). Main thread only; one
// instance per device. Completions run on the main loop, never inside the request.

#include "platform/foundation/UserDefaults.h"
#include "platform/services/PromptPresenter.h"

#include <functional>
#include <memory>
#include <vector>

namespace tov {

// The system's numbering.
enum class TrackingAuthorizationStatus {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    Authorized = 3,
};

class TrackingAuthorization : public std::enable_shared_from_this<TrackingAuthorization> {
public:
    using Completion = std::function<void(TrackingAuthorizationStatus)>;

    static constexpr const char* kRestrictedKey = "tracking_restricted";
    static constexpr const char* kServiceName = "tracking";
    // The Info.json key of the app's reason for asking, shown under the question.
    static constexpr const char* kUsageDescriptionKey = "NSUserTrackingUsageDescription";

    static std::shared_ptr<TrackingAuthorization> shared();
    // Forgets the instance (a relaunch, for tests).
    static void resetShared();

    TrackingAuthorizationStatus trackingAuthorizationStatus() const;
    // A null completion is allowed.
    void requestTrackingAuthorization(Completion completion);

    void setPresenter(std::shared_ptr<PromptPresenter> presenter) { m_presenter = std::move(presenter); }

    static PromptRequest request();

private:
    TrackingAuthorization();
    void answer(TrackingAuthorizationStatus status);

    // Main thread only.
    std::shared_ptr<UserDefaults> m_store;
    std::shared_ptr<PromptPresenter> m_presenter;
    bool m_promptOnScreen { false };
    std::vector<Completion> m_waiting;
};

} // namespace tov
