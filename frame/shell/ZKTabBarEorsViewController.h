#pragma once

// The root tab bar: "Tovanique" (the home screen), "My Creation" (the file library)
// and "More" (the settings), each in its own navigation controller. It prepares the
// caches work folder, empties the temporary folders one second after it loads, and on
// each tab change lets the rating gate ask for a rating or, failing that, shows at
// most two interstitials in its life. Main thread only; the window holds it.

#include "platform/ui/TabBarController.h"

#include <cstdint>
#include <memory>
#include <string>

class ZKTabBarEorsViewController : public tov::TabBarController {
public:
    // The cache cleaning runs this long after the view loaded.
    static constexpr double kCacheCleaningDelay = 1.0;
    // Interstitials one controller shows on tab changes.
    static constexpr int64_t kMaximumTabChangeInterstitials = 2;
    // The tabs not shown yet are got ready off screen this long after the first
    // appearance, when the launch has settled, so that a first switch draws at once.
    static constexpr double kTabPreparationDelay = 0.5;

    static std::shared_ptr<ZKTabBarEorsViewController> create();
    ~ZKTabBarEorsViewController() override;
    std::string className() const override { return "ZKTabBarEorsViewController"; }

    // The localised title of the third tab.
    std::string moreStr;
    // Interstitials shown on tab changes; 0 when the view loads, never decreasing.
    int64_t fullScreenPopupAdDisplayCount { 0 };

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // Creates Library/Caches/Skerrow when nothing is there; errors are ignored.
    void createLibraryCacheFolder();
    void tabBarDidSelectItem(tov::TabBar& tabBar, tov::TabBarItem& item) override;
    std::shared_ptr<tov::ViewController> childViewControllerForStatusBarStyle() const override;
    std::shared_ptr<tov::ViewController> childViewControllerForStatusBarHidden() const override;

protected:
    ZKTabBarEorsViewController() = default;

private:
    bool m_tabsPrepared { false };
};
