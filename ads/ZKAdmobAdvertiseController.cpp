/*
 * Loads, shows and retires three kinds of AdMob ads along similar paths: guards on network, click
 * count and finished setup, then an asynchronous load whose answer is first checked for still
 * being current. Banners answer through delegate methods and end in handler, which receives either
 * the network banner's container or the house view; full-screen ads answer through a completion.
 * The delegate methods compare the ad's address with the held pointer, so replacing that pointer
 * is enough to have its predecessor ignored.
 */
#include "ads/ZKAdmobAdvertiseController.h"

#include "ads/ZKAdsEnvironment.h"
#include "ads/ZKAdsNotificationNames.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"
#include "platform/services/AdNetworkClient.h"
#include "platform/services/FullScreenAd.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

namespace {

constexpr tov::Size kStandardBannerSize { 320, 50 };
constexpr tov::Size kTabletBannerSize { 728, 90 };
constexpr double kSecondsPerHour = 3600;

std::shared_ptr<tov::AdNetworkClient> client()
{
    return tov::AdNetworkClient::shared(tov::AdNetworkKind::AdMob);
}

}

std::shared_ptr<ZKAdmobAdvertiseController> ZKAdmobAdvertiseController::create()
{
    return std::shared_ptr<ZKAdmobAdvertiseController>(new ZKAdmobAdvertiseController());
}

ZKAdmobAdvertiseController::ZKAdmobAdvertiseController()
{
    const bool tablet = ZKAdsEnvironment::isTablet();
    portraitBannerAdSize = tablet ? kTabletBannerSize : kStandardBannerSize;
    landscapeBannerAdSize = portraitBannerAdSize;
}

std::weak_ptr<ZKAdmobAdvertiseController> ZKAdmobAdvertiseController::weakSelf()
{
    // shared_from_this yields the base type, hence the cast down. It needs an owning shared_ptr to
    // exist already, so this cannot be called from the constructor.
    return std::static_pointer_cast<ZKAdmobAdvertiseController>(shared_from_this());
}

void ZKAdmobAdvertiseController::initConfigureInfoWithCompletion(StartCompletion completion)
{
    startClient(tov::AdNetworkKind::AdMob, {}, std::move(completion));
}

tov::Size ZKAdmobAdvertiseController::fixedBannerAdSize() const
{
    return ZKAdsEnvironment::isScreenWiderThanTall() ? landscapeBannerAdSize : portraitBannerAdSize;
}

tov::Size ZKAdmobAdvertiseController::bannerAdSize() const
{
    // The fixed size is the answer whenever an adaptive one cannot be worked out: adaptive banners
    // switched off, no top screen, or no usable width.
    tov::Size size = fixedBannerAdSize();
    if (!configuration().shouldUseAnchoredAdaptiveBannerAd)
        return size;
    auto top = ZKAdsEnvironment::current()->topMostController();
    if (!top)
        return size;
    auto view = top->view();
    const tov::EdgeInsets insets = view->safeAreaInsets();
    // Side insets are taken off so that the banner fits between them: a view 844 wide with 47 on
    // each side leaves 844 - 47 - 47 = 750.
    const double usable = view->bounds().width() - insets.left - insets.right;
    if (usable > 0)
        size = tov::AdNetworkClient::anchoredAdaptiveBannerSize(usable);
    return size;
}

void ZKAdmobAdvertiseController::dropBannerView()
{
    // Cleared before the release, because the view may outlive this pointer in the view tree and
    // would otherwise go on calling back.
    if (bannerView)
        bannerView->setDelegate({});
    bannerView.reset();
}

void ZKAdmobAdvertiseController::loadBannerView(const std::shared_ptr<tov::ViewController>&)
{
    TOV_ASSERT_MAIN_THREAD("ZKAdmobAdvertiseController::loadBannerView");
    // The hand-over gives the existing banner to the new screen.
    if (bannerView)
        return;
    buildBanner();
}

void ZKAdmobAdvertiseController::reloadLoadBannerView(const std::shared_ptr<tov::ViewController>&)
{
    TOV_ASSERT_MAIN_THREAD("ZKAdmobAdvertiseController::reloadLoadBannerView");
    // Dropping first lets buildBanner start with no banner held, and makes late answers from the
    // old one fail the identity checks.
    dropBannerView();
    buildBanner();
}

