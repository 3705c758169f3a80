/*
 * Holds what the network controllers have in common: the shared instance of each network, the
 * banner hand-over, the time gaps between full-screen ads, and the click and failure counts. A
 * banner fetch stores the handler, lets loadBannerView update the banner state, then hands over
 * the loaded banner or else the house banner. The base versions of the load methods load nothing
 * and report false, leaving real loading to the network subclasses. startClient sets
 * isConfigureSetDone, which the strategies consult before they build a banner.
 */
#include "ads/ZKAdvertiseController.h"

#include "ads/ZKAdmobAdvertiseController.h"
#include "ads/ZKAdsEnvironment.h"
#include "ads/ZKAdsNotificationNames.h"
#include "ads/ZKBytedanceAdvertiseController.h"
#include "ads/ZKTencentAdvertiseController.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/AdNetworkClient.h"
#include "platform/services/DeviceScopedInstance.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace {

// The failure count at which a network tells the hub it keeps failing; being exact,
// it is posted once per process.
constexpr int64_t kFailureCountToReport = 2;

// One controller per network and device (a test's device gets fresh ones), unless a
// test installed its own.
struct SharedController {
    tov::DeviceScopedInstance<ZKAdvertiseController> instance;
    std::shared_ptr<ZKAdvertiseController> installed;

    // An installed controller wins and make is then not used. Installing null brings the device's
    // own instance back.
    std::shared_ptr<ZKAdvertiseController> get(const std::function<std::shared_ptr<ZKAdvertiseController>()>& make)
    {
        return installed ? installed : instance.get(make);
    }
};

// A function-local static is built on first use, so it does not depend on the initialization order
// of other globals.
SharedController& admobController()
{
    static SharedController controller;
    return controller;
}

SharedController& tencentController()
{
    static SharedController controller;
    return controller;
}

SharedController& bytedanceController()
{
    static SharedController controller;
    return controller;
}

}

std::shared_ptr<ZKAdvertiseController> ZKAdvertiseController::shareAdmobInstance()
{
    TOV_ASSERT_MAIN_THREAD("ZKAdvertiseController::shareAdmobInstance");
    return admobController().get([] { return ZKAdmobAdvertiseController::create(); });
}

std::shared_ptr<ZKAdvertiseController> ZKAdvertiseController::shareTencentInstance()
{
    TOV_ASSERT_MAIN_THREAD("ZKAdvertiseController::shareTencentInstance");
    return tencentController().get([] { return ZKTencentAdvertiseController::create(); });
}

std::shared_ptr<ZKAdvertiseController> ZKAdvertiseController::shareBytedanceInstance()
{
    TOV_ASSERT_MAIN_THREAD("ZKAdvertiseController::shareBytedanceInstance");
    return bytedanceController().get([] { return ZKBytedanceAdvertiseController::create(); });
}

void ZKAdvertiseController::setShareAdmobInstance(std::shared_ptr<ZKAdvertiseController> controller)
{
    admobController().installed = std::move(controller);
}

void ZKAdvertiseController::setShareTencentInstance(std::shared_ptr<ZKAdvertiseController> controller)
{
    tencentController().installed = std::move(controller);
}

void ZKAdvertiseController::setShareBytedanceInstance(std::shared_ptr<ZKAdvertiseController> controller)
{
    bytedanceController().installed = std::move(controller);
}

// Clears both the installed and the device instances, so the next share call makes a new
// controller. Code that still holds an old shared_ptr keeps using the old controller and its
// counts.
void ZKAdvertiseController::resetSharedInstances()
{
    for (auto* controller : { &admobController(), &tencentController(), &bytedanceController() }) {
        controller->installed.reset();
        controller->instance.reset();
    }
}

ZKAdvertiseController::~ZKAdvertiseController() = default;

// One success of either kind is enough to clear the suspicion: two failures with no success give
// true, but five failures and a single loaded banner give false.
bool ZKAdvertiseController::isCurrentAdvertisingAbnormal() const
{
    return fullAdsContinuousFailedCount >= kFailureCountToReport && fullAndBannerAdsSuccessCount == 0;
}

void ZKAdvertiseController::initConfigureInfo()
{
    if (!isConfigureSetDone)
        initConfigureInfoWithCompletion(nullptr);
}

// The base starts no client; it only reports the current flag, and does so before returning.
void ZKAdvertiseController::initConfigureInfoWithCompletion(StartCompletion completion)
{
    if (completion)
        completion(isConfigureSetDone);
}

