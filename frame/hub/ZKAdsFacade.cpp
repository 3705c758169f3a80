/*
 * Decides when the ad strategy may act and forwards requests to it. Startup configures the
 * strategy and then queues the delayed preload; requests to show an ad pass the configuration's
 * gate and an optional hook first. The methods reach the strategy through one accessor that builds
 * it on demand, so dropping the held controller is enough to switch: the next access builds one
 * for the type then configured.
 */
#include "frame/hub/ZKAdsFacade.h"

#include "ads/ZKAdsStrategyContext.h"
#include "ads/ZKAdsStrategyController.h"
#include "frame/base/ZKAdsConfiguration.h"
#include "frame/hub/ZKHubDefaults.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainThread.h"

namespace {

// The delay between the ads' start and the full-screen preload.
constexpr double kPreloadDelay = 1.0;

// A hook that is not set allows the ad; only one that is set and returns false vetoes it.
bool allowedBy(const ZKAdsConfiguration::Hook& hook)
{
    return !hook || hook();
}

}

std::shared_ptr<ZKAdsFacade> ZKAdsFacade::create(ZKAdsConfiguration& configuration)
{
    // The constructor is private, so make_shared cannot reach it. Ownership by a shared_ptr is
    // also what lets weak_from_this work in the delayed preload.
    return std::shared_ptr<ZKAdsFacade>(new ZKAdsFacade(configuration));
}

std::shared_ptr<ZKAdsStrategyController> ZKAdsFacade::strategyController()
{
    TOV_ASSERT_MAIN_THREAD("ZKAdsFacade::strategyController");
    // The type is read only when no controller is held, so a later change to strategyType has no
    // effect until m_strategyController is cleared.
    if (!m_strategyController)
        m_strategyController = ZKAdsStrategyContext::adsStrategyControllerForType(m_configuration.strategyType);
    return m_strategyController;
}

void ZKAdsFacade::setStrategyController(std::shared_ptr<ZKAdsStrategyController> controller)
{
    TOV_ASSERT_MAIN_THREAD("ZKAdsFacade::setStrategyController");
    // A null controller clears the held one, and the next strategyController call then builds a
    // replacement.
    m_strategyController = std::move(controller);
}

void ZKAdsFacade::startAds()
{
    strategyController()->initConfigureInfo();
    schedulePreloadFullscreenAds();
}

void ZKAdsFacade::schedulePreloadFullscreenAds()
{
    TOV_ASSERT_MAIN_THREAD("ZKAdsFacade::schedulePreloadFullscreenAds");
    if (!m_configuration.shouldShowBrimvaleAdvertise())
        return;
    std::weak_ptr<ZKAdsFacade> weak = weak_from_this();
    tov::DispatchQueue::main()->after(kPreloadDelay, [weak] {
        auto facade = weak.lock();
        // If the facade was released during the delay, nothing is loaded. The strategy is looked
        // up below rather than captured, so a switch made in the meantime sends the preload to the
        // new one.
        if (!facade || !allowedBy(facade->m_configuration.shouldLoadInterstitialAdBlock))
            return;
        facade->strategyController()->preloadFullscreenAds();
    });
}

void ZKAdsFacade::redefineAdvertisingStrategy()
{
    TOV_ASSERT_MAIN_THREAD("ZKAdsFacade::redefineAdvertisingStrategy");
    const int64_t current = m_configuration.strategyType;
    const int64_t suggested = ZKAdsStrategyContext::suggestionAdsStrategyTypeAccordingFailedAndCurrentType(current);
    // Without this return, an unchanged suggestion would throw away a working controller and run
    // the startup again.
    if (suggested == current)
        return;
    // Stored before the restart, because startAds builds the next controller from this type.
    m_configuration.strategyType = suggested;
    // A pending retry would keep the dropped strategy alive and load on the network
    // just given up.
    if (m_strategyController)
        m_strategyController->invalidateRetryTimers();
    m_strategyController.reset();
    startAds();
}

bool ZKAdsFacade::showAppOpenAdIfNeeded()
{
    if (!m_configuration.shouldShowBrimvaleAdvertise() || !allowedBy(m_configuration.shouldShowAppOpenAdBlock))
        return false;
    if (!strategyController()->tryToPresentAppOpenAd())
        return false;
    // Reached only when the strategy reports that it presented the ad, so a failed attempt leaves
    // the count alone.
    ZKHubDefaults::decreaseViewAppearCountForShowFullscreenAd();
    return true;
}

bool ZKAdsFacade::showInterstitialAdIfNeeded()
{
    if (!m_configuration.shouldShowBrimvaleAdvertise() || !allowedBy(m_configuration.showFullAdBlock))
        return false;
    return strategyController()->showInterstitialAdAfterTimeLengthInViewController(nullptr);
}

void ZKAdsFacade::interstitialDidDismiss()
{
    strategyController()->preloadInterstitialIfNeeded();
}

void ZKAdsFacade::appOpenAdDidDismiss()
{
    strategyController()->preloadAppOpenAdIfNeeded();
}

void ZKAdsFacade::applicationDidTimeout()
{
    // Asking the gate first also avoids building a strategy just to remove a banner, since the
    // accessor creates one when none is held.
    if (m_configuration.shouldShowBrimvaleAdvertise())
        strategyController()->removeBannerAdViewTemporaryly();
}

void ZKAdsFacade::statusBarOrientationChanged()
{
    if (m_configuration.shouldShowBrimvaleAdvertise())
        strategyController()->reLoadFullscreenAds();
}
