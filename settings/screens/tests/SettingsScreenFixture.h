#pragma once

// What the settings screens' tests share: a window driven by the test driver, a banner
// strategy that hands out the banner it is given, a colour comparison for screenshots
// and a check that every frame below a view is finite.

#include "ads/ZKAdsStrategyController.h"
#include "frame/screen/ZKBaseViewController.h"
#include "platform/graphics/Color.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace settingstest {

// Serves one banner (null: none) to every screen it is given to.
class BannerStrategy : public ZKAdsStrategyController {
public:
    static std::shared_ptr<BannerStrategy> create() { return std::shared_ptr<BannerStrategy>(new BannerStrategy()); }
    std::shared_ptr<tov::View> banner;
    void fetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>&, BannerCompletion complete) override { complete(banner); }
    void reFetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>&, BannerCompletion complete) override { complete(banner); }

private:
    BannerStrategy() = default;
};

inline bool near(const tov::Color& a, const tov::Color& b, double tolerance = 0.03)
{
    double ar, ag, ab, aa, br, bg, bb, ba;
    a.getRed(&ar, &ag, &ab, &aa);
    b.getRed(&br, &bg, &bb, &ba);
    return std::abs(ar - br) < tolerance && std::abs(ag - bg) < tolerance && std::abs(ab - bb) < tolerance;
}

inline ::testing::AssertionResult framesAreFinite(const tov::View& view)
{
    const tov::Rect f = view.frame();
    for (double v : { f.minX(), f.minY(), f.width(), f.height() }) {
        if (!std::isfinite(v))
            return ::testing::AssertionFailure() << view.className() << " has a frame that is not finite";
    }
    for (const auto& sub : view.subviews()) {
        if (auto result = framesAreFinite(*sub); !result)
            return result;
    }
    return ::testing::AssertionSuccess();
}

// A window of the given size with a navigation controller at its root.
struct ScreenFixture : ::testing::Test {
    std::shared_ptr<BannerStrategy> strategy = BannerStrategy::create();
    std::shared_ptr<tov::Window> window;
    std::unique_ptr<tov::UITestDriver> driver;
    std::shared_ptr<tov::NavigationController> navigation;

    void showInNavigation(const std::shared_ptr<tov::ViewController>& root, tov::Size size = { 390, 844 })
    {
        // The screen's safe area and traits, at the size asked for.
        window = tov::Window::create();
        window->setFrame({ { 0, 0 }, size });
        driver = std::make_unique<tov::UITestDriver>(window);
        if (auto screen = std::dynamic_pointer_cast<ZKBaseViewController>(root))
            screen->setAdsStrategyController(strategy);
        navigation = tov::NavigationController::create(root);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        driver->runUntilAnimationsEnd();
    }
    void push(const std::shared_ptr<tov::ViewController>& screen)
    {
        if (auto base = std::dynamic_pointer_cast<ZKBaseViewController>(screen))
            base->setAdsStrategyController(strategy);
        navigation->pushViewController(screen, false);
        window->layoutIfNeeded();
        driver->runUntilAnimationsEnd();
    }
    void settle()
    {
        driver->runUntilAnimationsEnd(3);
        window->layoutIfNeeded();
    }
    // The view's frame in window coordinates.
    static tov::Rect inWindow(const tov::View& view) { return view.convertRectToView(view.bounds(), nullptr); }
};

}
