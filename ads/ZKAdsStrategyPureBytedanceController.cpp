/*
 * Adds a bounded wait for the client's start to the shared network banner flow, and supplies
 * Pangle's controller, identifier and fallback size. A fetch stores its completion first, then
 * either loads at once or goes through loadWhenStarted, whose delayed steps end in the same
 * loadBannerView.
 */
#include "ads/ZKAdsStrategyPureBytedanceController.h"

#include "ads/ZKAdsEnvironment.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/ViewController.h"

std::shared_ptr<ZKAdsStrategyPureBytedanceController> ZKAdsStrategyPureBytedanceController::create()
{
    return std::shared_ptr<ZKAdsStrategyPureBytedanceController>(new ZKAdsStrategyPureBytedanceController());
}

std::shared_ptr<ZKAdvertiseController> ZKAdsStrategyPureBytedanceController::networkController() const
{
    return ZKAdvertiseController::shareBytedanceInstance();
}

std::string ZKAdsStrategyPureBytedanceController::bannerIdentifier() const
{
    auto& configuration = ZKAdsEnvironment::current()->adsConfiguration();
    return ZKAdsEnvironment::chooseIdentifier(configuration.bytedanceBannerAdID, configuration.bytedanceBannerAdIDs);
}

void ZKAdsStrategyPureBytedanceController::fetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>& viewController,
    BannerCompletion complete)
{
    handler = std::move(complete);
    if (networkController()->isConfigureSetDone)
        return loadBannerView(viewController);
    loadWhenStarted(viewController, false);
}

void ZKAdsStrategyPureBytedanceController::loadWhenStarted(std::weak_ptr<tov::ViewController> viewController, bool lastWait)
{
    // Weak references let the strategy and the screen go away during the wait. With the strategy
    // gone nothing happens; with only the screen gone, buildBanner receives null and uses the
    // top-most controller instead.
    std::weak_ptr<ZKAdsStrategyController> weakThis = weak_from_this();
    const double wait = lastWait ? kSecondStartWait : kFirstStartWait;
    tov::DispatchQueue::main()->after(wait, [weakThis, viewController, lastWait] {
        auto strongThis = std::static_pointer_cast<ZKAdsStrategyPureBytedanceController>(weakThis.lock());
        if (!strongThis)
            return;
        // A client that starts after 1.5 s misses the check at 1.0 s and is served by the one at
        // 3.0 s, which loads whatever the state.
        if (lastWait || strongThis->networkController()->isConfigureSetDone)
            strongThis->loadBannerView(viewController.lock());
        else
            strongThis->loadWhenStarted(viewController, true);
    });
}

tov::Size ZKAdsStrategyPureBytedanceController::deliveredSize(const tov::BannerAdView& banner) const
{
    const tov::Size size = banner.frame().size;
    // Each side falls back alone: a reported 320 × 0 after a request for 320 × 50 gives 320 × 50.
    return { size.width > 0 ? size.width : bannerViewW, size.height > 0 ? size.height : bannerViewH };
}
