/*
 * Compares the running version with the latest one named in the device settings and, depending on
 * the alert type, reports the result or asks the user first. A check waits out a simulated delay,
 * then the lookup step stops at the first outcome that fits: offline, up to date, skipped or
 * available without an alert. Only past these is the prompt shown, and its button leads to the
 * final step, which acts on the choice and completes. The store keeps the lookup date and the
 * skipped version between checks.
 */
#include "platform/services/UpdateChecker.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/SystemText.h"
#include "platform/services/DeviceScopedInstance.h"
#include "platform/services/Reachability.h"
#include "platform/services/ServiceClock.h"
#include "platform/services/ServiceStore.h"
#include "platform/services/StoreProductPage.h"
#include "platform/services/URLOpener.h"
#include "platform/services/VersionNumber.h"

namespace tov {

namespace {

constexpr const char* kLastCheckKey = "LastVersionCheckDate";
constexpr const char* kSkippedVersionKey = "SkippedVersion";

// These titles also identify the buttons: the answer is matched against their localized texts, so
// each must stay distinct in every language.
constexpr const char* kUpdateTitle = "Update";
constexpr const char* kNextTimeTitle = "Next time";
constexpr const char* kSkipTitle = "Skip this version";

DeviceScopedInstance<UpdateChecker>& instances()
{
    static DeviceScopedInstance<UpdateChecker> holder;
    return holder;
}

// Keeps an immediate result from reaching the caller before its own call has returned.
void completeLater(const UpdateChecker::Completion& completion, UpdateCheckOutcome outcome)
{
    if (completion)
        DispatchQueue::main()->async([completion, outcome] { completion(outcome); });
}

} // namespace

std::shared_ptr<UpdateChecker> UpdateChecker::shared()
{
    return instances().get([] { return std::shared_ptr<UpdateChecker>(new UpdateChecker); });
}

void UpdateChecker::resetShared()
{
    instances().reset();
}

UpdateChecker::UpdateChecker()
    : currentVersion(Bundle::main()->shortVersion())
    , m_store(ServiceStore::open("update"))
{
}

double UpdateChecker::lastCheckDate() const
{
    return m_store->doubleForKey(kLastCheckKey);
}

// The position of a button depends on the type: Update is index 0 for Force, 1 for Option and 2
// for Skip. The answer is therefore looked up by title, not by index.
PromptRequest UpdateChecker::request(UpdateAlertType type, const std::string& appName, const std::string& version)
{
    PromptRequest request;
    request.kind = PromptRequest::Kind::Alert;
    request.service = kServiceName;
    request.title = SystemText::localized("Update Available");
    request.message = SystemText::formatted("A new version of %@ is available. Please update to version %@ now.", appName, version);
    if (type == UpdateAlertType::Skip)
        request.buttons.push_back({ SystemText::localized(kSkipTitle), PromptButton::Style::Default });
    if (type == UpdateAlertType::Skip || type == UpdateAlertType::Option)
        request.buttons.push_back({ SystemText::localized(kNextTimeTitle), PromptButton::Style::Default });
    request.buttons.push_back({ SystemText::localized(kUpdateTitle), PromptButton::Style::Cancel });
    return request;
}

void UpdateChecker::checkVersionDaily(Completion completion)
{
    TOV_ASSERT_MAIN_THREAD("UpdateChecker::checkVersionDaily");
    double last = lastCheckDate();
    // A date of 0 means no lookup yet, so the first daily check goes ahead.
    if (last > 0 && ServiceClock::now() - last < ServiceClock::kSecondsPerDay) {
        completeLater(completion, { UpdateCheckResult::CheckedRecently });
        return;
    }
    checkVersion(std::move(completion));
}

void UpdateChecker::checkVersion(Completion completion)
{
    TOV_ASSERT_MAIN_THREAD("UpdateChecker::checkVersion");
    std::weak_ptr<UpdateChecker> weakThis = weak_from_this();
    // A negative latency in the settings is treated as no delay.
    double latency = std::max(0.0, DeviceSettings::current()->number(StoreProductPage::kLatencyKey, 0.5));
    DispatchQueue::main()->after(latency, [weakThis, completion = std::move(completion)] {
        if (auto strongThis = weakThis.lock())
            strongThis->lookedUp(completion);
    });
}

void UpdateChecker::lookedUp(Completion completion)
{
    auto report = [&completion](UpdateCheckOutcome outcome) {
        if (completion)
            completion(outcome);
    };
    // Returns before the date is written, so an offline attempt does not use up the day's check.
    if (Reachability::deviceStatus() == NetworkReachability::NotReachable)
        return report({ UpdateCheckResult::LookupFailed });
    // Recorded before the versions are compared: a lookup that finds nothing new still counts for
    // the day.
    m_store->setDouble(kLastCheckKey, ServiceClock::now());
    ServiceStore::save(*m_store);

    std::string latest = DeviceSettings::current()->string(kLatestVersionKey);
    // Numeric comparison: "1.10" is newer than "1.9" and goes on, while an equal or older version
    // stops here.
    if (latest.empty() || VersionNumber::compare(latest, currentVersion) <= 0)
        return report({ UpdateCheckResult::UpToDate, latest });
    // Only the exact version skipped is held back; after skipping "2.0", "2.1" is offered. Other
    // alert types ignore the stored skip.
    if (alertType == UpdateAlertType::Skip && m_store->stringForKey(kSkippedVersionKey) == latest)
        return report({ UpdateCheckResult::VersionSkipped, latest });
    if (alertType == UpdateAlertType::None)
        return report({ UpdateCheckResult::UpdateAvailable, latest });

    auto alert = request(alertType, Bundle::main()->displayName(), latest);
    std::weak_ptr<UpdateChecker> weakThis = weak_from_this();
    // The handler keeps its own copy of the alert to turn the index into a title. An index out of
    // range gives an empty title, which counts as "Next time".
    auto shown = PromptPresenter::presentWith(m_presenter, alert, nullptr, [weakThis, alert, latest, completion](size_t button) {
        if (auto strongThis = weakThis.lock())
            strongThis->answered(button < alert.buttons.size() ? alert.buttons[button].title : "", latest, completion);
    });
    // No handler will answer for a prompt that was not shown, so the result is reported here, with
    // the choice left at NoAlert.
    if (shown.isError())
        report({ UpdateCheckResult::UpdateAvailable, latest });
}

void UpdateChecker::answered(const std::string& title, const std::string& version, Completion completion)
{
    UpdateCheckOutcome outcome { UpdateCheckResult::UpdateAvailable, version, UpdateChoice::NextTime };
    if (title == SystemText::localized(kSkipTitle)) {
        outcome.choice = UpdateChoice::SkipThisVersion;
        m_store->setString(kSkippedVersionKey, version);
        ServiceStore::save(*m_store);
    } else if (title == SystemText::localized(kUpdateTitle)) {
        outcome.choice = UpdateChoice::Update;
        // Without a valid identifier no page opens, yet the choice is still reported as Update.
        // The completion does not wait for the page.
        if (StoreProductPage::isValidIdentifier(appID))
            URLOpener::shared()->openURL(URLOpener::storeURL(appID, StorePageKind::Product), nullptr);
    }
    if (completion)
        completion(outcome);
}

} // namespace tov
