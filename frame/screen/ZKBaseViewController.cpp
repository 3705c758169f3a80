/*
 * Ties banner and full-screen ads to the life of a screen. Appearing raises a stored count, loads
 * the banner at once or after a delay, and asks for a full-screen ad when the count has reached
 * the hub's limit. A fetched banner passes from the strategy through placeBanner() into one
 * container near the bottom edge, and its height is reported so the screen can make room. The
 * count lives in the user defaults and is shared between screens; the strategy controller, the
 * container and the hidden flag belong to the single screen. A size change fetches the banner
 * again if the hub's settings allow it.
 */
#include "frame/screen/ZKBaseViewController.h"

#include "ads/ZKAdsStrategyContext.h"
#include "ads/ZKAdsStrategyController.h"
#include "frame/base/ZKUserDefaultsConvenience.h"
#include "frame/hub/ZKSettingsConfig.h"
#include "frame/ui/ZKWindowRoot.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Toast.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewControllerHierarchy.h"

// A screen has to be owned by a shared pointer, because delayed work and banner callbacks take
// weak pointers from self().
std::shared_ptr<ZKBaseViewController> ZKBaseViewController::create()
{
    TOV_ASSERT_MAIN_THREAD("ZKBaseViewController::create");
    return std::shared_ptr<ZKBaseViewController>(new ZKBaseViewController());
}

ZKBaseViewController::~ZKBaseViewController()
{
    // Observers are registered by address, so one left behind would point at a destroyed screen.
    tov::NotificationCenter::defaultCenter()->removeObserver(this);
}

void ZKBaseViewController::viewWillAppear(bool animated)
{
    TOV_ASSERT_MAIN_THREAD("ZKBaseViewController::viewWillAppear");
    tov::ViewController::viewWillAppear(animated);
    // Counting here, before viewDidAppear() compares, makes this appearance count itself: a stored
    // 4 becomes 5 and meets a limit of 5 in the same appearance.
    if (needIncreaseCountForBrimvaleFullscreenAdWhenViewAppear())
        increaseViewAppearCountForShowFullscreenAd();
}

void ZKBaseViewController::viewDidAppear(bool animated)
{
    TOV_ASSERT_MAIN_THREAD("ZKBaseViewController::viewDidAppear");
    tov::ViewController::viewDidAppear(animated);
    const float delay = secondsOfDelayLoadingBannerAdView();
    if (delay > 0) {
        // The weak pointer lets the screen go away during the delay; the load is then dropped
        // instead of keeping the screen alive.
        std::weak_ptr<ZKBaseViewController> weak = self();
        tov::DispatchQueue::main()->after(delay, [weak] {
            if (auto screen = weak.lock())
                screen->fetchAndShowBannerAdIfNeeded();
        });
    } else {
        fetchAndShowBannerAdIfNeeded();
    }
    // The count is cleared only if the ad was really shown, so a failed try is repeated at the
    // next appearance. This request goes through the hub's strategy, while banners use the
    // screen's own controller.
    if (shouldShowFullScreenAd() && ZKSettingsConfig::shareInstance()->showInterstitialAdAfterTimeLengthInViewController(self()))
        clearViewAppearCountForShowFullscreenAd();
}

// Empty by default. tellBannerHeight() calls it with the current banner height, or 0 when there is
// none, so that a screen can move its content.
void ZKBaseViewController::setBannerAdViewHeight(double)
{
}

bool ZKBaseViewController::needLoadAndShowBrimvaleBannerView()
{
    const auto& hook = ZKSettingsConfig::shareInstance()->shouldShowBannerAdBlock;
    // No hook means that banners are allowed.
    return hook ? hook() : true;
}

tov::EdgeInsets ZKBaseViewController::adapteSafeAreaInset(const tov::View& view) const
{
    return view.safeAreaInsets();
}

float ZKBaseViewController::bannerAdViewBottomOffsetFromBrimvaleSuperView()
{
    return static_cast<float>(adapteSafeAreaInset(*view()).bottom);
}

