#pragma once

// What the screens' banner tests share: the banner the app shows by default on this
// window (the AdMob stand-in at its anchored adaptive size over the usable width),
// served to a screen through its own strategy, the controls of a screen that the
// banner covers or that a finger cannot reach at their centre, and a screenshot of
// what was checked (into $TOVANIQUE_SCREENSHOT_DIR, when set) to look at.

#include "ads/ZKAdsStrategyController.h"
#include "frame/screen/ZKBaseViewController.h"
#include "platform/services/AdNetworkClient.h"
#include "platform/services/BannerAdView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/View.h"

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace bannertest {

// Serves one banner to every fetch of the screen it is given to.
class ServingStrategy : public ZKAdsStrategyController {
public:
    static std::shared_ptr<ServingStrategy> create(std::shared_ptr<tov::View> banner)
    {
        auto strategy = std::shared_ptr<ServingStrategy>(new ServingStrategy());
        strategy->banner = std::move(banner);
        return strategy;
    }
    std::shared_ptr<tov::View> banner;
    void fetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>&, BannerCompletion complete) override { complete(banner); }
    void reFetchBannerViewInViewController(const std::shared_ptr<tov::ViewController>&, BannerCompletion complete) override
    {
        complete(banner);
    }

private:
    ServingStrategy() = default;
};

// The network banner a screen of this width shows with the app's default settings: the
// anchored adaptive size over the width between the safe-area sides.
inline std::shared_ptr<tov::BannerAdView> networkBannerFor(const tov::View& screenView)
{
    const tov::EdgeInsets insets = screenView.safeAreaInsets();
    const double usable = screenView.bounds().width() - insets.left - insets.right;
    return tov::BannerAdView::create(tov::AdNetworkKind::AdMob, "banner-unit", tov::AdNetworkClient::anchoredAdaptiveBannerSize(usable));
}

// Gives the screen a strategy that serves the network's banner at its next fetch.
inline std::shared_ptr<tov::BannerAdView> serveNetworkBanner(ZKBaseViewController& screen)
{
    auto banner = networkBannerFor(*screen.view());
    screen.setAdsStrategyController(ServingStrategy::create(banner));
    return banner;
}

inline std::string describe(const tov::View& view)
{
    std::ostringstream text;
    text << view.className();
    if (auto button = dynamic_cast<const tov::Button*>(&view); button && !button->currentTitle().empty())
        text << " \"" << button->currentTitle() << "\"";
    else if (!view.accessibilityIdentifier.empty())
        text << " " << view.accessibilityIdentifier;
    const tov::Rect frame = view.convertRectToView(view.bounds(), nullptr);
    text << " at " << frame.minX() << "," << frame.minY() << " " << frame.width() << "x" << frame.height();
    return text.str();
}

// Every visible control of the screen outside the banner that the banner overlaps, or
// whose centre a tap does not reach. Empty when all of them stand clear.
inline std::vector<std::string> coveredControls(const tov::UITestDriver& driver, const tov::View& screenView, const tov::View& banner)
{
    const tov::Rect bannerRect = driver.visibleRectOf(banner);
    std::vector<std::string> covered;
    const auto controls = driver.findAll([&](const tov::View& view) {
        return dynamic_cast<const tov::Control*>(&view) && view.isDescendantOf(&screenView) && !view.isDescendantOf(&banner);
    });
    for (const auto& control : controls) {
        const tov::Rect visible = driver.visibleRectOf(*control);
        if (visible.isEmpty())
            continue;
        // A control cut by its list's edge is aimed at in its visible part only.
        const bool whole = visible == control->convertRectToView(control->bounds(), nullptr);
        const auto hit = driver.hitTest(driver.centerOf(*control));
        const bool centreReached = !whole || (hit && (hit == control || hit->isDescendantOf(control.get())));
        if (visible.intersects(bannerRect) || !centreReached || !driver.isReachable(*control))
            covered.push_back(describe(*control));
    }
    return covered;
}

// Writes the window as drawn now to $TOVANIQUE_SCREENSHOT_DIR/NAME when the variable is set.
inline void saveScreenshotIfAsked(const tov::UITestDriver& driver, const std::string& name)
{
    const char* folder = std::getenv("TOVANIQUE_SCREENSHOT_DIR");
    if (!folder)
        return;
    auto shot = driver.screenshot();
    if (!shot.isError())
        (void)shot.value()->writePNG(std::string(folder) + "/" + name);
}

}
