/*
 * Runs the banner of one network from a screen's fetch to the view it is handed. A fetch stores
 * its completion in handler, then buildBanner checks connection, click limit and client start
 * before it creates and loads a banner. The answer comes back through the delegate methods, which
 * hand a container or null to whichever handler is then current. bannerView is the shared state:
 * its superview tells a delivered banner from one still loading, and its address tells the current
 * banner from a replaced one.
 */
#include "ads/ZKAdsStrategyNetworkBannerController.h"

#include "ads/ZKAdsEnvironment.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/ViewController.h"

namespace {

// Banners keep the networks' aspect ratio, width to height.
constexpr double kBannerAspectRatio = 6.4;
constexpr tov::Size kPhoneBannerLimit { 384, 60 };
constexpr tov::Size kTabletBannerLimit { 576, 90 };

}

ZKAdsStrategyNetworkBannerController::~ZKAdsStrategyNetworkBannerController()
{
    if (bannerView)
        bannerView->setDelegate({});
}

tov::Size ZKAdsStrategyNetworkBannerController::bannerSizeForWidth(double width)
{
    // The height decides the cap, and both limits have the same 6.4 ratio, so the shape holds. On
    // a phone a width of 320 gives 320 × 50, while 448 gives a height of 70, above 60, and so 384
    // × 60.
    const double height = width / kBannerAspectRatio;
    const tov::Size limit = ZKAdsEnvironment::isTablet() ? kTabletBannerLimit : kPhoneBannerLimit;
    if (height > limit.height)
        return limit;
    return { width, height };
}

void ZKAdsStrategyNetworkBannerController::fetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>& viewController,
    BannerCompletion complete)
{
    TOV_ASSERT_MAIN_THREAD("ZKAdsStrategyNetworkBannerController::fetchBannerViewInViewController");
    // Stored even when loadBannerView keeps the current banner, so that banner's later refreshes
    // reach the new completion.
    handler = std::move(complete);
    loadBannerView(viewController);
}

void ZKAdsStrategyNetworkBannerController::reFetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>& viewController,
    BannerCompletion complete)
{
    TOV_ASSERT_MAIN_THREAD("ZKAdsStrategyNetworkBannerController::reFetchBannerViewInViewController");
    handler = std::move(complete);
    reloadLoadBannerView(viewController);
}

// Takes only the banner out of its container; the container and handler stay as they are, and the
// completion is not called.
void ZKAdsStrategyNetworkBannerController::removeBannerAdViewTemporaryly()
{
    if (bannerView && bannerView->superview())
        bannerView->removeFromSuperview();
    dropBanner();
}

void ZKAdsStrategyNetworkBannerController::dropBanner()
{
    if (bannerView)
        bannerView->setDelegate({});
    bannerView.reset();
}

void ZKAdsStrategyNetworkBannerController::loadBannerView(const std::shared_ptr<tov::ViewController>& viewController)
{
    // The screen keeps the banner it shows; the completion is not called.
    if (bannerView && bannerView->superview())
        return;
    buildBanner(viewController);
}

void ZKAdsStrategyNetworkBannerController::reloadLoadBannerView(const std::shared_ptr<tov::ViewController>& viewController)
{
    if (bannerView && bannerView->superview()) {
        bannerView->removeFromSuperview();
        dropBanner();
    }
    buildBanner(viewController);
}

void ZKAdsStrategyNetworkBannerController::buildBanner(const std::shared_ptr<tov::ViewController>& viewController)
{
    auto controller = networkController();
    auto environment = ZKAdsEnvironment::current();
    // These checks come before dropBanner, so a refused request hands null but leaves a banner
    // that is still loading in place.
    if (!environment->isInternetConnected() || controller->isClickCountTooMany() || !controller->isConfigureSetDone) {
        deliver(nullptr);
        return;
    }
    auto host = viewController ? viewController : environment->topMostController();
    const double width = host ? host->view()->bounds().size.width : 0;
    // A banner still loading is replaced: it is dropped and its answer never arrives.
    dropBanner();
    const tov::Size size = bannerSizeForWidth(width);
    // The order matters: Pangle's strategy records the size here for deliveredSize, and bannerView
    // and its delegate must be set before loadAd, or an early answer would be ignored or find no
    // delegate.
    willLoadBannerOfSize(size);
    bannerView = tov::BannerAdView::create(bannerNetwork(), bannerIdentifier(), size, kBannerRefreshInterval);
    // The aliasing constructor shares the controller's ownership while pointing at its delegate
    // base, so the controller must already be held by a shared_ptr.
    bannerView->setDelegate(std::shared_ptr<tov::BannerAdDelegate>(shared_from_this(), this));
    bannerView->loadAd();
}

void ZKAdsStrategyNetworkBannerController::deliver(const std::shared_ptr<tov::View>& view)
{
    // A copy: the screen's completion may fetch again and replace the handler.
    if (auto complete = handler)
        complete(view);
}

bool ZKAdsStrategyNetworkBannerController::isClickCountTooMany() const
{
    return networkController()->isClickCountTooMany();
}

void ZKAdsStrategyNetworkBannerController::checkClickCountAndDealWithIt()
{
    if (isClickCountTooMany())
        removeBannerAdViewTemporaryly();
}

void ZKAdsStrategyNetworkBannerController::bannerViewDidLoad(tov::BannerAdView& banner)
{
    if (&banner != bannerView.get())
        return;
    ++networkController()->fullAndBannerAdsSuccessCount;
    const tov::Size size = deliveredSize(banner);
    auto container = tov::View::create(tov::Rect({ 0, 0 }, size));
    // This second reference keeps the banner alive until deliver returns, even if the completion
    // removes or replaces it.
    auto held = bannerView;
    held->setFrame(tov::Rect({ 0, 0 }, size));
    container->addSubview(held);
    container->autoresizingMask = tov::AutoresizingFlexibleLeftMargin | tov::AutoresizingFlexibleRightMargin;
    deliver(container);
}

void ZKAdsStrategyNetworkBannerController::bannerViewDidFailToLoad(tov::BannerAdView& banner, const tov::Error&)
{
    if (&banner == bannerView.get())
        deliver(nullptr);
}

void ZKAdsStrategyNetworkBannerController::bannerViewDidRecordClick(tov::BannerAdView& banner)
{
    if (&banner != bannerView.get())
        return;
    // Counted before the check, so the click that passes the limit takes the banner down at once.
    ++networkController()->bannerAdClickCount;
    checkClickCountAndDealWithIt();
}