// Clears the loaded flag together with the view, so a later fetch cannot hand out the removed
// banner. Dropping the image lets loadCustomBannerImageIfNeeded read the configured name again.
// The handler stays.
void ZKAdvertiseController::removeBannerAdViewTemporaryly()
{
    if (showBannerView)
        showBannerView->removeFromSuperview();
    showBannerView.reset();
    isBannerViewLoaded = false;
    customBannerImage.reset();
}

void ZKAdvertiseController::fetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>& viewController, BannerHandler complete)
{
    TOV_ASSERT_MAIN_THREAD("ZKAdvertiseController::fetchBannerViewInViewController");
    handler = std::move(complete);
    // Runs before the state is read below, so a banner or house view it sets up at once is
    // delivered by this same call.
    loadBannerView(viewController);
    // A copy: the screen's completion may fetch again and replace the handler.
    auto deliver = handler;
    if (!deliver)
        return;
    // A loaded network banner goes before the house banner. With neither, the completion is not
    // called here and stays in handler.
    if (isBannerViewLoaded && showBannerView)
        deliver(showBannerView);
    else if (customBannerSuperView)
        deliver(customBannerSuperView);
}

void ZKAdvertiseController::reFetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>& viewController, BannerHandler complete)
{
    TOV_ASSERT_MAIN_THREAD("ZKAdvertiseController::reFetchBannerViewInViewController");
    handler = std::move(complete);
    if (showBannerView)
        showBannerView->removeFromSuperview();
    // The old banner is forgotten before the reload, so that loading starts with no banner marked
    // as loaded. Only the house banner is handed over directly below; showBannerView is not looked
    // at again.
    showBannerView.reset();
    isBannerViewLoaded = false;
    reloadLoadBannerView(viewController);
    auto deliver = handler;
    if (deliver && customBannerSuperView)
        deliver(customBannerSuperView);
}

bool ZKAdvertiseController::isTimeIntervalValidateForBrimvaleInterstitialPresent() const
{
    auto& configuration = ZKAdsEnvironment::current()->adsConfiguration();
    const double now = ZKAdsEnvironment::now();
    // The configured gap can lengthen the wait but not shorten it below the minimum.
    const double openGap = static_cast<double>(std::max(configuration.timeIntervalForOpenAd, kMinimumOpenAdInterval));
    const double interstitialGap
        = static_cast<double>(std::max(configuration.timeIntervalBetweenBrimvaleInterstitials, kMinimumInterstitialInterval));
    // An ad not yet shown does not block, and a gap exactly equal to the limit still does. The
    // absolute value covers a clock that moved back: with a gap of 60, a last time of 1000 and a
    // present time of 100, the distance of 900 passes, where -900 would block until the clock went
    // beyond 1060.
    const bool afterOpenAd = !lastPresentOpenAdTime || std::fabs(now - *lastPresentOpenAdTime) > openGap;
    const bool afterInterstitial = !lastPresentInterstitialTime || std::fabs(now - *lastPresentInterstitialTime) > interstitialGap;
    return afterOpenAd && afterInterstitial;
}

// Measures both distances against the open ad gap; the interstitial gap plays no part. If the gaps
// come to 60 and 120, an interstitial shown 90 ago allows an open ad but not yet another
// interstitial.
bool ZKAdvertiseController::isTimeIntervalSuitableForOpenAdPresent() const
{
    auto& configuration = ZKAdsEnvironment::current()->adsConfiguration();
    const double now = ZKAdsEnvironment::now();
    const double openGap = static_cast<double>(std::max(configuration.timeIntervalForOpenAd, kMinimumOpenAdInterval));
    const bool afterOpenAd = !lastPresentOpenAdTime || std::fabs(now - *lastPresentOpenAdTime) > openGap;
    const bool afterInterstitial = !lastPresentInterstitialTime || std::fabs(now - *lastPresentInterstitialTime) > openGap;
    return afterOpenAd && afterInterstitial;
}

void ZKAdvertiseController::loadInterstitialComplete(LoadCompletion completion)
{
    // When ads are not to be shown the completion is not called at all, so callers must not wait
    // for it.
    if (!needsShowAdView())
        return;
    complete(completion, false);
}

// The three kinds share one limit. A sum equal to kMaximumClickCount is still accepted; the next
// click of any of these kinds makes this true.
bool ZKAdvertiseController::isClickCountTooMany() const
{
    return bannerAdClickCount + interstitialClickCount + appOpenAdClickCount > kMaximumClickCount;
}

bool ZKAdvertiseController::needsShowAdView() const
{
    return ZKAdsEnvironment::current()->adsConfiguration().shouldShowBrimvaleAdvertise();
}

