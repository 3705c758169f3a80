#pragma once

// Stand-in for the update-check prompt: looks up the app's latest version in the store
// and, when it is newer than the running one, shows an alert that offers to update.
// The lookup is simulated: the latest version is the device settings'
// store_latest_version (none by default: the app is up to date), the answer takes
// store_latency seconds (default 0.5) and fails offline. checkVersionDaily() looks up
// at most once a day (the date of the last lookup is kept across launches). The alert
// type decides the buttons: Force "Update"; Option "Next time", "Update"; Skip "Skip
// this version", "Next time", "Update" (a skipped version is not offered again); None
// shows nothing and only reports. "Update" opens the app's store page.
// Main thread only; one instance per device. The completion runs on the main loop
// once per check, after the user's choice when an alert is shown.

#include "platform/foundation/UserDefaults.h"
#include "platform/services/PromptPresenter.h"

#include <functional>
#include <memory>
#include <string>

namespace tov {

// The numbering of the usual update-prompt components.
enum class UpdateAlertType {
    Force = 1,
    Option = 2,
    Skip = 3,
    None = 4,
};

enum class UpdateCheckResult {
    // checkVersionDaily() within a day of the last lookup: nothing looked up.
    CheckedRecently,
    LookupFailed,
    UpToDate,
    // A newer version the user chose to skip earlier.
    VersionSkipped,
    UpdateAvailable,
};

enum class UpdateChoice {
    // No alert was shown (type None, or nothing could show it).
    NoAlert,
    Update,
    NextTime,
    SkipThisVersion,
};

struct UpdateCheckOutcome {
    UpdateCheckResult result { UpdateCheckResult::UpToDate };
    std::string latestVersion;
    UpdateChoice choice { UpdateChoice::NoAlert };
};

class UpdateChecker : public std::enable_shared_from_this<UpdateChecker> {
public:
    using Completion = std::function<void(const UpdateCheckOutcome&)>;

    static constexpr const char* kLatestVersionKey = "store_latest_version";
    static constexpr const char* kServiceName = "update";

    static std::shared_ptr<UpdateChecker> shared();
    // Forgets the instance (a relaunch, for tests).
    static void resetShared();

    UpdateAlertType alertType { UpdateAlertType::Option };
    // The app's store identifier, for the Update button.
    std::string appID;
    // The running version; the main bundle's short version unless set.
    std::string currentVersion;

    // Null completions are allowed.
    void checkVersion(Completion completion);
    void checkVersionDaily(Completion completion);

    void setPresenter(std::shared_ptr<PromptPresenter> presenter) { m_presenter = std::move(presenter); }
    // The date of the last successful lookup (seconds since 1970), 0 if none.
    double lastCheckDate() const;

    static PromptRequest request(UpdateAlertType type, const std::string& appName, const std::string& version);

private:
    UpdateChecker();
    void lookedUp(Completion completion);
    void answered(const std::string& title, const std::string& version, Completion completion);

    // Main thread only.
    std::shared_ptr<UserDefaults> m_store;
    std::shared_ptr<PromptPresenter> m_presenter;
};

} // namespace tov