void ZKAdmobAdvertiseController::buildBanner()
{
    if (ZKAdsEnvironment::current()->isInternetConnected()) {
        if (isClickCountTooMany() || !isConfigureSetDone)
            return generateBannerAdAndCallback();
        auto& values = configuration();
        const std::string unit = ZKAdsEnvironment::chooseIdentifier(values.admobBannerAdID, values.admobBannerAdIDs);
        bannerView = tov::BannerAdView::create(tov::AdNetworkKind::AdMob, unit, bannerAdSize(), kBannerRefreshInterval);
        bannerView->setDelegate(std::shared_ptr<tov::BannerAdDelegate>(shared_from_this(), this));
        bannerView->loadAd();
        return;
    }
    // Offline: a loaded banner stays.
    if (!isBannerViewLoaded)
        generateBannerAdAndCallback();
}

void ZKAdmobAdvertiseController::removeBannerAdViewTemporaryly()
{
    if (bannerView)
        bannerView->removeFromSuperview();
    dropBannerView();
    ZKAdvertiseController::removeBannerAdViewTemporaryly();
}

void ZKAdmobAdvertiseController::generateBannerAdAndCallback()
{
    loadCustomBannerImageIfNeeded();
    auto house = houseBannerView();
    // handler is copied so that the callable survives if the call itself replaces handler.
    if (auto deliver = handler)
        deliver(house);
}

std::shared_ptr<tov::View> ZKAdmobAdvertiseController::houseBannerView()
{
    if (!customBannerImage)
        return nullptr;
    const tov::Size size = fixedBannerAdSize();
    auto container = tov::View::create(tov::Rect({ 0, 0 }, size));
    auto imageView = houseBannerImageViewForSize(size);
    imageView->setImage(customBannerImage);
    // The frame is read after the image is set, and its width centres the view: 320 wide in a
    // 728-wide container starts at (728 - 320) / 2 = 204, aligned to the top.
    const tov::Size imageSize = imageView->frame().size;
    imageView->setFrame(tov::Rect({ (size.width - imageSize.width) / 2, 0 }, imageSize));
    container->addSubview(imageView);
    customBannerSuperView = container;
    return container;
}

void ZKAdmobAdvertiseController::bannerViewDidLoad(tov::BannerAdView& banner)
{
    // A banner dropped or replaced after its load began can still answer; its address no longer
    // matches.
    if (&banner != bannerView.get())
        return;
    recordLoadSuccess();
    auto container = showInBannerView(bannerView);
    // Set before handler runs, so code called from there already sees a loaded banner. While it is
    // set, bannerViewDidFailToLoad ignores failures, which keeps the shown banner when a refresh
    // fails.
    isBannerViewLoaded = true;
    if (auto deliver = handler)
        deliver(container);
}

void ZKAdmobAdvertiseController::bannerViewDidFailToLoad(tov::BannerAdView& banner, const tov::Error&)
{
    if (&banner != bannerView.get() || isBannerViewLoaded)
        return;
    generateBannerAdAndCallback();
    // Nothing was ever shown: the next fetch starts over.
    if (!showBannerView)
        dropBannerView();
}

void ZKAdmobAdvertiseController::bannerViewDidRecordClick(tov::BannerAdView& banner)
{
    if (&banner != bannerView.get())
        return;
    ++bannerAdClickCount;
    checkClickCountAndDealWithIt();
}

void ZKAdmobAdvertiseController::checkClickCountAndDealWithIt()
{
    if (isClickCountTooMany())
        removeBannerAdViewTemporaryly();
}