// The controller is made on first use from the hub's strategy type at that moment and then kept. A
// later change of the type reaches this screen only through setAdsStrategyController(); passing
// null there makes the next call create a new one.
std::shared_ptr<ZKAdsStrategyController> ZKBaseViewController::adsStrategyController()
{
    if (!m_adsStrategyController)
        m_adsStrategyController = ZKAdsStrategyContext::adsStrategyControllerForType(ZKSettingsConfig::shareInstance()->strategyType);
    return m_adsStrategyController;
}

void ZKBaseViewController::setAdsStrategyController(std::shared_ptr<ZKAdsStrategyController> controller)
{
    m_adsStrategyController = std::move(controller);
}

bool ZKBaseViewController::needsShowAdView() const
{
    return ZKSettingsConfig::shareInstance()->shouldShowBrimvaleAdvertise();
}

void ZKBaseViewController::fetchAndDisplayBrimvaleBannerAdView()
{
    TOV_ASSERT_MAIN_THREAD("ZKBaseViewController::fetchAndDisplayBrimvaleBannerAdView");
    // A hidden banner is not fetched at all, so nothing is loaded that could not be seen.
    if (!needsShowAdView() || m_bannerViewNeedHiden)
        return;
    std::weak_ptr<ZKBaseViewController> weak = self();
    adsStrategyController()->fetchBannerViewInViewController(self(), [weak](std::shared_ptr<tov::View> banner) {
        if (auto screen = weak.lock())
            screen->placeBanner(banner);
    });
}

// Has the same guards as the first fetch but does not ask the banner hook;
// rebuildBannerAfterSizeChange() asks it before calling here.
void ZKBaseViewController::reFetchAndShowBannerView()
{
    TOV_ASSERT_MAIN_THREAD("ZKBaseViewController::reFetchAndShowBannerView");
    if (!needsShowAdView() || m_bannerViewNeedHiden)
        return;
    std::weak_ptr<ZKBaseViewController> weak = self();
    adsStrategyController()->reFetchBannerViewInViewController(self(), [weak](std::shared_ptr<tov::View> banner) {
        if (auto screen = weak.lock())
            screen->placeBanner(banner);
    });
}

void ZKBaseViewController::fetchAndShowBannerAdIfNeeded()
{
    TOV_ASSERT_MAIN_THREAD("ZKBaseViewController::fetchAndShowBannerAdIfNeeded");
    if (needLoadAndShowBrimvaleBannerView())
        fetchAndDisplayBrimvaleBannerAdView();
}

// Completions arrive on the main thread one at a time, so swapping the container's
// contents needs no lock here: two completions can never interleave.
void ZKBaseViewController::placeBanner(const std::shared_ptr<tov::View>& banner)
{
    // A fetch without a result leaves the banner already on screen in place.
    if (!banner)
        return;
    const tov::Size bannerSize = banner->bounds().size;
    if (m_bannerParentView) {
        // The loop runs over a copy of the list, because removing a subview changes the
        // container's own list.
        auto subviews = m_bannerParentView->subviews();
        for (auto& subview : subviews)
            subview->removeFromSuperview();
        // The origin is provisional; adjustBannerAdviewFrame() below moves the container to its
        // place.
        m_bannerParentView->setFrame({ { 0, 0 }, bannerSize });
        m_bannerParentView->addSubview(banner);
        view()->bringSubviewToFront(m_bannerParentView.get());
    } else {
        auto container = tov::View::create({ { 0, 0 }, bannerSize });
        // Every margin but the bottom one is flexible, so the container keeps its distance from
        // the bottom edge and stays centred when the view is resized.
        container->autoresizingMask = tov::AutoresizingFlexibleLeftMargin | tov::AutoresizingFlexibleRightMargin
            | tov::AutoresizingFlexibleTopMargin;
        container->accessibilityIdentifier = "bannerParentView";
        container->addSubview(banner);
        m_bannerParentView = container;
        view()->addSubview(container);
        view()->bringSubviewToFront(container.get());
    }
    // The banner may have been hidden while its fetch was under way, so the flag is applied again
    // on arrival.
    m_bannerParentView->setHidden(m_bannerViewNeedHiden);
    adjustBannerAdviewFrame();
}

