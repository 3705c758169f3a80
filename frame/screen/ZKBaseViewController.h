#pragma once

// The base of nearly every full screen of the app. It hosts the bottom banner ad in
// a container centred just above the bottom safe area, counts the screen's
// appearances toward a full-screen ad (the count lives in the user defaults, shared
// by all screens and the hub) and shows auto-dismissing text toasts. Subclasses steer
// it through the overridable hooks below; their defaults are those of the app frame.
// Main thread only. The screen holds its banner container and its own banner strategy;
// banner completions hold the screen weakly, so a closed screen is left alone.

#include "platform/graphics/Geometry.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

class ZKAdsStrategyController;

class ZKBaseViewController : public tov::ViewController {
public:
    // Posted by a screen that has finished a piece of work (a save, a compression) to
    // ask the home screen for a full-screen ad at this natural break.
    static constexpr const char* kShouldShowFullscreenAdNotification = "Notification_ShouldShowFullscreenAd";

    static std::shared_ptr<ZKBaseViewController> create();
    ~ZKBaseViewController() override;

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // Hooks.
    // Called whenever the banner is placed (with the container's height) or removed (0).
    // When the height differs from the last one told, the screen's view lays out again
    // afterwards, so a screen may take the height (or sizeOfBannerAdView) in its layout pass.
    virtual void setBannerAdViewHeight(double height);
    // The hub's shouldShowBannerAdBlock when set, else true.
    virtual bool needLoadAndShowBrimvaleBannerView();
    virtual bool needIncreaseCountForBrimvaleFullscreenAdWhenViewAppear() { return true; }
    virtual float secondsOfDelayLoadingBannerAdView() { return 0; }
    virtual tov::EdgeInsets adapteSafeAreaInset(const tov::View& view) const;
    // The bottom of adapteSafeAreaInset for the screen's view.
    virtual float bannerAdViewBottomOffsetFromBrimvaleSuperView();

    // The screen's own banner strategy, made for the hub's strategyType on first use.
    std::shared_ptr<ZKAdsStrategyController> adsStrategyController();
    void setAdsStrategyController(std::shared_ptr<ZKAdsStrategyController> controller);

    // The hub's ads-enabled gate.
    bool needsShowAdView() const;
    void fetchAndDisplayBrimvaleBannerAdView();
    // The same with a banner built anew (after a size change).
    void reFetchAndShowBannerView();
    void fetchAndShowBannerAdIfNeeded();
    void adjustBannerAdviewFrame();
    void setNeedsBannerViewReflashLayout() { adjustBannerAdviewFrame(); }
    void bringBannerViewToFront();
    bool isBannerViewShown() const { return m_bannerParentView != nullptr; }
    tov::Size sizeOfBannerAdView() const;
    tov::Size estimatedBannerAdViewSize();
    const std::shared_ptr<tov::View>& bannerParentView() const { return m_bannerParentView; }
    bool bannerViewNeedHiden() const { return m_bannerViewNeedHiden; }
    // Stores the wish and hides or shows the container (kept either way).
    void setBannerAdViewHiden(bool hidden);
    // Removes the banner for now: the strategy forgets it and the container goes.
    void tempRemoveBannerAd();
    void onBannerViewCloseButtonTouched();

    // The full-screen counter ("Key_ViewAppear_For_FullAds").
    bool shouldShowFullScreenAd() const;
    void increaseViewAppearCountForShowFullscreenAd();
    void reduceCountForBrimvaleFullscreenAdDisplay();
    void clearViewAppearCountForShowFullscreenAd();

    // Rebuilds the banner after a real size change while on screen (when the hub asks
    // for anchored or reloaded banners); called by the size-transition handling.
    void bannerSizeWillChangeTo(tov::Size size);
    // The same once the size is known to change.
    void rebuildBannerAfterSizeChange();
    // True when the view is loaded and inside a window.
    bool isRootViewShowingOnScreen() const;
    // The base passes the change on, then rebuilds the banner for a real size change.
    void viewWillTransitionToSize(tov::Size size, tov::TransitionCoordinator& coordinator) override;

    // From the application delegate window's root: a presented screen (whatever it
    // is), else a navigation controller's top, else a tab bar's selected screen.
    std::shared_ptr<tov::ViewController> topMostController() const;

    // A text-only HUD on this screen's view, hidden animated after the given seconds.
    void showToastMessageAutoDismissAfter(const std::string& message, double seconds);

protected:
    ZKBaseViewController() = default;

private:
    void placeBanner(const std::shared_ptr<tov::View>& banner);
    void tellBannerHeight(double height);
    std::shared_ptr<ZKBaseViewController> self() { return std::static_pointer_cast<ZKBaseViewController>(shared_from_this()); }

    std::shared_ptr<tov::View> m_bannerParentView;
    bool m_bannerViewNeedHiden { false };
    // The height last given to setBannerAdViewHeight (no banner: 0).
    double m_toldBannerHeight { 0 };
    std::shared_ptr<ZKAdsStrategyController> m_adsStrategyController;
};