void ZKAdmobAdvertiseController::loadInterstitialComplete(LoadCompletion completion)
{
    TOV_ASSERT_MAIN_THREAD("ZKAdmobAdvertiseController::loadInterstitialComplete");
    if (!needsShowAdView())
        return;
    // A load may start when no ad is held or the held one is ready to show. After a show or during
    // a replacing load, an ad is held with the flag down, and a further load is refused.
    const bool free = !interstitial || canInterstialShow;
    if (!ZKAdsEnvironment::current()->isInternetConnected() || isClickCountTooMany() || !isConfigureSetDone || !free)
        return complete(completion, false);
    auto& values = configuration();
    const std::string unit = ZKAdsEnvironment::chooseIdentifier(values.admobInterstitialAdID, values.admobInterstitialAdIDs);
    canInterstialShow = false;
    // If two loads in a row get numbers 5 and 6, the answer to 5 finds m_interstitialRequest at 6
    // and returns before touching any state.
    const uint64_t request = ++m_interstitialRequest;
    auto weak = weakSelf();
    client()->loadFullScreenAd(tov::AdFormat::Interstitial, unit, [weak, request, completion](tov::ErrorOr<std::shared_ptr<tov::FullScreenAd>> ad) {
        auto strong = weak.lock();
        if (!strong || request != strong->m_interstitialRequest)
            return;
        if (ad.isError()) {
            tov::logLine("Failed to load interstitial ad with error: " + ad.error().localizedDescription());
            // A kept ad whose flag is down would refuse every later load.
            strong->interstitial.reset();
            strong->canInterstialShow = false;
            return complete(completion, false, ad.error());
        }
        strong->interstitial = ad.releaseValue();
        strong->interstitial->setDelegate(std::shared_ptr<tov::FullScreenAdDelegate>(strong, strong.get()));
        strong->canInterstialShow = true;
        strong->recordLoadSuccess();
        complete(completion, true);
    });
}

bool ZKAdmobAdvertiseController::showInterstitial(const std::shared_ptr<tov::ViewController>& viewController)
{
    TOV_ASSERT_MAIN_THREAD("ZKAdmobAdvertiseController::showInterstitial");
    if (!needsShowAdView())
        return false;
    auto target = viewController ? viewController : ZKAdsEnvironment::current()->topMostController();
    if (!target || target->isAlertController())
        return false;
    if (!interstitial || !interstitial->isValid() || target->presentedViewController() || !canInterstialShow)
        return false;
    // Lowered before presenting, so a second call while the ad is up is refused; adDidDismiss then
    // releases the ad, and loading is possible again.
    canInterstialShow = false;
    interstitial->present(target);
    return true;
}

void ZKAdmobAdvertiseController::requestAppOpenAdComplete(LoadCompletion completion)
{
    TOV_ASSERT_MAIN_THREAD("ZKAdmobAdvertiseController::requestAppOpenAdComplete");
    auto environment = ZKAdsEnvironment::current();
    auto& values = environment->adsConfiguration();
    // These refusals come before the reset below, so being offline does not throw away an app-open
    // ad that is already held.
    if (!environment->isInternetConnected() || !values.shouldShowAppOpenAd)
        return complete(completion, false);
    appOpenAd.reset();
    canAppOpenAdShow = false;
    // Whatever was in flight is replaced by this request (or by nothing).
    const uint64_t request = ++m_appOpenRequest;
    if (isClickCountTooMany() || values.admobAppOpenAdID.empty() || !isConfigureSetDone)
        return complete(completion, false);
    auto weak = weakSelf();
    client()->loadFullScreenAd(tov::AdFormat::AppOpen, values.admobAppOpenAdID, [weak, request, completion](tov::ErrorOr<std::shared_ptr<tov::FullScreenAd>> ad) {
        auto strong = weak.lock();
        if (!strong || request != strong->m_appOpenRequest)
            return;
        if (ad.isError())
            return complete(completion, false, ad.error());
        strong->appOpenAd = ad.releaseValue();
        strong->appOpenAd->setDelegate(std::shared_ptr<tov::FullScreenAdDelegate>(strong, strong.get()));
        strong->canAppOpenAdShow = true;
        // Age and orientation are recorded at load time: showAppOpenAd judges the first,
        // tryToPresentAppOpenAd the second.
        strong->appOpenAdLoadTime = ZKAdsEnvironment::now();
        strong->currOpenAdOrientation = ZKAdsEnvironment::current()->currentStatusBarOrientation();
        strong->recordLoadSuccess();
        complete(completion, true);
    });
}

void ZKAdmobAdvertiseController::requestAppOpenAdIfNeededComplete(LoadCompletion completion)
{
    if (!needsShowAdView() || !configuration().shouldShowAppOpenAd)
        return complete(completion, false);
    // Renewal and display use different limits: an ad 5 hours old is reported as available here
    // because 5 < 12, while showAppOpenAd refuses it because 5 is not below 4.
    if (!appOpenAd || !wasLoadTimeLessThanNHoursAgo(kAppOpenRenewHours))
        return requestAppOpenAdComplete(std::move(completion));
    complete(completion, true);
}

