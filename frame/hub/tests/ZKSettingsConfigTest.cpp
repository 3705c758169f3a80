/*
 * Pins down the hub's own rules outside activation: defaults, the ads gate, probabilities, saved
 * flags, dates, counters, and the calls passed on to strategy, rating and store page. Tests act
 * through the hub's setters or by posting notifications, then read the result from the hub, the
 * user defaults or the fake strategy's call list. There is no shared fixture, so each test
 * installs the fakes it needs. Several checks assume a hub with default values and an appearance
 * count of zero, so state must not carry over from one test to the next.
 */
#include "frame/hub/ZKSettingsConfig.h"

#include "ads/ZKAdsNotificationNames.h"
#include "frame/shell/tests/FakeAdsStrategy.h"
#include "frame/shell/tests/FrameTestHelpers.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/RatingComponent.h"
#include "platform/services/StoreProductPage.h"

#include <gtest/gtest.h>

namespace {

// Reads the saved number directly, the same key that the base screen compares with the hub's
// limit.
int64_t storedAppearCount()
{
    return tov::UserDefaults::standard()->integerForKey(ZKSettingsConfig::kViewAppearForFullAdsKey);
}

// The tests check the effect right after this call without running the loop, so the hub has to
// react while the notification is being posted.
void post(const char* name)
{
    tov::NotificationCenter::defaultCenter()->postNotificationName(name);
}

}

TEST(ZKSettingsConfig, AFreshHubHasTheFrameDefaults)
{
    auto hub = ZKSettingsConfig::shareInstance();
    EXPECT_EQ(hub, ZKSettingsConfig::shareInstance());
    EXPECT_EQ(hub->strategyType, 0);
    EXPECT_EQ(hub->timeIntervalBetweenBrimvaleInterstitials, 45);
    EXPECT_EQ(hub->timeIntervalForOpenAd, 20);
    EXPECT_EQ(hub->eventsCountForPromptRate, 17);
    // This is the limit for the stored appearance count: a base screen asks for a full-screen ad
    // from the fifth counted appearance on, if nothing lowered the count.
    EXPECT_EQ(hub->viewAppearCountForShowBrimvaleFullScreenAd, 5);
    EXPECT_EQ(hub->tencentInterstitialAdDisplayType, 0);
    EXPECT_TRUE(hub->adsEnabled);
    EXPECT_TRUE(hub->shouldShowAppOpenAd);
    EXPECT_TRUE(hub->shouldUseAnchoredAdaptiveBannerAd);
    EXPECT_TRUE(hub->shouldReloadNewBannerViewWhenViewTransition);
    EXPECT_TRUE(hub->shouldPromptUpdateApp);
    EXPECT_FALSE(hub->shouldBrimvaleInterstitialAdFromBackground);
    EXPECT_FALSE(hub->enableADLibraryAudioSessionSetting);
    EXPECT_FALSE(hub->internetConnected);
    EXPECT_EQ(hub->currentNetworkStatus, 0);
    EXPECT_TRUE(hub->customBannerAdImageName.empty());
    EXPECT_FALSE(hub->showFullAdBlock);
    ASSERT_TRUE(hub->adsStrategyController());
    // Repeated calls must give the same controller, not a new one each time.
    EXPECT_EQ(hub->adsStrategyController(), hub->adsStrategyController());
}

TEST(ZKSettingsConfig, TheAdsGateNeedsTheSwitchAndNoVeto)
{
    auto hub = ZKSettingsConfig::shareInstance();
    // Without a check block, the switch alone decides.
    EXPECT_TRUE(hub->shouldShowBrimvaleAdvertise());
    hub->shouldShowAdvertiseCompressVideoCheckBlock = [] { return false; };
    EXPECT_FALSE(hub->shouldShowBrimvaleAdvertise());
    hub->shouldShowAdvertiseCompressVideoCheckBlock = [] { return true; };
    EXPECT_TRUE(hub->shouldShowBrimvaleAdvertise());
    // The block still answers true here, so this shows that it can veto ads but cannot overrule
    // the switch.
    hub->adsEnabled = false;
    EXPECT_FALSE(hub->shouldShowBrimvaleAdvertise());
}