void ZKBaseViewController::adjustBannerAdviewFrame()
{
    // No container, a container outside the view tree and a container without height all count as
    // no banner, so the content gets its space back.
    if (!m_bannerParentView || !m_bannerParentView->superview() || m_bannerParentView->bounds().size.height == 0) {
        tellBannerHeight(0);
        return;
    }
    const double height = m_bannerParentView->bounds().size.height;
    tellBannerHeight(height);
    const double offset = bannerAdViewBottomOffsetFromBrimvaleSuperView();
    const tov::Rect bounds = view()->bounds();
    // Example: in a 390 x 844 view, a banner 50 high with an offset of 34 gets its centre at 195,
    // 844 - 25 - 34 = 785. It covers 760 to 810 and leaves the 34 points free below.
    m_bannerParentView->setCenter({ bounds.size.width / 2, bounds.size.height - height / 2 - offset });
}

// A banner that arrives, goes or changes height after the screen's layout pass (a
// late load, a reload after turning) moves the screen's content only through a new
// pass; constraints the hook changes ask for one themselves, frames set in a pass do not.
void ZKBaseViewController::tellBannerHeight(double height)
{
    setBannerAdViewHeight(height);
    // Reporting the same height again asks for no new pass, so calling this from within layout
    // does not start an endless round. The old height must therefore be compared before it is
    // replaced.
    if (height != m_toldBannerHeight && isViewLoaded())
        view()->setNeedsLayout();
    m_toldBannerHeight = height;
}

void ZKBaseViewController::bringBannerViewToFront()
{
    if (m_bannerParentView && isViewLoaded())
        view()->bringSubviewToFront(m_bannerParentView.get());
}

tov::Size ZKBaseViewController::sizeOfBannerAdView() const
{
    return m_bannerParentView ? m_bannerParentView->frame().size : tov::Size {};
}

tov::Size ZKBaseViewController::estimatedBannerAdViewSize()
{
    // Uses the same two conditions as loading a banner, so no space is estimated for one that will
    // not come. The hidden flag is not looked at.
    if (!needsShowAdView() || !needLoadAndShowBrimvaleBannerView())
        return {};
    return adsStrategyController()->estimatedBannerAdViewSize();
}

void ZKBaseViewController::setBannerAdViewHiden(bool hidden)
{
    TOV_ASSERT_MAIN_THREAD("ZKBaseViewController::setBannerAdViewHiden");
    // The flag is kept for banners still to come; a container already there is only hidden, not
    // removed. Showing it again does not start a fetch.
    m_bannerViewNeedHiden = hidden;
    if (m_bannerParentView)
        m_bannerParentView->setHidden(hidden);
}

void ZKBaseViewController::tempRemoveBannerAd()
{
    TOV_ASSERT_MAIN_THREAD("ZKBaseViewController::tempRemoveBannerAd");
    adsStrategyController()->removeBannerAdViewTemporaryly();
    if (m_bannerParentView)
        m_bannerParentView->removeFromSuperview();
    tellBannerHeight(0);
    // With the container dropped, the next banner gets a newly built one in placeBanner().
    m_bannerParentView.reset();
}

void ZKBaseViewController::onBannerViewCloseButtonTouched()
{
    if (const auto& action = ZKSettingsConfig::shareInstance()->closeBannerAdTouchAction)
        action();
}

