/*
 * Takes one ad through a single showing and turns it into an ordered series of delegate calls.
 * present() checks the ad and the screen it is given, puts up a FullScreenAdViewController and
 * queues the announcement; that screen's two callbacks, and for a splash also a timer, lead to
 * clicked() and closed(). Refusals and the announcement go through the main queue, so present()
 * returns before the delegate hears of them. m_presented stays set once a showing has begun, while
 * m_onScreen lasts until the close and turns later clicks and closes into no-ops.
 */
#include "platform/services/FullScreenAd.h"

#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"

namespace tov {

namespace {

Error adError(AdErrorCode code, const std::string& description)
{
    return Error::make(kAdErrorDomain, static_cast<int64_t>(code), description);
}

} // namespace

std::shared_ptr<FullScreenAd> FullScreenAd::create(AdNetworkKind network, AdFormat format, std::string unitID, double expirySeconds)
{
    return std::shared_ptr<FullScreenAd>(new FullScreenAd(network, format, std::move(unitID), expirySeconds));
}

FullScreenAd::FullScreenAd(AdNetworkKind network, AdFormat format, std::string unitID, double expirySeconds)
    : m_network(network)
    , m_format(format)
    , m_unitID(std::move(unitID))
    , m_expirySeconds(expirySeconds)
    , m_loadTime(RunLoop::main().now())
{
}

FullScreenAd::~FullScreenAd()
{
    // An ad dropped while on screen takes its screen with it.
    if (m_screen && m_screen->presentingViewController())
        m_screen->presentingViewController()->dismissViewController(false);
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
    // The limit itself counts as expired: with an expiry of 3600 seconds, an ad aged 3599 can be
    // shown and one aged 3600 cannot.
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

void FullScreenAd::failLater(Error error)
{
    // The queued block does not keep the ad alive; if its holder drops it before the block runs,
    // the failure goes unreported.
    std::weak_ptr<FullScreenAd> weakThis = weak_from_this();
    DispatchQueue::main()->async([weakThis, error = std::move(error)] {
        if (auto strongThis = weakThis.lock())
            strongThis->tell([&](FullScreenAdDelegate& delegate, FullScreenAd& ad) { delegate.adDidFailToPresent(ad, error); });
    });
}

void FullScreenAd::present(std::shared_ptr<ViewController> from)
{
    if (auto ready = canPresent(); ready.isError())
        return failLater(ready.releaseError());
    // An ad refused because of its screen stays unpresented, so it can be tried again until it
    // expires.
    if (!from)
        return failLater(adError(AdErrorCode::Presentation, "There is no screen to show the ad from."));
    if (from->presentedViewController())
        return failLater(adError(AdErrorCode::Presentation, "The screen already presents another screen."));

    // The ad holds m_screen, which holds these callbacks; strong references in them would form a
    // cycle while the ad is shown.
    std::weak_ptr<FullScreenAd> weakThis = weak_from_this();
    m_screen = FullScreenAdViewController::create(
        m_network, m_format, m_form,
        [weakThis] {
            if (auto strongThis = weakThis.lock())
                strongThis->closed();
        },
        [weakThis] {
            if (auto strongThis = weakThis.lock())
                strongThis->clicked();
        });
    from->presentViewController(m_screen, false);
    m_presented = true;
    m_onScreen = true;
    m_shownAt = RunLoop::main().now();
    DispatchQueue::main()->async([weakThis] {
        if (auto strongThis = weakThis.lock())
            strongThis->announcePresentation();
    });
    if (isSplash()) {
        const double seconds = DeviceSettings::current()->number(kSplashSecondsKey, kDefaultSplashSeconds);
        // The timer is not cancelled when the viewer skips first. It then finds m_onScreen false
        // and does nothing.
        DispatchQueue::main()->after(seconds, [weakThis] {
            if (auto strongThis = weakThis.lock())
                strongThis->closed();
        });
    }
}

void FullScreenAd::announcePresentation()
{
    // Reached from the queued block, clicked() and closed(), whichever comes first; the flag keeps
    // the two reports to one each.
    if (m_presentationAnnounced)
        return;
    m_presentationAnnounced = true;
    tell([](FullScreenAdDelegate& delegate, FullScreenAd& ad) { delegate.adWillPresent(ad); });
    tell([](FullScreenAdDelegate& delegate, FullScreenAd& ad) { delegate.adDidRecordImpression(ad); });
}

void FullScreenAd::clicked()
{
    if (!m_onScreen)
        return;
    announcePresentation();
    tell([](FullScreenAdDelegate& delegate, FullScreenAd& ad) { delegate.adDidRecordClick(ad); });
}

void FullScreenAd::closed()
{
    if (!m_onScreen)
        return;
    // Cleared before the delegate is told anything, so a second close from inside a call returns
    // at once.
    m_onScreen = false;
    // Held for the whole close: the delegate may drop the ad while it is told.
    auto self = shared_from_this();
    // An ad closed within the loop turn it was shown in still reports in order.
    announcePresentation();
    double rewardSeconds = DeviceSettings::current()->number(kRewardSecondsKey, 15);
    // With 15 seconds set, an ad shown at clock time 100 earns its reward when closed at 115, but
    // not at 114.
    if (m_format == AdFormat::RewardedVideo && RunLoop::main().now() - m_shownAt >= rewardSeconds)
        tell([](FullScreenAdDelegate& delegate, FullScreenAd& ad) { delegate.adDidEarnReward(ad); });
    tell([](FullScreenAdDelegate& delegate, FullScreenAd& ad) { delegate.adWillDismiss(ad); });
    // The local reference keeps the controller alive through the dismissal, while screen() already
    // answers null when adDidDismiss arrives.
    auto screen = std::exchange(m_screen, nullptr);
    if (auto presenting = screen ? screen->presentingViewController() : nullptr)
        presenting->dismissViewController(false);
    tell([](FullScreenAdDelegate& delegate, FullScreenAd& ad) { delegate.adDidDismiss(ad); });
}

} // namespace tov
