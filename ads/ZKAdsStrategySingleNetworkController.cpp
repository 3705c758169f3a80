/*
 * Drives interstitials and app open ads through the one controller that networkController()
 * returns. Preloads skip a kind that is ready to show and pass on the load completions of the
 * strategy base, while the show methods check readiness or timing first and report whether the
 * controller presented. No ad state is kept here; it lives in the network's controller.
 */
#include "ads/ZKAdsStrategySingleNetworkController.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainThread.h"

void ZKAdsStrategySingleNetworkController::initConfigureInfo()
{
    TOV_ASSERT_MAIN_THREAD("ZKAdsStrategySingleNetworkController::initConfigureInfo");
    networkController()->initConfigureInfo();
}

void ZKAdsStrategySingleNetworkController::preloadFullscreenAds()
{
    const double delay = fullscreenPreloadDelay();
    // Without a delay both loads start before this call returns; Pangle's 0.75 s puts them on the
    // main queue instead.
    if (delay <= 0)
        return preloadBothKinds();
    // Held weakly so that a pending preload does not keep a discarded strategy alive; the preload
    // is then skipped.
    std::weak_ptr<ZKAdsStrategyController> weakThis = weak_from_this();
    tov::DispatchQueue::main()->after(delay, [weakThis] {
        if (auto strongThis = std::static_pointer_cast<ZKAdsStrategySingleNetworkController>(weakThis.lock()))
            strongThis->preloadBothKinds();
    });
}

void ZKAdsStrategySingleNetworkController::preloadBothKinds()
{
    preloadInterstitialIfNeeded();
    preloadAppOpenAdIfNeeded();
}

// Loads an interstitial without asking whether one is ready. The retry timer is stopped first so
// that it does not start a load of its own beside this one, and the null completion means this
// load's outcome is not reported to the strategy.
void ZKAdsStrategySingleNetworkController::reLoadFullscreenAds()
{
    invalidateInterstitialErrorRetryTimer();
    networkController()->loadInterstitialComplete(nullptr);
}

void ZKAdsStrategySingleNetworkController::preloadInterstitialIfNeeded()
{
    auto controller = networkController();
    if (!controller->canInterstialShow)
        controller->loadInterstitialComplete(interstitialLoadCompletion());
}

void ZKAdsStrategySingleNetworkController::preloadAppOpenAdIfNeeded()
{
    auto controller = networkController();
    if (!controller->canAppOpenAdShow)
        controller->requestAppOpenAdComplete(appOpenAdLoadCompletion());
}

void ZKAdsStrategySingleNetworkController::requestAppOpenAdIfNeeded()
{
    networkController()->requestAppOpenAdIfNeededComplete(appOpenAdLoadCompletion());
}

bool ZKAdsStrategySingleNetworkController::showBrimvaleInterstitialAdInViewController(const std::shared_ptr<tov::ViewController>& viewController)
{
    TOV_ASSERT_MAIN_THREAD("ZKAdsStrategySingleNetworkController::showBrimvaleInterstitialAdInViewController");
    auto controller = networkController();
    // showInterstitial is reached only when the loading state is true. The time interval is not
    // checked here, so a caller that must respect it has to ask
    // isTimeIntervalValidateForBrimvaleInterstitialPresent first.
    return controller->interstitialLoadingState() && controller->showInterstitial(viewController);
}

bool ZKAdsStrategySingleNetworkController::isTimeIntervalValidateForBrimvaleInterstitialPresent()
{
    return networkController()->isTimeIntervalValidateForBrimvaleInterstitialPresent();
}

bool ZKAdsStrategySingleNetworkController::isTimeIntervalSuitableForOpenAdPresent()
{
    return networkController()->isTimeIntervalSuitableForOpenAdPresent();
}

bool ZKAdsStrategySingleNetworkController::interstitialLoadingState()
{
    return networkController()->interstitialLoadingState();
}

bool ZKAdsStrategySingleNetworkController::tryToPresentAppOpenAd()
{
    TOV_ASSERT_MAIN_THREAD("ZKAdsStrategySingleNetworkController::tryToPresentAppOpenAd");
    auto controller = networkController();
    // Unlike the interstitial path, this one checks the interval itself. Either condition returns
    // false before the controller is asked to present.
    if (isTopMostZKAdViewController() || !controller->isTimeIntervalSuitableForOpenAdPresent())
        return false;
    return controller->tryToPresentAppOpenAd();
}
