/*
 * Runs the load, show and close cycle of one interstitial and one splash for networks that report
 * through delegates. An interstitial load is tied to a request number, and its answer either
 * installs the ad or counts a failure; a splash is created here and answers through its own
 * callbacks. Each callback first checks that it concerns the held object, then updates the flags
 * and counters or calls a subclass hook. State is settled before completions and notifications go
 * out, so the code they run may start the next load.
 */
#include "ads/ZKSplashNetworkAdvertiseController.h"

#include "ads/ZKAdsEnvironment.h"
#include "ads/ZKAdsNotificationNames.h"
#include "platform/foundation/MainThread.h"
#include "platform/services/AdNetworkClient.h"
#include "platform/services/FullScreenAd.h"
#include "platform/ui/ViewController.h"

ZKSplashNetworkAdvertiseController::ZKSplashNetworkAdvertiseController(tov::AdNetworkKind network)
    : m_network(network)
{
}

bool ZKSplashNetworkAdvertiseController::isLandscape() const
{
    return ZKAdsEnvironment::isLandscapeOrientation(ZKAdsEnvironment::current()->currentStatusBarOrientation());
}

void ZKSplashNetworkAdvertiseController::dropInterstitial()
{
    // The delegate is detached before the reference goes, since another owner could keep the ad
    // alive and have it report here.
    if (interstitial)
        interstitial->setDelegate({});
    interstitial.reset();
    // Request numbers start at 1, so after this no pending answer can match and
    // interstitialAnswered ignores it.
    m_interstitialRequest = 0;
}

void ZKSplashNetworkAdvertiseController::dropSplash()
{
    if (splashAd)
        splashAd->setDelegate({});
    splashAd.reset();
}

void ZKSplashNetworkAdvertiseController::loadInterstitialComplete(LoadCompletion completion)
{
    TOV_ASSERT_MAIN_THREAD("ZKSplashNetworkAdvertiseController::loadInterstitialComplete");
    if (!needsShowAdView())
        return;
    // Nothing held or a ready ad lets a load start. A held ad with the flag down is still loading
    // or already on screen, and replacing it would lose that load or its close callback.
    const bool free = !interstitialLoadingState() || canInterstialShow;
    if (!ZKAdsEnvironment::current()->isInternetConnected() || isClickCountTooMany() || !isConfigureSetDone || !free)
        return complete(completion, false);
    const std::string unit = interstitialUnitID();
    // The held object is replaced; the flag now speaks of the new one, still loading.
    dropInterstitial();
    canInterstialShow = false;
    interstitialFetchComplete = std::move(completion);
    // The number is stored before the client is called, so even an answer given during the call
    // would match.
    const uint64_t request = m_interstitialRequest = ++m_nextRequest;
    std::weak_ptr<ZKAdvertiseController> weak = weak_from_this();
    tov::AdNetworkClient::shared(m_network)->loadFullScreenAd(tov::AdFormat::Interstitial, unit,
        [weak, request](tov::ErrorOr<std::shared_ptr<tov::FullScreenAd>> ad) {
            if (auto strong = std::static_pointer_cast<ZKSplashNetworkAdvertiseController>(weak.lock()))
                strong->interstitialAnswered(request, std::move(ad));
        });
}

void ZKSplashNetworkAdvertiseController::interstitialAnswered(uint64_t request, tov::ErrorOr<std::shared_ptr<tov::FullScreenAd>> ad)
{
    if (request != m_interstitialRequest)
        return;
    // The completion is moved out before it is called; one that starts another load can then store
    // its own without having it cleared here.
    auto completion = std::exchange(interstitialFetchComplete, nullptr);
    if (ad.isError()) {
        const bool report = recordFullScreenFailure();
        // Dropping before the completion runs makes interstitialLoadingState false again, so a
        // retry from inside the completion is not refused as already loading.
        dropInterstitial();
        canInterstialShow = false;
        complete(completion, false, ad.error());
        if (report)
            postAdvertisingModuleError();
        return;
    }
    interstitial = ad.releaseValue();
    // This shared_ptr shares ownership with the controller but points at its delegate base,
    // because shared_from_this yields only a ZKAdvertiseController pointer. The splash delegate is
    // built the same way.
    interstitial->setDelegate(std::shared_ptr<tov::FullScreenAdDelegate>(shared_from_this(), this));
    canInterstialShow = true;
    recordLoadSuccess();
    complete(completion, true);
}

std::shared_ptr<tov::ViewController> ZKSplashNetworkAdvertiseController::interstitialTarget(const std::shared_ptr<tov::ViewController>& viewController)
{
    auto target = viewController ? viewController : ZKAdsEnvironment::current()->topMostController();
    if (!target || target->isAlertController())
        return nullptr;
    return target;
}