bool ZKBaseViewController::shouldShowFullScreenAd() const
{
    auto hub = ZKSettingsConfig::shareInstance();
    // The ads gate is asked first. With the default limit of 5, a stored count of 4 is not enough
    // and 5 is.
    return hub->shouldShowBrimvaleAdvertise()
        && tov::UserDefaults::standard()->integerForKey(ZKSettingsConfig::kViewAppearForFullAdsKey)
        >= hub->viewAppearCountForShowBrimvaleFullScreenAd;
}

void ZKBaseViewController::increaseViewAppearCountForShowFullscreenAd()
{
    TOV_ASSERT_MAIN_THREAD("ZKBaseViewController::increaseViewAppearCountForShowFullscreenAd");
    ZKUserDefaultsConvenience::addToIntegerForKey(*tov::UserDefaults::standard(), 1, ZKSettingsConfig::kViewAppearForFullAdsKey);
}

void ZKBaseViewController::reduceCountForBrimvaleFullscreenAdDisplay()
{
    TOV_ASSERT_MAIN_THREAD("ZKBaseViewController::reduceCountForBrimvaleFullscreenAdDisplay");
    ZKSettingsConfig::shareInstance()->decreaseViewAppearCountForShowFullscreenAd();
}

void ZKBaseViewController::clearViewAppearCountForShowFullscreenAd()
{
    TOV_ASSERT_MAIN_THREAD("ZKBaseViewController::clearViewAppearCountForShowFullscreenAd");
    ZKSettingsConfig::shareInstance()->clearViewAppearCountForShowFullscreenAd();
}

void ZKBaseViewController::bannerSizeWillChangeTo(tov::Size size)
{
    // A view that is not loaded has no banner to rebuild, and an unchanged size needs none.
    if (!isViewLoaded() || size == view()->frame().size)
        return;
    rebuildBannerAfterSizeChange();
}

void ZKBaseViewController::rebuildBannerAfterSizeChange()
{
    auto hub = ZKSettingsConfig::shareInstance();
    // Either setting is enough to allow the rebuild; only with both off does the old banner stay.
    if (!(hub->shouldUseAnchoredAdaptiveBannerAd || hub->shouldReloadNewBannerViewWhenViewTransition))
        return;
    // A screen outside any window does not fetch, so covered or removed screens cause no ad
    // requests on a turn.
    if (isRootViewShowingOnScreen() && needLoadAndShowBrimvaleBannerView())
        reFetchAndShowBannerView();
}

bool ZKBaseViewController::isRootViewShowingOnScreen() const
{
    // The loaded check comes first so that asking does not touch an unloaded view. The const_cast
    // is needed because view() is not const.
    return isViewLoaded() && const_cast<ZKBaseViewController*>(this)->view()->window() != nullptr;
}

void ZKBaseViewController::viewWillTransitionToSize(tov::Size size, tov::TransitionCoordinator& coordinator)
{
    tov::ViewController::viewWillTransitionToSize(size, coordinator);
    // The comparison is made before the transition runs, while the frame still has the old size.
    const bool sameSize = isViewLoaded() && size == view()->frame().size;
    if (sameSize)
        return;
    std::weak_ptr<ZKBaseViewController> weak = self();
    coordinator.animateAlongsideTransition([weak] {
        if (auto screen = weak.lock())
            screen->rebuildBannerAfterSizeChange();
    });
}

// Starts at the window's root and not at this screen, so different screens give the same answer.
// Unlike the hub's walk, it can answer an alert or a share sheet.
std::shared_ptr<tov::ViewController> ZKBaseViewController::topMostController() const
{
    TOV_ASSERT_MAIN_THREAD("ZKBaseViewController::topMostController");
    return tov::ViewControllerHierarchy::topMostPresentedFirst(ZKWindowRoot::rootViewController());
}

void ZKBaseViewController::showToastMessageAutoDismissAfter(const std::string& message, double seconds)
{
    TOV_ASSERT_MAIN_THREAD("ZKBaseViewController::showToastMessageAutoDismissAfter");
    // The toast is attached to this screen's own view, not to the top-most one.
    tov::Toast::show(view(), message, seconds);
}
