#include "platform/services/FullScreenAd.h"

#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"

namespace tov {

namespace {

constexpr const char* kCloseTitle = "Close";
constexpr const char* kVisitTitle = "Visit advertiser";

Error adError(AdErrorCode code, const std::string& description)
{
    return Error::make(kAdErrorDomain, static_cast<int64_t>(code), description);
}

std::string networkTitle(AdNetworkKind network)
{
    switch (network) {
    case AdNetworkKind::AdMob:
        return "AdMob";
    case AdNetworkKind::Pangle:
        return "Pangle";
    case AdNetworkKind::Tencent:
        return "Tencent";
    }
    return "";
}

} // namespace

std::shared_ptr<FullScreenAd> FullScreenAd::create(AdNetworkKind network, AdFormat format, std::string unitID, double expirySeconds,
    std::shared_ptr<PromptPresenter> presenter)
{
    return std::shared_ptr<FullScreenAd>(new FullScreenAd(network, format, std::move(unitID), expirySeconds, std::move(presenter)));
}

FullScreenAd::FullScreenAd(AdNetworkKind network, AdFormat format, std::string unitID, double expirySeconds, std::shared_ptr<PromptPresenter> presenter)
    : m_network(network)
    , m_format(format)
    , m_unitID(std::move(unitID))
    , m_expirySeconds(expirySeconds)
    , m_loadTime(RunLoop::main().now())
    , m_presenter(std::move(presenter))
{
}

double FullScreenAd::age() const
{
    return RunLoop::main().now() - m_loadTime;
}

bool FullScreenAd::isValid() const
{
    return !canPresent().isError();
}

ErrorOr<void> FullScreenAd::canPresent() const
{
    if (m_presented)
        return adError(AdErrorCode::AlreadyPresented, "This ad has already been shown.");
    if (age() >= m_expirySeconds)
        return adError(AdErrorCode::Expired, "This ad has expired.");
    return {};
}

template <typename Call>
void FullScreenAd::tell(Call call)
{
    // Held for the call: the delegate may drop its reference to the ad.
    auto self = shared_from_this();
    if (auto delegate = m_delegate.lock())
        call(*delegate, *self);
}

void FullScreenAd::present(std::shared_ptr<ViewController> from)
{
    std::weak_ptr<FullScreenAd> weakThis = weak_from_this();
    auto failLater = [weakThis](Error error) {
        DispatchQueue::main()->async([weakThis, error = std::move(error)] {
            if (auto strongThis = weakThis.lock())
                strongThis->tell([&](FullScreenAdDelegate& delegate, FullScreenAd& ad) { delegate.adDidFailToPresent(ad, error); });
        });
    };
    if (auto ready = canPresent(); ready.isError())
        return failLater(ready.releaseError());

    PromptRequest request;
    request.kind = PromptRequest::Kind::FullScreen;
    request.service = "ad";
    request.title = "Test Ad";
    request.message = networkTitle(m_network) + " " + adFormatSettingsName(m_format) + " " + m_unitID;
    request.buttons = { { kCloseTitle, PromptButton::Style::Cancel }, { kVisitTitle, PromptButton::Style::Default } };
    auto shown = PromptPresenter::presentWith(m_presenter, request, std::move(from), [weakThis](size_t button) {
        if (auto strongThis = weakThis.lock())
            strongThis->closed(button == 1);
    });
    if (shown.isError())
        return failLater(adError(AdErrorCode::Presentation, "The ad could not be shown: " + shown.error().localizedDescription()));
    m_presented = true;
    m_onScreen = true;
    m_shownAt = RunLoop::main().now();
    DispatchQueue::main()->async([weakThis] {
        if (auto strongThis = weakThis.lock())
            strongThis->announcePresentation();
    });
}

void FullScreenAd::announcePresentation()
{
    if (m_presentationAnnounced)
        return;
    m_presentationAnnounced = true;
    tell([](FullScreenAdDelegate& delegate, FullScreenAd& ad) { delegate.adWillPresent(ad); });
    tell([](FullScreenAdDelegate& delegate, FullScreenAd& ad) { delegate.adDidRecordImpression(ad); });
}

void FullScreenAd::closed(bool clicked)
{
    if (!m_onScreen)
        return;
    m_onScreen = false;
    // An ad closed within the loop turn it was shown in still reports in order.
    announcePresentation();
    if (clicked)
        tell([](FullScreenAdDelegate& delegate, FullScreenAd& ad) { delegate.adDidRecordClick(ad); });
    double rewardSeconds = DeviceSettings::current()->number(kRewardSecondsKey, 15);
    if (m_format == AdFormat::RewardedVideo && RunLoop::main().now() - m_shownAt >= rewardSeconds)
        tell([](FullScreenAdDelegate& delegate, FullScreenAd& ad) { delegate.adDidEarnReward(ad); });
    tell([](FullScreenAdDelegate& delegate, FullScreenAd& ad) { delegate.adWillDismiss(ad); });
    tell([](FullScreenAdDelegate& delegate, FullScreenAd& ad) { delegate.adDidDismiss(ad); });
}

} // namespace tov
