#include "platform/services/AdNetworkClient.h"

#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/DeviceScopedInstance.h"
#include "platform/services/Reachability.h"

#include <array>

namespace tov {

namespace {

Error adError(AdErrorCode code, const std::string& description)
{
    return Error::make(kAdErrorDomain, static_cast<int64_t>(code), description);
}

std::array<DeviceScopedInstance<AdNetworkClient>, 3>& instances()
{
    static std::array<DeviceScopedInstance<AdNetworkClient>, 3> holders;
    return holders;
}

} // namespace

std::shared_ptr<AdNetworkClient> AdNetworkClient::shared(AdNetworkKind network)
{
    return instances()[static_cast<size_t>(network)].get([network] { return std::shared_ptr<AdNetworkClient>(new AdNetworkClient(network)); });
}

AdNetworkClient::AdNetworkClient(AdNetworkKind network)
    : m_network(network)
{
}

std::string AdNetworkClient::key(const std::string& suffix) const
{
    return "ad_" + adNetworkSettingsName(m_network) + "_" + suffix;
}

double AdNetworkClient::latency() const
{
    return std::max(0.0, DeviceSettings::current()->number(key("latency"), 1.0));
}

void AdNetworkClient::start(const std::string& appID, StartCompletion completion)
{
    (void)appID;
    if (m_started) {
        if (completion)
            DispatchQueue::main()->async([completion] { completion(true); });
        return;
    }
    m_startWaiting.push_back(std::move(completion));
    if (m_starting)
        return;
    m_starting = true;
    std::weak_ptr<AdNetworkClient> weakThis = weak_from_this();
    DispatchQueue::main()->after(latency(), [weakThis] {
        auto strongThis = weakThis.lock();
        if (!strongThis)
            return;
        strongThis->m_starting = false;
        strongThis->m_started = !DeviceSettings::current()->boolean(strongThis->key("start_fails"), false);
        auto waiting = std::exchange(strongThis->m_startWaiting, {});
        for (auto& completion : waiting) {
            if (completion)
                completion(strongThis->m_started);
        }
    });
}

std::optional<Error> AdNetworkClient::loadError(AdFormat format, const std::string& unitID) const
{
    if (unitID.empty())
        return adError(AdErrorCode::InvalidRequest, "The ad unit identifier is empty.");
    if (!m_started)
        return adError(AdErrorCode::NotStarted, "The ad network has not been started.");
    if (Reachability::deviceStatus() == NetworkReachability::NotReachable)
        return adError(AdErrorCode::Network, "The Internet connection appears to be offline.");
    auto settings = DeviceSettings::current();
    bool fails = settings->boolean(key("load_fails"), false);
    fails = settings->boolean(key(adFormatSettingsName(format) + "_load_fails"), fails);
    if (fails)
        return adError(AdErrorCode::NoFill, "No ad to show.");
    return std::nullopt;
}

void AdNetworkClient::loadFullScreenAd(AdFormat format, const std::string& unitID, FullScreenCompletion completion)
{
    ++m_loads;
    std::weak_ptr<AdNetworkClient> weakThis = weak_from_this();
    DispatchQueue::main()->after(latency(), [weakThis, format, unitID, completion = std::move(completion)] {
        auto strongThis = weakThis.lock();
        if (!strongThis || !completion)
            return;
        if (auto error = strongThis->loadError(format, unitID))
            return completion(*error);
        double expiry = DeviceSettings::current()->number(strongThis->key("expiry_seconds"), kDefaultExpirySeconds);
        completion(FullScreenAd::create(strongThis->m_network, format, unitID, expiry, strongThis->m_presenter));
    });
}

void AdNetworkClient::loadBanner(const std::string& unitID, Size size, BannerCompletion completion)
{
    ++m_loads;
    std::weak_ptr<AdNetworkClient> weakThis = weak_from_this();
    DispatchQueue::main()->after(latency(), [weakThis, unitID, size, completion = std::move(completion)] {
        auto strongThis = weakThis.lock();
        if (!strongThis || !completion)
            return;
        if (auto error = strongThis->loadError(AdFormat::Banner, unitID))
            return completion(*error);
        completion(BannerAdView::create(strongThis->m_network, unitID, size));
    });
}

} // namespace tov
