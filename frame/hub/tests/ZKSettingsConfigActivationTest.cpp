/*
 * Drives the settings hub through its start-up path and checks the order network, consent,
 * tracking prompt, ads. The activation tests first set the device's network, then call activate()
 * and move the main run loop forward by hand, so delays can be bracketed to fractions of a second.
 * What the hub did is read from the fake strategy's call list, the presenter's recorded prompts
 * and the stored user defaults. A prompt stays open until the test chooses a button, which is how
 * the tests show that the ads wait for an answer. The last test leaves activation aside and posts
 * application notifications instead.
 */
#include "frame/hub/ZKSettingsConfig.h"

#include "ads/ZKAdPrivacyConsentManager.h"
#include "frame/shell/tests/FakeAdsStrategy.h"
#include "frame/shell/tests/FrameTestHelpers.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/ConsentInformation.h"
#include "platform/services/Reachability.h"
#include "platform/services/TrackingAuthorization.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

// The consent service answers after its latency (0.5 s unless set).
constexpr double kConsentLatency = 0.5;

// GoogleTest builds a new fixture object for each test, so the strategy and the presenter start
// with empty records. The hub is fetched while the members are initialised, before SetUp hands it
// the fake.
struct ActivationTest : testing::Test {
    std::shared_ptr<ZKSettingsConfig> hub = ZKSettingsConfig::shareInstance();
    std::shared_ptr<FakeAdsStrategy> strategy = FakeAdsStrategy::create();
    std::shared_ptr<frametest::RecordingPresenter> presenter = std::make_shared<frametest::RecordingPresenter>();
    tov::RunLoop& loop = tov::RunLoop::main();