TEST(ZKSettingsConfig, ProbabilityWithADenominatorBelowTwoDependsOnTheNumeratorOnly)
{
    auto hub = ZKSettingsConfig::shareInstance();
    // Repeated because a single pass could succeed by luck if a draw were involved; the outcomes
    // below have to be certain.
    for (int i = 0; i < 20; ++i) {
        // With a denominator of 0 or 1, a numerator above zero means yes and zero means no;
        // nothing is divided by zero.
        EXPECT_TRUE(hub->getBrimvaleProbabilityRatioForFenZiFromFenMu(1, 0));
        EXPECT_TRUE(hub->getBrimvaleProbabilityRatioForFenZiFromFenMu(3, 1));
        EXPECT_FALSE(hub->getBrimvaleProbabilityRatioForFenZiFromFenMu(0, 1));
        // The two ends of a real ratio: 0 of 7 must never succeed and 7 of 7 must never fail.
        EXPECT_FALSE(hub->getBrimvaleProbabilityRatioForFenZiFromFenMu(0, 7));
        EXPECT_TRUE(hub->getBrimvaleProbabilityRatioForFenZiFromFenMu(7, 7));
    }
}

TEST(ZKSettingsConfig, PersistentFlagsAreSavedAndAnnounced)
{
    auto hub = ZKSettingsConfig::shareInstance();
    int upgrades = 0;
    int longTime = 0;
    auto a = tov::NotificationCenter::defaultCenter()->addObserverForName(
        ZKSettingsConfig::kUpgradeFromOldVersionStateChangedNotification, nullptr, [&](const tov::Notification&) { ++upgrades; });
    auto b = tov::NotificationCenter::defaultCenter()->addObserverForName(
        ZKSettingsConfig::kVersionUserLongTimeDidChangeNotification, nullptr, [&](const tov::Notification&) { ++longTime; });
    EXPECT_FALSE(hub->isUpgradeFromOldVersion());
    hub->setUpgradeFromOldVersion(true);
    hub->setVersionUserLongTime(true);
    // Each setter announces its own flag once; a setter posting the other's notification would
    // push one count to 2.
    EXPECT_EQ(upgrades, 1);
    EXPECT_EQ(longTime, 1);
    // After the reset the answers have to come from what was saved, not from values held by the
    // earlier defaults object.
    tov::UserDefaults::resetStandard();
    EXPECT_TRUE(hub->isUpgradeFromOldVersion());
    EXPECT_TRUE(hub->isVersionUserLongTime());
}

TEST(ZKSettingsConfig, TheShowMoreDateIsALocalDay)
{
    auto hub = ZKSettingsConfig::shareInstance();
    hub->setDisplayMoreAdvertisementBeginDate("2023-08-30");
    EXPECT_TRUE(hub->isDateAfterShowMoreBrimvaleFunc());
    const double date = hub->showMoreAdDate();
    hub->setDisplayMoreAdvertisementBeginDate("not a date");
    // Text that is no date leaves the earlier date in place. Exact comparison of doubles fits,
    // because the value must be untouched and not computed again.
    EXPECT_EQ(hub->showMoreAdDate(), date);
    hub->setDisplayMoreAdvertisementBeginDate("2999-01-01");
    EXPECT_FALSE(hub->isDateAfterShowMoreBrimvaleFunc());
}

TEST(ZKSettingsConfig, AdLayerNotificationsMoveCountersAndPreloads)
{
    auto hub = ZKSettingsConfig::shareInstance();
    auto strategy = FakeAdsStrategy::create();
    hub->setAdsStrategyController(strategy);
    post(ZKAdsNotificationNames::kGoogleInterstitialWillDismiss);
    post(ZKAdsNotificationNames::kGoogleInterstitialWillDismiss);
    // Each dismissed interstitial takes one off, and the count may go below zero: 0 - 2 = -2.
    EXPECT_EQ(storedAppearCount(), -2);
    post(ZKAdsNotificationNames::kRewardVideoDidOpen);
    post(ZKAdsNotificationNames::kRewardedInterstitialVideoDidOpen);
    // Two opened reward ads bring it to -4. With the limit of 5, nine counted appearances are then
    // needed before the next full-screen ad: -4 + 9 = 5.
    EXPECT_EQ(storedAppearCount(), -4);
    post(ZKAdsNotificationNames::kInterstitialDidDismiss);
    post(ZKAdsNotificationNames::kAppOpenAdsDidDismiss);
    post(ZKSettingsConfig::kApplicationDidTimeoutNotification);
    // The exact list also shows that the four posts above moved the counter without calling the
    // strategy.
    EXPECT_EQ(strategy->calls,
        (std::vector<std::string> { "preloadInterstitialIfNeeded", "preloadAppOpenAdIfNeeded", "removeBanner" }));
    hub->adsEnabled = false;
    post(ZKSettingsConfig::kApplicationDidTimeoutNotification);
    // The count stays at 1 from the earlier timeout: with ads switched off, a timeout removes no
    // banner.
    EXPECT_EQ(strategy->count("removeBanner"), 1u);
    hub->clearViewAppearCountForShowFullscreenAd();
    EXPECT_EQ(storedAppearCount(), 0);
}