bool ZKSplashNetworkAdvertiseController::presentInterstitial(const std::shared_ptr<tov::ViewController>& target)
{
    // A target that already presents another screen is refused with the flag left up, so the same
    // ad can be tried again later.
    if (!target || !canInterstialShow || !interstitial || target->presentedViewController())
        return false;
    // The request number stays set while the ad is on screen. With the flag down,
    // loadInterstitialComplete refuses new loads until interstitialDidClose drops the ad.
    canInterstialShow = false;
    interstitial->present(target);
    return true;
}

void ZKSplashNetworkAdvertiseController::adDidRecordClick(tov::FullScreenAd& ad)
{
    if (&ad == interstitial.get())
        ++interstitialClickCount;
}

void ZKSplashNetworkAdvertiseController::adWillDismiss(tov::FullScreenAd& ad)
{
    if (&ad == interstitial.get())
        interstitialWillClose();
}

void ZKSplashNetworkAdvertiseController::adDidDismiss(tov::FullScreenAd& ad)
{
    if (&ad == interstitial.get())
        interstitialDidClose();
}

void ZKSplashNetworkAdvertiseController::interstitialDidClose()
{
    // Released before the notification is posted, so that a listener can ask for the next
    // interstitial at once.
    dropInterstitial();
    canInterstialShow = false;
    post(ZKAdsNotificationNames::kInterstitialDidDismiss);
}

void ZKSplashNetworkAdvertiseController::requestAppOpenAdComplete(LoadCompletion completion)
{
    TOV_ASSERT_MAIN_THREAD("ZKSplashNetworkAdvertiseController::requestAppOpenAdComplete");
    if (!servesAppOpenAds())
        return complete(completion, false);
    auto environment = ZKAdsEnvironment::current();
    if (!environment->isInternetConnected() || !environment->adsConfiguration().shouldShowAppOpenAd)
        return complete(completion, false);
    // The refusals above leave the held splash alone; from here on it is gone, even if the checks
    // below turn the request down.
    dropSplash();
    canAppOpenAdShow = false;
    // The completion of a dropped request is never called: its splash is gone.
    appOpenAdFetchComplete = nullptr;
    const std::string unit = splashUnitID();
    if (isClickCountTooMany() || !isConfigureSetDone || unit.empty())
        return complete(completion, false);
    // The completion and delegate are in place before loadAd, so an immediate answer is not lost.
    appOpenAdFetchComplete = std::move(completion);
    splashAd = tov::SplashAd::create(m_network, unit);
    splashAd->setDelegate(std::shared_ptr<tov::SplashAdDelegate>(shared_from_this(), this));
    configureSplash(*splashAd);
    splashAd->loadAd();
}

void ZKSplashNetworkAdvertiseController::requestAppOpenAdIfNeededComplete(LoadCompletion completion)
{
    if (!needsShowAdView() || !configuration().shouldShowAppOpenAd)
        return complete(completion, false);
    if (!splashAd)
        return requestAppOpenAdComplete(std::move(completion));
    // True here means that a splash is held, which may still be loading; canAppOpenAdShow tells
    // whether it has loaded.
    complete(completion, true);
}

void ZKSplashNetworkAdvertiseController::splashAdDidLoad(tov::SplashAd& splash)
{
    if (&splash != splashAd.get())
        return;
    // The flag goes up before the completion, because that completion may show the splash and
    // lower the flag again. In the other order it would stay up after the show.
    canAppOpenAdShow = true;
    recordLoadSuccess();
    complete(std::exchange(appOpenAdFetchComplete, nullptr), true);
}

void ZKSplashNetworkAdvertiseController::splashAdDidFailToLoad(tov::SplashAd& splash, const tov::Error& error)
{
    splashFailed(splash, error);
}

void ZKSplashNetworkAdvertiseController::splashFailed(tov::SplashAd& splash, const tov::Error& error)
{
    if (&splash != splashAd.get())
        return;
    const bool report = recordFullScreenFailure();
    dropSplash();
    canAppOpenAdShow = false;
    // When the failure comes after a successful load, the completion was already taken by
    // splashAdDidLoad, so this call does nothing.
    complete(std::exchange(appOpenAdFetchComplete, nullptr), false, error);
    if (report)
        postAdvertisingModuleError();
}

void ZKSplashNetworkAdvertiseController::splashAdDidClick(tov::SplashAd& splash)
{
    if (&splash == splashAd.get())
        ++appOpenAdClickCount;
}

void ZKSplashNetworkAdvertiseController::splashAdWillClose(tov::SplashAd& splash)
{
    if (&splash == splashAd.get())
        splashWillClose();
}

void ZKSplashNetworkAdvertiseController::splashAdDidClose(tov::SplashAd& splash)
{
    if (&splash == splashAd.get())
        splashDidClose();
}

void ZKSplashNetworkAdvertiseController::splashDidClose()
{
    canAppOpenAdShow = false;
    post(ZKAdsNotificationNames::kAppOpenAdsDidDismiss);
}