    // Both recorders must be in place before a test body activates the hub; otherwise ad calls and
    // prompts would not land in the lists that the tests read.
    void SetUp() override
    {
        hub->setAdsStrategyController(strategy);
        tov::PromptPresenter::setDefaultPresenter(presenter);
    }
    // The map is taken by value so that the network entry can be added to it. A "network" key
    // passed in more is overwritten by state.
    void network(const char* state, std::map<std::string, std::string> more = {})
    {
        more["network"] = state;
        frametest::setDeviceSettings(more);
    }
    void activate() { hub->checkPrivacyPermissionsAndLoadAdvertiseIfReady(); }
    // Reads the saved copy of the network state, which the tests check separately from the hub's
    // internetConnected field.
    bool storedNetworkFlag() { return tov::UserDefaults::standard()->boolForKey(ZKSettingsConfig::kCanRequestAdsByNetworkKey); }
    // Reads the whole log again on each call, so a later call also sees the earlier events. A file
    // that cannot be opened gives an empty string, in which find answers npos.
    std::string analyticsLog()
    {
        std::ifstream in(tov::AnalyticsClient::shared()->logFile());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

}

TEST_F(ActivationTest, WithoutNetworkNothingStartsAfterReachabilityUntilItComes)
{
    network("none");
    activate();
    // A repeated activation must not double anything: one announcement and one consent form are
    // expected at the end.
    activate();
    // Five seconds are ten times the consent latency, so a form requested without a network would
    // have had time to appear.
    loop.advance(5);
    // An ASSERT, because the following lines dereference the pointer.
    ASSERT_TRUE(hub->internetReachability);
    EXPECT_TRUE(hub->internetReachability->isNotifying());
    EXPECT_FALSE(hub->internetConnected);
    EXPECT_EQ(hub->currentNetworkStatus, 0);
    EXPECT_FALSE(storedNetworkFlag());
    EXPECT_TRUE(presenter->shown.empty());
    EXPECT_TRUE(strategy->calls.empty());

    hub->internetReachability->setStatusOverride(tov::NetworkReachability::ViaCellular);
    // Counting starts after the silent phase, so the one announcement expected below belongs to
    // the change to cellular.
    int announced = 0;
    auto token = tov::NotificationCenter::defaultCenter()->addObserverForName(
        ZKSettingsConfig::kNetworkStateChangedNotification, nullptr, [&](const tov::Notification&) { ++announced; });
    // The consent service itself reads the device's network.
    network("cellular");
    // One poll interval to notice the new status, two consent latencies until the form shows, and
    // 0.1 s of margin.
    loop.advance(tov::Reachability::kPollInterval + kConsentLatency * 2 + 0.1);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(hub->currentNetworkStatus, 2);
    EXPECT_TRUE(hub->internetConnected);
    EXPECT_TRUE(storedNetworkFlag());
    EXPECT_EQ(presenter->countFor("consent.form"), 1u);
}

TEST_F(ActivationTest, TheFirstReachableStatusGathersConsentOnceThenTrackingThenAds)
{
    network("wifi");
    activate();
    // The loop has not run since activate(), so the first status must be known when that call
    // returns. The tests expect 0 for no network, 1 for WiFi and 2 for cellular.
    EXPECT_EQ(hub->currentNetworkStatus, 1);
    EXPECT_TRUE(hub->internetConnected);
    EXPECT_TRUE(storedNetworkFlag());
    loop.advance(kConsentLatency * 2 + 0.1);
    ASSERT_EQ(presenter->countFor("consent.form"), 1u);
    // The form is open but unanswered, and the ads must wait for the answer.
    EXPECT_TRUE(strategy->calls.empty());

    // A lost and regained network does not gather again.
    hub->internetReachability->setStatusOverride(tov::NetworkReachability::NotReachable);
    loop.advance(1.1);
    EXPECT_FALSE(hub->internetConnected);
    hub->internetReachability->setStatusOverride(tov::NetworkReachability::ViaWiFi);
    loop.advance(1.1);
    EXPECT_TRUE(hub->internetConnected);
    EXPECT_EQ(presenter->countFor("consent.form"), 1u);

    presenter->choose("consent.form", "Consent");
    loop.runUntilIdle();
    EXPECT_TRUE(tov::UserDefaults::standard()->boolForKey(ZKAdPrivacyConsentManager::kCanRequestAdsKey));
    // Consent obtained: no tracking prompt before the ads.
    EXPECT_EQ(presenter->countFor("tracking"), 0u);
    EXPECT_EQ(strategy->count("initConfigureInfo"), 1u);
}

// With no form to show, one consent latency is enough, and the tracking prompt takes over as the
// step that holds back the ads.
TEST_F(ActivationTest, ANotRequiredFormStillLeadsToTheTrackingPromptBeforeTheAds)
{
    network("wifi", { { "consent_form_required", "false" } });
    activate();
    loop.advance(kConsentLatency + 0.1);
    EXPECT_EQ(presenter->countFor("consent.form"), 0u);
    loop.runUntilIdle();
    ASSERT_EQ(presenter->countFor("tracking"), 1u);
    EXPECT_TRUE(strategy->calls.empty());
    // The title is taken from the request itself, so the test does not depend on the button's
    // wording.
    presenter->choose("tracking", tov::TrackingAuthorization::request().buttons.front().title);
    loop.runUntilIdle();
    EXPECT_EQ(strategy->calls, std::vector<std::string> { "initConfigureInfo" });
    // Brackets the preload: nothing 0.9 s after the configuration, one call at 0.9 + 0.2 = 1.1 s,
    // so the delay lies around one second.
    loop.advance(0.9);
    EXPECT_EQ(strategy->count("preloadFullscreenAds"), 0u);
    loop.advance(0.2);
    EXPECT_EQ(strategy->count("preloadFullscreenAds"), 1u);
}

TEST_F(ActivationTest, ConsentStoredEarlierStartsTheAdsAfterAThirdOfASecondWithoutAPrompt)
{
    network("wifi");
    // The choice must be recorded before activate(), so that the hub finds consent already given.
    tov::ConsentInformation::sharedInstance()->recordChoice(true);
    activate();
    // Brackets the short start delay: no call at 0.29 s, the configuration at 0.29 + 0.02 = 0.31
    // s.
    loop.advance(0.29);
    EXPECT_TRUE(strategy->calls.empty());
    loop.advance(0.02);
    EXPECT_EQ(strategy->calls, std::vector<std::string> { "initConfigureInfo" });
    // The consent completion that follows changes nothing.
    loop.advance(kConsentLatency * 2 + 1.5);
    EXPECT_EQ(strategy->count("initConfigureInfo"), 1u);
    EXPECT_EQ(strategy->count("preloadFullscreenAds"), 1u);
    EXPECT_TRUE(presenter->shown.empty());
}

TEST_F(ActivationTest, RegionChinaSkipsConsentAndAsksForTrackingAfterAThirdOfASecond)
{
    network("wifi");
    tov::Locale::setRegionOverride("CN");
    activate();
    loop.advance(0.31);
    EXPECT_EQ(presenter->countFor("consent.form"), 0u);
    ASSERT_EQ(presenter->countFor("tracking"), 1u);
    // The last button is chosen here and the first one in the other tests; the ads are configured
    // after either answer.
    presenter->choose("tracking", tov::TrackingAuthorization::request().buttons.back().title);
    loop.runUntilIdle();
    EXPECT_EQ(strategy->count("initConfigureInfo"), 1u);
    EXPECT_FALSE(hub->shouldShowGDPRCompressVideoConsentFrom());
}

TEST_F(ActivationTest, TheFullScreenPreloadWaitsForTheGateAndTheHook)
{
    network("wifi");
    // Lower case here, "CN" in the test above. The configuration is expected without any answered
    // consent form, so both spellings must count as China.
    tov::Locale::setRegionOverride("cn");
    // Tracking is asked and answered before activation, so no open prompt can hold back the start
    // and only the gate is under test.
    tov::TrackingAuthorization::shared()->requestTrackingAuthorization(nullptr);
    loop.runUntilIdle();
    presenter->choose("tracking", tov::TrackingAuthorization::request().buttons.front().title);
    hub->adsEnabled = false;
    activate();
    // A third of a second plus the one-second preload delay end well before 3 s, so a preload that
    // ignored the gate would be in the list.
    loop.advance(3);
    EXPECT_EQ(strategy->calls, std::vector<std::string> { "initConfigureInfo" });

    // The fixture's hub pointer still holds the old instance after the reset, so the second half
    // works through its own pointer. The new hub has ads enabled by default, which leaves the hook
    // as the one thing that stops the preload.
    ZKSettingsConfig::resetShareInstance();
    auto second = ZKSettingsConfig::shareInstance();
    auto other = FakeAdsStrategy::create();
    second->setAdsStrategyController(other);
    second->shouldLoadInterstitialAdBlock = [] { return false; };
    second->checkPrivacyPermissionsAndLoadAdvertiseIfReady();
    loop.advance(3);
    EXPECT_EQ(other->calls, std::vector<std::string> { "initConfigureInfo" });
}

TEST_F(ActivationTest, AConsentUpdateErrorStillStartsTheAds)
{
    network("wifi", { { "consent_update_fails", "true" } });
    activate();
    loop.advance(kConsentLatency + 0.1);
    loop.runUntilIdle();
    EXPECT_EQ(presenter->countFor("consent.form"), 0u);
    EXPECT_FALSE(tov::UserDefaults::standard()->boolForKey(ZKAdPrivacyConsentManager::kCanRequestAdsKey));
    // Consent is not obtained, so the tracking prompt comes first.
    ASSERT_EQ(presenter->countFor("tracking"), 1u);
    presenter->choose("tracking", tov::TrackingAuthorization::request().buttons.front().title);
    loop.runUntilIdle();
    EXPECT_EQ(strategy->count("initConfigureInfo"), 1u);
}

TEST_F(ActivationTest, ReturnFromBackgroundLogsTheEventOnlyAfterABackgroundStay)
{
    tov::AnalyticsClient::shared()->configure();
    auto center = tov::NotificationCenter::defaultCenter();
    // Becoming active without a background stay before it, as at launch, must neither log the
    // event nor try an ad.
    center->postNotificationName(ZKSettingsConfig::kApplicationDidBecomeActiveNotification);
    EXPECT_EQ(analyticsLog().find(ZKSettingsConfig::kLaunchFromBackgroundEvent), std::string::npos);
    EXPECT_TRUE(strategy->calls.empty());

    // App-open ads on: the background return tries one.
    center->postNotificationName(ZKSettingsConfig::kApplicationDidEnterBackgroundNotification);
    center->postNotificationName(ZKSettingsConfig::kApplicationDidBecomeActiveNotification);
    EXPECT_NE(analyticsLog().find(ZKSettingsConfig::kLaunchFromBackgroundEvent), std::string::npos);
    EXPECT_EQ(strategy->calls, std::vector<std::string> { "tryToPresentAppOpenAd" });
    // The flag is cleared on return, so another activation without a new background stay does not
    // count as a return.
    EXPECT_FALSE(hub->hasAppEnterBackground);

    // App-open ads off and interstitials from background off: only the event.
    hub->shouldShowAppOpenAd = false;
    center->postNotificationName(ZKSettingsConfig::kApplicationDidEnterBackgroundNotification);
    center->postNotificationName(ZKSettingsConfig::kApplicationDidBecomeActiveNotification);
    EXPECT_EQ(strategy->calls.size(), 1u);

    // Interstitials from background on: one is asked for; a shown app-open ad lowers the count.
    hub->shouldBrimvaleInterstitialAdFromBackground = true;
    center->postNotificationName(ZKSettingsConfig::kApplicationDidEnterBackgroundNotification);
    center->postNotificationName(ZKSettingsConfig::kApplicationDidBecomeActiveNotification);
    EXPECT_EQ(strategy->calls.back(), "showInterstitial");
    hub->shouldShowAppOpenAd = true;
    // The fake now reports the app-open ad as shown. The last call must then be the app-open try,
    // although interstitials from background are still on.
    strategy->appOpenAnswer = true;
    center->postNotificationName(ZKSettingsConfig::kApplicationDidEnterBackgroundNotification);
    center->postNotificationName(ZKSettingsConfig::kApplicationDidBecomeActiveNotification);
    EXPECT_EQ(strategy->calls.back(), "tryToPresentAppOpenAd");
    // Of the four returns only the last one showed an app-open ad, so the count goes from 0 to -1;
    // it is not held at zero.
    EXPECT_EQ(tov::UserDefaults::standard()->integerForKey(ZKSettingsConfig::kViewAppearForFullAdsKey), -1);
}
