/*
 * Checks the hub's stored flags, counters and version answers through the shared user defaults.
 * Where a value has to outlast the process, the test calls resetStandard() between writing and
 * reading, so the answer must come from what was stored and not from the live object. The tests
 * call static methods only, so the state they share is in those defaults and in the notification
 * center.
 */
#include "frame/hub/ZKHubDefaults.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

#include <climits>
#include <gtest/gtest.h>

TEST(ZKHubDefaults, TheFlagsSurviveARestartAndEachChangeIsAnnounced)
{
    int upgrades = 0;
    auto token = tov::NotificationCenter::defaultCenter()->addObserverForName(
        ZKHubDefaults::kUpgradeFromOldVersionStateChangedNotification, nullptr, [&](const tov::Notification&) { ++upgrades; });
    ZKHubDefaults::setUpgradeFromOldVersion(true);
    // The same value again: a setter that compared first would announce only once and leave the
    // count at 1.
    ZKHubDefaults::setUpgradeFromOldVersion(true);
    EXPECT_EQ(upgrades, 2) << "every set is announced, changed or not";
    ZKHubDefaults::setVersionUserLongTime(false);
    tov::UserDefaults::resetStandard();
    EXPECT_TRUE(ZKHubDefaults::isUpgradeFromOldVersion());
    EXPECT_FALSE(ZKHubDefaults::isVersionUserLongTime());
}

TEST(ZKHubDefaults, OnlyWiFiOrCellularLetAdsBeRequested)
{
    // Pairs a network status with the expected answer. Only 1 and 2 allow requests, while 0, 3 and
    // the negative value must be refused, so a test such as "not zero" would fail here.
    const std::pair<int64_t, bool> cases[] = { { 0, false }, { 1, true }, { 2, true }, { 3, false }, { -1, false } };
    for (const auto& [status, allowed] : cases) {
        SCOPED_TRACE(status);
        ZKHubDefaults::storeCanRequestAdsByNetwork(status);
        // The permission is needed at the next cold start, so it is read back only after the store
        // has been reopened.
        tov::UserDefaults::resetStandard();
        EXPECT_EQ(ZKHubDefaults::canRequestAdsForColdStartOpenAd(), allowed);
    }
}

TEST(ZKHubDefaults, TheAppearanceCountGoesDownWithoutWrappingAndClearsToZero)
{
    auto defaults = tov::UserDefaults::standard();
    defaults->setInteger(ZKHubDefaults::kViewAppearForFullAdsKey, 2);
    ZKHubDefaults::decreaseViewAppearCountForShowFullscreenAd();
    EXPECT_EQ(defaults->integerForKey(ZKHubDefaults::kViewAppearForFullAdsKey), 1);
    // The lowest value the type can hold: subtracting one would overflow, so the count has to stay
    // where it is.
    defaults->setInteger(ZKHubDefaults::kViewAppearForFullAdsKey, LLONG_MIN);
    ZKHubDefaults::decreaseViewAppearCountForShowFullscreenAd();
    EXPECT_EQ(defaults->integerForKey(ZKHubDefaults::kViewAppearForFullAdsKey), LLONG_MIN);
    ZKHubDefaults::clearViewAppearCountForShowFullscreenAd();
    tov::UserDefaults::resetStandard();
    EXPECT_EQ(tov::UserDefaults::standard()->integerForKey(ZKHubDefaults::kViewAppearForFullAdsKey), 0);
}

TEST(ZKHubDefaults, AVersionFoundLiveStaysLive)
{
    struct Case {
        const char* running;
        const char* latest;
        bool live;
    };
    // The order of the rows matters. The third finds a version live, and the fourth is true only
    // because of that, although its latest version is empty.
    const Case cases[] = {
        { "2.0", "", false },
        { "2.1", "2.0", false },
        { "2.0", "2.0.1", true },
        { "9.9", "", true }, // sticky once found live
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.running) + " against " + c.latest);
        EXPECT_EQ(ZKHubDefaults::isVersionLiveInStore(c.running, c.latest), c.live);
    }
}
