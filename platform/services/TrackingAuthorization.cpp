/*
 * Answers whether the app may track the user, from the device's restriction setting first and a
 * stored answer second. A request with a settled status is answered from the main queue; otherwise
 * its completion joins a waiting list and one prompt is put up for the whole list. The prompt's
 * button, or a failure to show it, leads to one function that clears the on-screen flag, stores a
 * real answer and then empties the list.
 */
#include "platform/services/TrackingAuthorization.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/SystemText.h"
#include "platform/services/DeviceScopedInstance.h"
#include "platform/services/ServiceStore.h"

namespace tov {

namespace {

constexpr const char* kStatusKey = "TrackingAuthorizationStatus";

DeviceScopedInstance<TrackingAuthorization>& instances()
{
    static DeviceScopedInstance<TrackingAuthorization> holder;
    return holder;
}

} // namespace

std::shared_ptr<TrackingAuthorization> TrackingAuthorization::shared()
{
    return instances().get([] { return std::shared_ptr<TrackingAuthorization>(new TrackingAuthorization); });
}

void TrackingAuthorization::resetShared()
{
    instances().reset();
}

TrackingAuthorization::TrackingAuthorization()
    : m_store(ServiceStore::open("tracking"))
{
}

TrackingAuthorizationStatus TrackingAuthorization::trackingAuthorizationStatus() const
{
    // Checked before the stored answer, so a restriction hides an earlier choice without erasing
    // it.
    if (DeviceSettings::current()->boolean(kRestrictedKey, false))
        return TrackingAuthorizationStatus::Restricted;
    int64_t stored = m_store->integerForKey(kStatusKey);
    // Only the two answers a user can give are accepted from the store; another value, such as 0
    // or 1, reads as not determined and lets the prompt be shown.
    if (stored == static_cast<int64_t>(TrackingAuthorizationStatus::Denied) || stored == static_cast<int64_t>(TrackingAuthorizationStatus::Authorized))
        return static_cast<TrackingAuthorizationStatus>(stored);
    return TrackingAuthorizationStatus::NotDetermined;
}

PromptRequest TrackingAuthorization::request()
{
    auto bundle = Bundle::main();
    PromptRequest request;
    request.kind = PromptRequest::Kind::Alert;
    request.service = kServiceName;
    request.title = SystemText::formatted("Allow \u201c%@\u201d to track your activity across other companies\u2019 apps and websites?", bundle->displayName());
    request.message = bundle->infoValue(kUsageDescriptionKey).value_or("");
    // The order matters: the prompt's handler takes index 1 as Allow and any other index as a
    // refusal.
    request.buttons = { { SystemText::localized("Ask App Not to Track"), PromptButton::Style::Default },
        { SystemText::localized("Allow"), PromptButton::Style::Default } };
    return request;
}

void TrackingAuthorization::requestTrackingAuthorization(Completion completion)
{
    TOV_ASSERT_MAIN_THREAD("TrackingAuthorization::requestTrackingAuthorization");
    auto status = trackingAuthorizationStatus();
    if (status != TrackingAuthorizationStatus::NotDetermined) {
        if (completion)
            DispatchQueue::main()->async([completion = std::move(completion), status] { completion(status); });
        return;
    }
    // Queued before the on-screen check, so a request made during a prompt still gets its answer.
    // Null completions are queued too and skipped when the list is run.
    m_waiting.push_back(std::move(completion));
    if (m_promptOnScreen)
        return;
    m_promptOnScreen = true;
    std::weak_ptr<TrackingAuthorization> weakThis = weak_from_this();
    auto presented = PromptPresenter::presentWith(m_presenter, request(), nullptr, [weakThis](size_t button) {
        if (auto strongThis = weakThis.lock())
            strongThis->answer(button == 1 ? TrackingAuthorizationStatus::Authorized : TrackingAuthorizationStatus::Denied);
    });
    // The flag stays set until the posted answer runs, so requests made in between join this list
    // instead of prompting again.
    if (presented.isError()) {
        // The system answers "not determined" when it cannot ask; the next request asks again.
        DispatchQueue::main()->async([weakThis] {
            if (auto strongThis = weakThis.lock())
                strongThis->answer(TrackingAuthorizationStatus::NotDetermined);
        });
    }
}

void TrackingAuthorization::answer(TrackingAuthorizationStatus status)
{
    m_promptOnScreen = false;
    if (status != TrackingAuthorizationStatus::NotDetermined) {
        m_store->setInteger(kStatusKey, static_cast<int64_t>(status));
        ServiceStore::save(*m_store);
    }
    // The completions may request again; they see the stored answer.
    auto waiting = std::exchange(m_waiting, {});
    // Runs over a list already detached from the member, so a completion that requests again
    // cannot disturb the iteration.
    for (auto& completion : waiting) {
        if (completion)
            completion(status);
    }
}

} // namespace tov
