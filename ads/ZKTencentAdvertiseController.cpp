/*
 * Supplies Tencent's slots, splash timeout, close times and show rules to the shared
 * splash-network base. Starting has two steps, registering the application identifier and then
 * starting the client, and loads are refused until both succeed. Unlike Pangle's controller, it
 * shows only ads that still report themselves valid, and it uses the same slots in every
 * orientation.
 */
#include "ads/ZKTencentAdvertiseController.h"

#include "ads/ZKAdsEnvironment.h"
#include "platform/services/AdNetworkClient.h"
#include "platform/services/FullScreenAd.h"

std::shared_ptr<ZKTencentAdvertiseController> ZKTencentAdvertiseController::create()
{
    return std::shared_ptr<ZKTencentAdvertiseController>(new ZKTencentAdvertiseController());
}

ZKTencentAdvertiseController::ZKTencentAdvertiseController()
    : ZKSplashNetworkAdvertiseController(tov::AdNetworkKind::Tencent)
{
}

std::shared_ptr<tov::ViewController> ZKTencentAdvertiseController::topMostController() const
{
    return ZKAdsEnvironment::current()->topMostController();
}

void ZKTencentAdvertiseController::initConfigureInfoWithCompletion(StartCompletion completion)
{
    // Already started: registration is skipped, and startClient is left to answer the completion.
    if (isConfigureSetDone)
        return startClient(m_network, {}, std::move(completion));
    const std::string appID = configuration().tencentGDTMobSDKAppId;
    if (!tov::AdNetworkClient::registerAppID(appID)) {
        // startClient is not reached on this path, so the flag and the completion are handled
        // here.
        isConfigureSetDone = false;
        if (completion)
            completion(false);
        return;
    }
    // FIXME: the client's audio session is not simulated, so the hub's
    // enableADLibraryAudioSessionSetting has nothing to set after the start.
    startClient(m_network, appID, std::move(completion));
}

std::string ZKTencentAdvertiseController::interstitialUnitID() const
{
    auto& values = configuration();
    return ZKAdsEnvironment::chooseIdentifier(values.tencentInterstitialAdID, values.tencentInterstitialAdIDs);
}

std::string ZKTencentAdvertiseController::splashUnitID() const
{
    return configuration().tencentAppOpenAdID;
}

void ZKTencentAdvertiseController::configureSplash(tov::SplashAd& splash)
{
    splash.setFetchDelay(kSplashFetchDelay);
}

bool ZKTencentAdvertiseController::showInterstitial(const std::shared_ptr<tov::ViewController>& viewController)
{
    // Validity is asked at show time, since the ready flag records only that the load once
    // succeeded.
    if (!needsShowAdView() || !interstitial || !interstitial->isValid())
        return false;
    // Display type 1 is the full-screen form; every other value the pop-up card.
    interstitial->setForm(configuration().tencentInterstitialAdDisplayType == 1 ? tov::FullScreenAdViewController::Form::FullScreen
                                                                                : tov::FullScreenAdViewController::Form::Card);
    return presentInterstitial(interstitialTarget(viewController));
}

void ZKTencentAdvertiseController::interstitialDidClose()
{
    ZKSplashNetworkAdvertiseController::interstitialDidClose();
    lastPresentInterstitialTime = ZKAdsEnvironment::now();
}

void ZKTencentAdvertiseController::splashWillClose()
{
    // Written as the splash starts to close, while the interstitial's time is written after its
    // dismissal has been posted.
    lastPresentOpenAdTime = ZKAdsEnvironment::now();
}

void ZKTencentAdvertiseController::splashAdDidFailToPresent(tov::SplashAd& splash, const tov::Error& error)
{
    // A failed show takes the same path as a failed load: the splash is dropped and the failure
    // counts towards the abnormal state.
    splashFailed(splash, error);
}

bool ZKTencentAdvertiseController::showAppOpenAd()
{
    if (!needsShowAdView() || !splashAd || !splashAd->isAdValid())
        return false;
    canAppOpenAdShow = false;
    splashAd->showIn(ZKAdsEnvironment::current()->topMostFullScreenViewController());
    return true;
}

bool ZKTencentAdvertiseController::tryToPresentAppOpenAd()
{
    if (!needsShowAdView())
        return false;
    if (splashAd && splashAd->isAdValid())
        return showAppOpenAd();
    // A held splash that is not valid is dropped by this request. The new one is kept for a later
    // call, as no completion is passed to show it.
    requestAppOpenAdComplete(nullptr);
    return false;
}
