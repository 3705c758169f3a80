/*
 * Checks how the ads facade stands between app events and an ad strategy. Each test builds a
 * configuration with its switch and hooks, creates a facade on it, plugs in a fake strategy that
 * records its calls, and then looks at which calls came through. The appearance counter lives in
 * the shared user defaults, so the first test sets it anew for each case. Time passes only when a
 * test advances the main run loop.
 */
#include "frame/hub/ZKAdsFacade.h"

#include "frame/base/ZKAdsConfiguration.h"
#include "frame/hub/ZKHubDefaults.h"
#include "frame/shell/tests/FakeAdsStrategy.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

// Reads the stored counter directly, so the test sees what the facade really wrote.
int64_t appearCount()
{
    return tov::UserDefaults::standard()->integerForKey(ZKHubDefaults::kViewAppearForFullAdsKey);
}

}

TEST(ZKAdsFacade, AReturnFromTheBackgroundShowsAnAdOnlyThroughTheGateAndItsHook)
{
    struct Case {
        const char* name;
        bool adsEnabled;
        bool hookAllows;
        bool strategyShows;
        bool shown;
    };
    // The first two rows differ only in the strategy's answer. The last two leave the strategy
    // willing, so a false result there can come only from the switch or the hook.
    const Case cases[] = {
        { "shown", true, true, true, true },
        { "the strategy has none", true, true, false, false },
        { "ads off", false, true, true, false },
        { "vetoed by the hook", true, false, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting at 3 makes one step down visible as 2 and leaves room to see that nothing
        // changed.
        tov::UserDefaults::standard()->setInteger(ZKHubDefaults::kViewAppearForFullAdsKey, 3);
        ZKAdsConfiguration configuration;
        configuration.adsEnabled = c.adsEnabled;
        // Both hooks give the same answer, so one column vetoes the app-open ad and the
        // interstitial alike. They refer to the loop's case, which outlives the facade made in the
        // same pass.
        configuration.shouldShowAppOpenAdBlock = [&] { return c.hookAllows; };
        configuration.showFullAdBlock = [&] { return c.hookAllows; };
        auto facade = ZKAdsFacade::create(configuration);
        auto strategy = FakeAdsStrategy::create();
        strategy->appOpenAnswer = c.strategyShows;
        strategy->interstitialAnswer = c.strategyShows;
        facade->setStrategyController(strategy);
        EXPECT_EQ(facade->showAppOpenAdIfNeeded(), c.shown);
        EXPECT_EQ(appearCount(), c.shown ? 2 : 3) << "an app-open ad makes up for one appearance";
        EXPECT_EQ(facade->showInterstitialAdIfNeeded(), c.shown);
        // Being asked is not the same as showing: in the row where the strategy has none, it is
        // still asked once for each ad but both results are false.
        const bool asked = c.adsEnabled && c.hookAllows;
        EXPECT_EQ(strategy->count("tryToPresentAppOpenAd"), asked ? 1u : 0u);
        EXPECT_EQ(strategy->count("showInterstitial"), asked ? 1u : 0u);
    }
}

TEST(ZKAdsFacade, ThePreloadComesASecondAfterTheStartAndAsksTheLoadHookThen)
{
    ZKAdsConfiguration configuration;
    // Starts as false, so a facade that asked the hook already in startAds would never preload,
    // and the test would notice.
    bool mayLoad = false;
    configuration.shouldLoadInterstitialAdBlock = [&] { return mayLoad; };
    auto facade = ZKAdsFacade::create(configuration);
    auto strategy = FakeAdsStrategy::create();
    facade->setStrategyController(strategy);
    facade->startAds();
    EXPECT_EQ(strategy->calls, (std::vector<std::string> { "initConfigureInfo" }));
    auto& loop = tov::RunLoop::main();
    // The hook changes its answer at 0.9 seconds and the clock then passes 1.1, so the preload
    // falls due between the two with the new answer in force.
    loop.advance(0.9);
    mayLoad = true;
    loop.advance(0.2);
    EXPECT_EQ(strategy->count("preloadFullscreenAds"), 1u) << "the hook is asked when the preload is due";

    facade->schedulePreloadFullscreenAds();
    // Dropped before the second has passed. The two seconds that follow would reveal a timer still
    // firing, and the count must stay at 1.
    facade.reset();
    loop.advance(2);
    EXPECT_EQ(strategy->count("preloadFullscreenAds"), 1u) << "a facade gone takes its pending preload along";
}

TEST(ZKAdsFacade, NotificationsReachTheStrategyOnlyThroughTheGateWhereTheyShowSomething)
{
    ZKAdsConfiguration configuration;
    auto facade = ZKAdsFacade::create(configuration);
    auto strategy = FakeAdsStrategy::create();
    facade->setStrategyController(strategy);
    facade->interstitialDidDismiss();
    facade->appOpenAdDidDismiss();
    facade->applicationDidTimeout();
    facade->statusBarOrientationChanged();
    // The switch is turned off on the same configuration object after the facade was made, and two
    // of the notifications are sent again. Six notifications go in and the list below expects four
    // calls, in that order.
    configuration.adsEnabled = false;
    facade->applicationDidTimeout();
    facade->statusBarOrientationChanged();
    EXPECT_EQ(strategy->calls,
        (std::vector<std::string> { "preloadInterstitialIfNeeded", "preloadAppOpenAdIfNeeded", "removeBanner", "reLoadFullscreenAds" }));
}
