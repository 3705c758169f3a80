/*
 * Keeps the consent status in memory and in the "consent" store, and decides from it whether ads
 * may be requested. An update request works out after a delay whether a form is required; the
 * form's answer then comes in through recordChoice(). Status changes from both go through
 * setStatus(), which keeps memory and store in step. Whether an update has succeeded is kept in
 * memory alone, so each new instance starts without that knowledge.
 */
#include "platform/services/ConsentInformation.h"

#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/DeviceScopedInstance.h"
#include "platform/services/Reachability.h"
#include "platform/services/ServiceClock.h"
#include "platform/services/ServiceStore.h"

namespace tov {

namespace {

constexpr const char* kStatusKey = "ConsentStatus";
constexpr const char* kAcceptedKey = "ConsentAccepted";
constexpr const char* kAnswerDateKey = "ConsentAnswerDate";

DeviceScopedInstance<ConsentInformation>& instances()
{
    static DeviceScopedInstance<ConsentInformation> holder;
    return holder;
}

// Maps a stored number outside the enum to Unknown instead of casting it: 3 gives Obtained, while
// 4 or -1 gives Unknown.
ConsentStatus statusFromStored(int64_t value)
{
    if (value < 0 || value > static_cast<int64_t>(ConsentStatus::Obtained))
        return ConsentStatus::Unknown;
    return static_cast<ConsentStatus>(value);
}

} // namespace

std::shared_ptr<ConsentInformation> ConsentInformation::sharedInstance()
{
    // The constructor is private, so std::make_shared could not reach it; the lambda, written
    // inside a member, can.
    return instances().get([] { return std::shared_ptr<ConsentInformation>(new ConsentInformation); });
}

void ConsentInformation::resetSharedInstance()
{
    instances().reset();
}

ConsentInformation::ConsentInformation()
    : m_store(ServiceStore::open("consent"))
{
    m_status = statusFromStored(m_store->integerForKey(kStatusKey));
}

double ConsentInformation::latency()
{
    // A negative setting is raised to zero: -2 gives no delay.
    return std::max(0.0, DeviceSettings::current()->number(kLatencyKey, 0.5));
}

bool ConsentInformation::canRequestAds() const
{
    return m_status == ConsentStatus::Obtained || m_status == ConsentStatus::NotRequired;
}

bool ConsentInformation::personalizedAdsAccepted() const
{
    // The stored flag counts only together with Obtained, so it has no effect while the status is
    // anything else.
    return m_status == ConsentStatus::Obtained && m_store->boolForKey(kAcceptedKey);
}

PrivacyOptionsRequirementStatus ConsentInformation::privacyOptionsRequirementStatus() const
{
    // m_formRequired starts out true, so before the first update it says nothing about the user
    // and must not be reported.
    if (!m_informationUpdated)
        return PrivacyOptionsRequirementStatus::Unknown;
    return m_formRequired ? PrivacyOptionsRequirementStatus::Required : PrivacyOptionsRequirementStatus::NotRequired;
}

void ConsentInformation::requestConsentInfoUpdate(ConsentRequestParameters parameters, UpdateCompletion completion)
{
    std::weak_ptr<ConsentInformation> weakThis = weak_from_this();
    DispatchQueue::main()->after(latency(), [weakThis, parameters, completion = std::move(completion)] {
        auto strongThis = weakThis.lock();
        if (!strongThis)
            return;
        auto settings = DeviceSettings::current();
        if (settings->boolean(kUpdateFailsKey, false) || Reachability::deviceStatus() == NetworkReachability::NotReachable) {
            if (completion)
                completion(Error::make(kConsentErrorDomain, static_cast<int64_t>(ConsentErrorCode::Network),
                    "The consent information could not be updated: the service is not reachable."));
            return;
        }
        strongThis->m_informationUpdated = true;
        // The under-age tag overrides the setting: with consent_form_required true and the tag
        // set, no form is required.
        strongThis->m_formRequired = settings->boolean(kFormRequiredKey, true) && !parameters.tagForUnderAgeOfConsent;
        // An answer already given outlives later updates. Any other status is worked out afresh,
        // so NotRequired can become Required and the reverse.
        if (strongThis->m_status != ConsentStatus::Obtained)
            strongThis->setStatus(strongThis->m_formRequired ? ConsentStatus::Required : ConsentStatus::NotRequired);
        if (completion)
            completion(std::nullopt);
    });
}

// Clearing m_informationUpdated makes the form unavailable and the privacy options status Unknown
// until the next successful update, so m_formRequired can keep its old value.
void ConsentInformation::reset()
{
    m_store->removeAllValues();
    ServiceStore::save(*m_store);
    m_status = ConsentStatus::Unknown;
    m_informationUpdated = false;
}

void ConsentInformation::recordChoice(bool accepted)
{
    // Both values are set before setStatus(), whose save then covers the choice, its date and the
    // status together.
    m_store->setBool(kAcceptedKey, accepted);
    m_store->setDouble(kAnswerDateKey, ServiceClock::now());
    setStatus(ConsentStatus::Obtained);
}

void ConsentInformation::setStatus(ConsentStatus status)
{
    m_status = status;
    m_store->setInteger(kStatusKey, static_cast<int64_t>(status));
    ServiceStore::save(*m_store);
}

} // namespace tov
