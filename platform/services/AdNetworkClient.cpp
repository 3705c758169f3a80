/*
 * Simulates an ad network's client with timers on the main queue and answers read from the device
 * settings. start moves a client from idle through starting to started and gathers its callers in
 * one waiting list. The load methods share one path: count the load, let answerLater schedule or
 * drop it, then ask loadError for the result once the latency has passed. Settings are read afresh
 * at each step, so a change made while a load waits can still alter how it ends.
 */
#include "platform/services/AdNetworkClient.h"

#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/ConsentInformation.h"
#include "platform/services/DeviceScopedInstance.h"
#include "platform/services/Reachability.h"

#include <array>

namespace tov {

namespace {

Error adError(AdErrorCode code, const std::string& description)
{
    return Error::make(kAdErrorDomain, static_cast<int64_t>(code), description);
}

// Indexed by the value of AdNetworkKind, so the size has to grow with that enum.
std::array<DeviceScopedInstance<AdNetworkClient>, 3>& instances()
{
    static std::array<DeviceScopedInstance<AdNetworkClient>, 3> holders;
    return holders;
}

} // namespace

// The constructor is private, which rules out make_shared. The client has to be owned by a
// shared_ptr all the same, because start and the loads call weak_from_this.
std::shared_ptr<AdNetworkClient> AdNetworkClient::shared(AdNetworkKind network)
{
    return instances()[static_cast<size_t>(network)].get([network] { return std::shared_ptr<AdNetworkClient>(new AdNetworkClient(network)); });
}

AdNetworkClient::AdNetworkClient(AdNetworkKind network)
    : m_network(network)
{
}

// For Pangle, "latency" becomes "ad_pangle_latency".
std::string AdNetworkClient::key(const std::string& suffix) const
{
    return "ad_" + adNetworkSettingsName(m_network) + "_" + suffix;
}

double AdNetworkClient::latency() const
{
    return std::max(0.0, DeviceSettings::current()->number(key("latency"), 1.0));
}

// The limit itself counts as wide: 727 gives a height of 50, 728 gives 90.
Size AdNetworkClient::anchoredAdaptiveBannerSize(double width)
{
    return { width, width < kWideBannerWidth ? kAnchoredBannerHeight : kWideBannerHeight };
}

void AdNetworkClient::start(const std::string&, StartCompletion completion)
{
    if (m_started) {
        if (completion)
            DispatchQueue::main()->async([completion] { completion(true); });
        return;
    }
    // Null completions are queued too and skipped when the list is answered. Callers that arrive
    // during a start only join the list; they set no second timer.
    m_startWaiting.push_back(std::move(completion));
    if (m_starting)
        return;
    m_starting = true;
    auto settings = DeviceSettings::current();
    const std::string answer = settings->string(key("start"), settings->boolean(key("start_fails"), false) ? "fail" : "ok");
    // A start that never answers keeps its callers waiting, as a hung client does.
    if (answer == "never")
        return;
    // The timer holds no ownership: if the client is gone when it fires, nothing is called.
    std::weak_ptr<AdNetworkClient> weakThis = weak_from_this();
    DispatchQueue::main()->after(latency(), [weakThis, started = answer != "fail"] {
        auto strongThis = weakThis.lock();
        if (!strongThis)
            return;
        strongThis->m_starting = false;
        strongThis->m_started = started;
        // The flags are set and the list is emptied before any completion runs, so a completion
        // may call start again. After a failure that begins a new start with a list of its own,
        // and the loop here is not disturbed.
        auto waiting = std::exchange(strongThis->m_startWaiting, {});
        for (auto& completion : waiting) {
            if (completion)
                completion(strongThis->m_started);
        }
    });
}

AdNetworkClient::Outcome AdNetworkClient::outcome(AdFormat format) const
{
    // A format's own setting wins over the network's; an outcome over a load_fails.
    auto settings = DeviceSettings::current();
    const std::string formatKey = adFormatSettingsName(format);
    std::string value = settings->string(key("outcome"), settings->boolean(key("load_fails"), false) ? "fail" : "fill");
    // Read as a string to tell a setting of false from none at all. With ad_admob_outcome at fail
    // and ad_admob_banner_load_fails at false, banners fill while the other formats fail.
    if (!settings->string(key(formatKey + "_load_fails")).empty())
        value = settings->boolean(key(formatKey + "_load_fails"), false) ? "fail" : "fill";
    value = settings->string(key(formatKey + "_outcome"), value);
    if (value == "never")
        return Outcome::Never;
    // Any text other than never and fail counts as a fill.
    return value == "fail" ? Outcome::Fail : Outcome::Fill;
}

// The first matching check decides the error, so an empty unit identifier is reported even before
// a missing start. It runs when the load answers, not when it is asked for: with a latency of 1
// second, a load made 0.5 seconds after start still finds the client started.
std::optional<Error> AdNetworkClient::loadError(AdFormat format, const std::string& unitID) const
{
    if (unitID.empty())
        return adError(AdErrorCode::InvalidRequest, "The ad unit identifier is empty.");
    if (!m_started)
        return adError(AdErrorCode::NotStarted, "The ad network has not been started.");
    if (Reachability::deviceStatus() == NetworkReachability::NotReachable)
        return adError(AdErrorCode::Network, "The Internet connection appears to be offline.");
    if (ConsentInformation::sharedInstance()->consentStatus() == ConsentStatus::Required)
        return adError(AdErrorCode::ConsentRequired, "Ads cannot be requested before consent has been gathered.");
    if (outcome(format) == Outcome::Fail)
        return adError(AdErrorCode::NoFill, "No ad to show.");
    return std::nullopt;
}

// Before the start, even a load set to never is answered, so that the caller learns of NotStarted.
// A setting changed to never once the timer runs comes too late: loadError looks only for Fail,
// and the load fills.
void AdNetworkClient::answerLater(AdFormat format, std::function<void()> answer)
{
    // A load that never answers: its completion is simply never called.
    if (m_started && outcome(format) == Outcome::Never)
        return;
    DispatchQueue::main()->after(latency(), std::move(answer));
}

void AdNetworkClient::loadFullScreenAd(AdFormat format, const std::string& unitID, FullScreenCompletion completion)
{
    ++m_loads;
    std::weak_ptr<AdNetworkClient> weakThis = weak_from_this();
    answerLater(format, [weakThis, format, unitID, completion = std::move(completion)] {
        auto strongThis = weakThis.lock();
        if (!strongThis || !completion)
            return;
        if (auto error = strongThis->loadError(format, unitID))
            return completion(*error);
        // Read when the ad is made, so each ad keeps the expiry that was set at that moment.
        double expiry = DeviceSettings::current()->number(strongThis->key("expiry_seconds"), kDefaultExpirySeconds);
        completion(FullScreenAd::create(strongThis->m_network, format, unitID, expiry));
    });
}

void AdNetworkClient::loadBannerContent(const std::string& unitID, std::function<void(std::optional<Error>)> completion)
{
    ++m_loads;
    std::weak_ptr<AdNetworkClient> weakThis = weak_from_this();
    answerLater(AdFormat::Banner, [weakThis, unitID, completion = std::move(completion)] {
        auto strongThis = weakThis.lock();
        if (!strongThis || !completion)
            return;
        completion(strongThis->loadError(AdFormat::Banner, unitID));
    });
}

void AdNetworkClient::loadBanner(const std::string& unitID, Size size, BannerCompletion completion)
{
    ++m_loads;
    std::weak_ptr<AdNetworkClient> weakThis = weak_from_this();
    answerLater(AdFormat::Banner, [weakThis, unitID, size, completion = std::move(completion)] {
        auto strongThis = weakThis.lock();
        if (!strongThis || !completion)
            return;
        if (auto error = strongThis->loadError(AdFormat::Banner, unitID))
            return completion(*error);
        completion(BannerAdView::create(strongThis->m_network, unitID, size));
    });
}

} // namespace tov
