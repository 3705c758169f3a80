/*
 * Supplies what the shared splash-network base leaves open for Pangle: the slots, the splash
 * timeout, when the last-shown times are written and how ads reach the screen. Loads run in the
 * base, which calls back here for the unit and the splash settings. For app-open ads, a held
 * splash is shown, one made for another orientation is replaced, and with none held a load starts
 * for a later call. The client must be started first, because the base refuses loads while
 * isConfigureSetDone is false.
 */
#include "ads/ZKBytedanceAdvertiseController.h"

#include "ads/ZKAdsEnvironment.h"
#include "platform/services/AdNetworkClient.h"

std::shared_ptr<ZKBytedanceAdvertiseController> ZKBytedanceAdvertiseController::create()
{
    // The constructor is protected, so std::make_shared cannot reach it. A shared_ptr has to own
    // the object because loading relies on weak_from_this and shared_from_this.
    return std::shared_ptr<ZKBytedanceAdvertiseController>(new ZKBytedanceAdvertiseController());
}

ZKBytedanceAdvertiseController::ZKBytedanceAdvertiseController()
    : ZKSplashNetworkAdvertiseController(tov::AdNetworkKind::Pangle)
{
}

void ZKBytedanceAdvertiseController::initConfigureInfoWithCompletion(StartCompletion completion)
{
    startClient(m_network, configuration().bytedanceBUSDKAppId, std::move(completion));
}

std::string ZKBytedanceAdvertiseController::interstitialUnitID() const
{
    auto& values = configuration();
    if (isLandscape())
        return ZKAdsEnvironment::chooseIdentifier(values.bytedanceLandscapeInterstitialAdID, values.bytedanceLandscapeInterstitialAdIDs);
    return ZKAdsEnvironment::chooseIdentifier(values.bytedanceInterstitialAdID, values.bytedanceInterstitialAdIDs);
}

std::string ZKBytedanceAdvertiseController::splashUnitID() const
{
    auto& values = configuration();
    // The portrait slot decides whether there is a splash at all.
    if (values.bytedanceAppOpenAdID.empty())
        return {};
    // With a portrait slot set but the landscape one empty, landscape yields an empty string and
    // the base refuses the request.
    return isLandscape() ? values.bytedanceLandscapeAppOpenAdID : values.bytedanceAppOpenAdID;
}

void ZKBytedanceAdvertiseController::configureSplash(tov::SplashAd& splash)
{
    splash.setTolerateTimeout(kSplashTolerateTimeout);
}

void ZKBytedanceAdvertiseController::requestAppOpenAdComplete(LoadCompletion completion)
{
    ZKSplashNetworkAdvertiseController::requestAppOpenAdComplete(std::move(completion));
    // Recorded at request time: the splash is made for the orientation of now.
    if (splashAd)
        currOpenAdOrientation = ZKAdsEnvironment::current()->currentStatusBarOrientation();
}

bool ZKBytedanceAdvertiseController::showInterstitial(const std::shared_ptr<tov::ViewController>& viewController)
{
    return presentInterstitial(interstitialTarget(viewController));
}

void ZKBytedanceAdvertiseController::interstitialWillClose()
{
    lastPresentInterstitialTime = ZKAdsEnvironment::now();
}

void ZKBytedanceAdvertiseController::splashDidClose()
{
    ZKSplashNetworkAdvertiseController::splashDidClose();
    lastPresentOpenAdTime = ZKAdsEnvironment::now();
}

bool ZKBytedanceAdvertiseController::showAppOpenAd()
{
    if (!needsShowAdView() || !splashAd)
        return false;
    canAppOpenAdShow = false;
    // Shown whether or not its load has finished: it then waits for it.
    splashAd->showIn(ZKAdsEnvironment::current()->topMostFullScreenViewController());
    return true;
}

bool ZKBytedanceAdvertiseController::tryToPresentAppOpenAd()
{
    if (!needsShowAdView())
        return false;
    const int64_t now = ZKAdsEnvironment::current()->currentStatusBarOrientation();
    // Only two known, different orientations count as a turn: recorded 1 and now 3 loads a new
    // splash, while recorded 0 and now 3 goes on to the held one.
    if (currOpenAdOrientation != 0 && now != 0 && currOpenAdOrientation != now)
        return tryToLoadAndPresentAppOpenAd();
    if (splashAd)
        return showAppOpenAd();
    requestAppOpenAdComplete(nullptr);
    return false;
}

bool ZKBytedanceAdvertiseController::tryToLoadAndPresentAppOpenAd()
{
    // Weak, because the base stores this completion in the controller's own
    // appOpenAdFetchComplete; a strong pointer would make the controller own itself while the load
    // is pending.
    std::weak_ptr<ZKAdvertiseController> weak = weak_from_this();
    requestAppOpenAdComplete([weak](bool success, const std::optional<tov::Error>&) {
        if (auto strong = weak.lock(); strong && success)
            strong->showAppOpenAd();
    });
    return true;
}