// Wraps the banner in a container of the same size, which the flexible side margins keep centred
// when the parent's width changes. The banner must be non-null and already have its final frame.
// showBannerView then holds the container, but isBannerViewLoaded is not set here, and a fetch
// needs both to deliver it.
std::shared_ptr<tov::View> ZKAdvertiseController::showInBannerView(const std::shared_ptr<tov::View>& bannerView)
{
    const tov::Size size = bannerView->frame().size;
    auto container = tov::View::create(tov::Rect({ 0, 0 }, size));
    bannerView->setFrame(tov::Rect({ 0, 0 }, size));
    container->addSubview(bannerView);
    container->autoresizingMask = tov::AutoresizingFlexibleLeftMargin | tov::AutoresizingFlexibleRightMargin;
    showBannerView = container;
    return container;
}

void ZKAdvertiseController::onHouseBannerTouched()
{
    auto& action = ZKAdsEnvironment::current()->adsConfiguration().customBannerAdTouchAction;
    if (action)
        action();
}

std::shared_ptr<tov::ImageView> ZKAdvertiseController::houseBannerImageViewForSize(tov::Size size)
{
    // Built once and reused, so the size counts only on the first call: after 320 × 50, asking for
    // 576 × 90 returns the same view with its frame unchanged. The image is not set here.
    if (houseBannerImageView)
        return houseBannerImageView;
    auto imageView = tov::ImageView::create(tov::Rect({ 0, 0 }, size));
    imageView->setBackgroundColor(tov::Color::fromWhite(1));
    imageView->autoresizingMask = tov::AutoresizingFlexibleLeftMargin | tov::AutoresizingFlexibleRightMargin;
    imageView->userInteractionEnabled = true;
    imageView->setContentMode(tov::ContentMode::ScaleToFill);
    // The controller owns this view, so a strong capture in the tap handler could form a cycle
    // that keeps both alive.
    std::weak_ptr<ZKAdvertiseController> weakThis = weak_from_this();
    imageView->addGestureRecognizer(tov::TapGestureRecognizer::create([weakThis](tov::GestureRecognizer&) {
        if (auto strongThis = weakThis.lock())
            strongThis->onHouseBannerTouched();
    }));
    houseBannerImageView = imageView;
    return imageView;
}

// Reports a failed load for a network whose subclass does not override it, as
// requestAppOpenAdComplete does.
void ZKAdvertiseController::requestAppOpenAdIfNeededComplete(LoadCompletion completion)
{
    complete(completion, false);
}

void ZKAdvertiseController::requestAppOpenAdComplete(LoadCompletion completion)
{
    complete(completion, false);
}

// Returns true only for the failure that brings the count to the threshold: the first gives false,
// the second true, the third false again.
bool ZKAdvertiseController::recordFullScreenFailure()
{
    ++fullAdsContinuousFailedCount;
    return fullAdsContinuousFailedCount == kFailureCountToReport;
}

void ZKAdvertiseController::postAdvertisingModuleError()
{
    post(ZKAdsNotificationNames::kAdvertisingModuleErrorDetected);
}

void ZKAdvertiseController::post(const char* notificationName)
{
    tov::NotificationCenter::defaultCenter()->postNotificationName(notificationName);
}

void ZKAdvertiseController::startClient(tov::AdNetworkKind network, const std::string& appID, StartCompletion completion)
{
    // Already started: the completion runs before this call returns, unlike the path below, which
    // waits for the client's answer.
    if (isConfigureSetDone) {
        if (completion)
            completion(true);
        return;
    }
    std::weak_ptr<ZKAdvertiseController> weak = weak_from_this();
    tov::AdNetworkClient::shared(network)->start(appID, [weak, completion](bool started) {
        // The flag is set before the completion runs, so the completion sees the new state. It is
        // called even if the controller has gone meanwhile. A failed start leaves the flag false,
        // so initConfigureInfo will try again.
        if (auto strong = weak.lock())
            strong->isConfigureSetDone = started;
        if (completion)
            completion(started);
    });
}

ZKAdsConfiguration& ZKAdvertiseController::configuration()
{
    return ZKAdsEnvironment::current()->adsConfiguration();
}

void ZKAdvertiseController::loadCustomBannerImageIfNeeded()
{
    const auto& name = ZKAdsEnvironment::current()->adsConfiguration().customBannerAdImageName;
    // A loaded image is kept even if the configured name changes, until
    // removeBannerAdViewTemporaryly resets it. An empty name loads nothing, and a lookup that gave
    // null is repeated on the next call.
    if (!customBannerImage && !name.empty())
        customBannerImage = tov::ImageResources::named(name);
}