TEST(ZKSettingsConfig, AnErrorWhoseSuggestionIsTheCurrentTypeChangesNothing)
{
    auto hub = ZKSettingsConfig::shareInstance();
    // Type 5 is what the error's suggestion has to match, so the hub is asked to switch to what it
    // already uses.
    hub->strategyType = 5;
    auto strategy = FakeAdsStrategy::create();
    hub->setAdsStrategyController(strategy);
    post(ZKAdsNotificationNames::kAdvertisingModuleErrorDetected);
    // Two seconds give a delayed switch time to happen before the checks that nothing changed.
    tov::RunLoop::main().advance(2);
    EXPECT_EQ(hub->strategyType, 5);
    EXPECT_EQ(hub->adsStrategyController(), strategy);
    EXPECT_TRUE(strategy->calls.empty());
}

TEST(ZKSettingsConfig, TheFacadeForwardsToTheCurrentStrategy)
{
    auto hub = ZKSettingsConfig::shareInstance();
    auto strategy = FakeAdsStrategy::create();
    hub->setAdsStrategyController(strategy);
    strategy->interstitialAnswer = true;
    // The null controller is passed along to the fake, and the fake's own answer must come back
    // unchanged.
    EXPECT_TRUE(hub->showInterstitialAdAfterTimeLengthInViewController(nullptr));
    EXPECT_FALSE(hub->tryToPresentAppOpenAd());
    EXPECT_EQ(strategy->calls, (std::vector<std::string> { "showInterstitial", "tryToPresentAppOpenAd" }));
}

TEST(ZKSettingsConfig, TheRatingFacadeCountsWholeDaysAndLetsADeclinedPromptComeBack)
{
    auto hub = ZKSettingsConfig::shareInstance();
    auto& loop = tov::RunLoop::main();
    hub->initInfoForRate();
    // Setting up the rating information is not yet a use of the app; the first-use state ends with
    // applicationLaunched().
    EXPECT_TRUE(hub->isFirstUseApp());
    EXPECT_EQ(hub->appShiyKaiqiDeTianShu(), 0u);
    auto component = tov::RatingComponent::shared();
    component->applicationLaunched();
    EXPECT_FALSE(hub->isFirstUseApp());
    EXPECT_EQ(hub->appShiyKaiqiDeCishu(), 1u);
    // Days are whole spans of 24 hours: 23 h count as 0, and 23 + 2 = 25 h as 1.
    loop.advance(23 * 3600);
    EXPECT_EQ(hub->appShiyKaiqiDeTianShu(), 0u);
    loop.advance(2 * 3600);
    EXPECT_EQ(hub->appShiyKaiqiDeTianShu(), 1u);

    hub->increaseRatingEvent(true);
    component->setDeclinedThisVersion(true);
    // Declining clears both the event count and the declined mark, so the prompt can build up
    // again within the same version.
    hub->ratingUserDidDeclineToRateApp();
    EXPECT_EQ(component->eventCount(), 0u);
    EXPECT_FALSE(component->declinedThisVersion());
    hub->setRatedStateForThisVersion(true);
    EXPECT_TRUE(hub->isThisBrimvaleVersionRated());
    // A rated version is not prompted for, even when the event count is left out of the decision.
    EXPECT_FALSE(hub->shouldPromptForRatingIgnoreEvent());
}

TEST(ZKSettingsConfig, StoreLinksOpenTheStorePageOnlyForAnIdentifier)
{
    frametest::setDeviceSettings({ { "network", "wifi" } });
    auto presenter = std::make_shared<frametest::RecordingPresenter>();
    tov::PromptPresenter::setDefaultPresenter(presenter);
    auto hub = ZKSettingsConfig::shareInstance();
    // An empty identifier must end quietly; the two seconds that follow would let a late page show
    // up.
    hub->openAppStorePageForAppId("");
    tov::RunLoop::main().advance(2);
    EXPECT_TRUE(presenter->shown.empty());
    hub->openAppStorePageForAppId("1234567");
    tov::RunLoop::main().advance(2);
    EXPECT_EQ(presenter->countFor(tov::StoreProductPage::kServiceName), 1u);
    EXPECT_EQ(tov::StoreProductPage::shared()->currentIdentifier(), "1234567");
}