bool ZKAdmobAdvertiseController::wasLoadTimeLessThanNHoursAgo(int hours) const
{
    if (!appOpenAdLoadTime)
        return false;
    // The comparison is strict: 14400 seconds / 3600 = 4, which is not less than 4, so an ad
    // exactly four hours old is too old to show.
    return (ZKAdsEnvironment::now() - *appOpenAdLoadTime) / kSecondsPerHour < hours;
}

bool ZKAdmobAdvertiseController::showAppOpenAd()
{
    // The ad is tested as well as the time, because a new request clears appOpenAd but leaves the
    // old load time in place.
    if (!needsShowAdView() || !appOpenAd || !wasLoadTimeLessThanNHoursAgo(kAppOpenShowHours))
        return false;
    auto target = ZKAdsEnvironment::current()->topMostFullScreenViewController();
    if (!target || !appOpenAd->isValid() || target->presentedViewController())
        return false;
    canAppOpenAdShow = false;
    appOpenAd->present(target);
    return true;
}

bool ZKAdmobAdvertiseController::tryToPresentAppOpenAd()
{
    TOV_ASSERT_MAIN_THREAD("ZKAdmobAdvertiseController::tryToPresentAppOpenAd");
    const int64_t now = ZKAdsEnvironment::current()->currentStatusBarOrientation();
    // An ad loaded for another orientation is replaced instead of shown: loaded at 1 and now at 3
    // starts a reload, whereas an unknown 0 on either side skips the check.
    if (currOpenAdOrientation != 0 && now != 0 && currOpenAdOrientation != now)
        return tryToLoadAndPresentAppOpenAd();
    if (showAppOpenAd())
        return true;
    // Nothing could be shown, so a fresh ad is requested for a later attempt; this request does
    // not present it on arrival.
    requestAppOpenAdComplete(nullptr);
    return false;
}

bool ZKAdmobAdvertiseController::tryToLoadAndPresentAppOpenAd()
{
    if (!needsShowAdView())
        return false;
    auto weak = weakSelf();
    requestAppOpenAdComplete([weak](bool success, const std::optional<tov::Error>&) {
        if (auto strong = weak.lock(); strong && success)
            strong->showAppOpenAd();
    });
    // True means that the request was made, not that an ad appeared; showAppOpenAd repeats its own
    // checks once the load succeeds.
    return true;
}

void ZKAdmobAdvertiseController::adDidRecordClick(tov::FullScreenAd& ad)
{
    if (&ad == interstitial.get())
        ++interstitialClickCount;
    else if (&ad == appOpenAd.get())
        ++appOpenAdClickCount;
}

void ZKAdmobAdvertiseController::adDidFailToPresent(tov::FullScreenAd& ad, const tov::Error&)
{
    if (&ad == appOpenAd.get())
        requestAppOpenAdComplete(nullptr);
}

void ZKAdmobAdvertiseController::adWillDismiss(tov::FullScreenAd& ad)
{
    if (&ad == interstitial.get()) {
        post(ZKAdsNotificationNames::kGoogleInterstitialWillDismiss);
        // The time marks the closing of the ad, not its opening.
        lastPresentInterstitialTime = ZKAdsEnvironment::now();
    } else if (&ad == appOpenAd.get()) {
        lastPresentOpenAdTime = ZKAdsEnvironment::now();
    }
}

void ZKAdmobAdvertiseController::adDidDismiss(tov::FullScreenAd& ad)
{
    if (&ad == interstitial.get()) {
        // Released before the notification, so an observer that asks for a new interstitial is not
        // refused by the held-ad check in loadInterstitialComplete. The parameter must not be used
        // after this, since the ad may be destroyed here.
        interstitial.reset();
        canInterstialShow = false;
        post(ZKAdsNotificationNames::kInterstitialDidDismiss);
    } else if (&ad == appOpenAd.get()) {
        canAppOpenAdShow = false;
        post(ZKAdsNotificationNames::kAppOpenAdsDidDismiss);
    }
}
