#include "platform/services/AdNetworkClient.h"

#include "ServicesTestSupport.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

using namespace tov;

namespace {

class RecordingAdDelegate : public FullScreenAdDelegate {
public:
    void adWillPresent(FullScreenAd&) override { calls.push_back("willPresent"); }
    void adDidRecordImpression(FullScreenAd&) override { calls.push_back("impression"); }
    void adDidRecordClick(FullScreenAd&) override { calls.push_back("click"); }
    void adDidFailToPresent(FullScreenAd&, const Error& error) override { calls.push_back("fail:" + std::to_string(error.code)); }
    void adDidEarnReward(FullScreenAd&) override { calls.push_back("reward"); }
    void adWillDismiss(FullScreenAd&) override { calls.push_back("willDismiss"); }
    void adDidDismiss(FullScreenAd&) override
    {
        calls.push_back("didDismiss");
        if (onDismiss)
            onDismiss();
    }
    std::vector<std::string> calls;
    std::function<void()> onDismiss;
};

class AdNetworkTest : public testing::Test {
protected:
    void SetUp() override
    {
        test::setDeviceSettings({ { "network", "wifi" } });
        presenter = test::RecordingPresenter::create();
    }
    std::shared_ptr<AdNetworkClient> startedClient(AdNetworkKind network)
    {
        auto client = AdNetworkClient::shared(network);
        client->setPresenter(presenter);
        client->start("app", nullptr);
        RunLoop::main().advance(1);
        EXPECT_TRUE(client->isStarted());
        return client;
    }
    ErrorOr<std::shared_ptr<FullScreenAd>> load(AdNetworkClient& client, AdFormat format, const std::string& unit = "unit")
    {
        std::optional<ErrorOr<std::shared_ptr<FullScreenAd>>> result;
        client.loadFullScreenAd(format, unit, [&result](ErrorOr<std::shared_ptr<FullScreenAd>> ad) { result = std::move(ad); });
        RunLoop::main().advance(1);
        EXPECT_TRUE(result) << "a load always answers";
        return result ? std::move(*result) : ErrorOr<std::shared_ptr<FullScreenAd>>(Error::make("test", 0));
    }

    std::shared_ptr<test::RecordingPresenter> presenter;
};

} // namespace

TEST_F(AdNetworkTest, StartsOnceAfterItsLatencyAndMayBeRetriedAfterAFailure)
{
    test::setDeviceSettings({ { "network", "wifi" }, { "ad_pangle_start_fails", "1" }, { "ad_pangle_latency", "2" } });
    auto client = AdNetworkClient::shared(AdNetworkKind::Pangle);
    std::vector<bool> answers;
    client->start("app", [&answers](bool started) { answers.push_back(started); });
    client->start("app", [&answers](bool started) { answers.push_back(started); });
    RunLoop::main().advance(1.9);
    EXPECT_TRUE(answers.empty());
    RunLoop::main().advance(0.1);
    EXPECT_EQ(answers, (std::vector { false, false }));

    test::setDeviceSettings({ { "network", "wifi" } });
    client->start("app", [&answers](bool started) { answers.push_back(started); });
    RunLoop::main().advance(1);
    EXPECT_EQ(answers.back(), true);
    EXPECT_TRUE(AdNetworkClient::shared(AdNetworkKind::Pangle)->isStarted());
    EXPECT_FALSE(AdNetworkClient::shared(AdNetworkKind::Tencent)->isStarted()) << "each network starts on its own";
}

TEST_F(AdNetworkTest, LoadsFailAsTheSettingsAndTheDeviceSay)
{
    auto idle = AdNetworkClient::shared(AdNetworkKind::Tencent);
    auto early = load(*idle, AdFormat::Interstitial);
    ASSERT_TRUE(early.isError());
    EXPECT_EQ(early.error().code, static_cast<int64_t>(AdErrorCode::NotStarted));

    auto client = startedClient(AdNetworkKind::AdMob);
    struct Case {
        const char* name;
        std::map<std::string, std::string> settings;
        AdFormat format;
        std::string unit;
        std::optional<AdErrorCode> code;
    };
    const Case cases[] = {
        { "fills", {}, AdFormat::Interstitial, "unit", std::nullopt },
        { "network-wide no fill", { { "ad_admob_load_fails", "1" } }, AdFormat::AppOpen, "unit", AdErrorCode::NoFill },
        { "one format fails", { { "ad_admob_interstitial_load_fails", "1" } }, AdFormat::Interstitial, "unit", AdErrorCode::NoFill },
        { "other formats still fill", { { "ad_admob_interstitial_load_fails", "1" } }, AdFormat::RewardedVideo, "unit", std::nullopt },
        { "format setting wins", { { "ad_admob_load_fails", "1" }, { "ad_admob_app_open_load_fails", "0" } }, AdFormat::AppOpen, "unit", std::nullopt },
        { "other network's setting", { { "ad_pangle_load_fails", "1" } }, AdFormat::Interstitial, "unit", std::nullopt },
        { "offline", { { "network", "none" } }, AdFormat::Interstitial, "unit", AdErrorCode::Network },
        { "empty unit", {}, AdFormat::Interstitial, "", AdErrorCode::InvalidRequest },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = c.settings;
        settings.emplace("network", "wifi");
        test::setDeviceSettings(settings);
        auto ad = load(*client, c.format, c.unit);
        ASSERT_EQ(ad.isError(), c.code.has_value());
        if (ad.isError()) {
            EXPECT_EQ(ad.error().domain, kAdErrorDomain);
            EXPECT_EQ(ad.error().code, static_cast<int64_t>(*c.code));
        } else {
            EXPECT_EQ(ad.value()->format(), c.format);
        }
    }
}

TEST_F(AdNetworkTest, AFullScreenAdAgesExpiresAndIsShownOnce)
{
    auto client = startedClient(AdNetworkKind::AdMob);
    auto ad = load(*client, AdFormat::AppOpen).releaseValue();
    EXPECT_DOUBLE_EQ(ad->age(), 0);
    RunLoop::main().advance(4 * 3600 - 1);
    EXPECT_TRUE(ad->isValid());
    RunLoop::main().advance(1);
    EXPECT_FALSE(ad->isValid());
    EXPECT_EQ(ad->canPresent().error().code, static_cast<int64_t>(AdErrorCode::Expired));

    auto delegate = std::make_shared<RecordingAdDelegate>();
    auto fresh = load(*client, AdFormat::Interstitial).releaseValue();
    fresh->setDelegate(delegate);
    fresh->present(nullptr);
    EXPECT_TRUE(delegate->calls.empty()) << "never inside present()";
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "willPresent", "impression" }));
    EXPECT_EQ(presenter->lastRequest()->kind, PromptRequest::Kind::FullScreen);
    // The delegate lets go of the ad while it is told of the dismissal.
    delegate->onDismiss = [&fresh] { fresh.reset(); };
    presenter->choose("Visit advertiser");
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "willPresent", "impression", "click", "willDismiss", "didDismiss" }));
    EXPECT_FALSE(fresh);

    // Closed within the loop turn it was shown in: the reports still come in order.
    delegate->calls.clear();
    auto shown = load(*client, AdFormat::Interstitial).releaseValue();
    shown->setDelegate(delegate);
    shown->present(nullptr);
    presenter->choose("Close");
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "willPresent", "impression", "willDismiss", "didDismiss" }));
    delegate->calls.clear();
    shown->present(nullptr);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "fail:" + std::to_string(static_cast<int>(AdErrorCode::AlreadyPresented)) }));
}

TEST_F(AdNetworkTest, ARewardedVideoRewardsOnlyWhenWatchedLongEnough)
{
    auto client = startedClient(AdNetworkKind::Tencent);
    auto delegate = std::make_shared<RecordingAdDelegate>();
    for (double watched : { 14.0, 15.0 }) {
        SCOPED_TRACE(watched);
        delegate->calls.clear();
        auto ad = load(*client, AdFormat::RewardedVideo).releaseValue();
        ad->setDelegate(delegate);
        ad->present(nullptr);
        RunLoop::main().advance(watched);
        presenter->choose("Close");
        bool rewarded = std::find(delegate->calls.begin(), delegate->calls.end(), "reward") != delegate->calls.end();
        EXPECT_EQ(rewarded, watched >= 15);
    }
}

TEST_F(AdNetworkTest, BannersHaveTheRequestedSizeAndReportClicks)
{
    struct ClickDelegate : BannerAdDelegate {
        void bannerViewDidRecordClick(BannerAdView& banner) override
        {
            ++clicks;
            banner.removeFromSuperview();
        }
        int clicks { 0 };
    };
    auto client = startedClient(AdNetworkKind::AdMob);
    std::shared_ptr<BannerAdView> banner;
    client->loadBanner("banner-unit", { 320, 50 }, [&banner](ErrorOr<std::shared_ptr<BannerAdView>> loaded) {
        ASSERT_FALSE(loaded.isError());
        banner = loaded.releaseValue();
    });
    RunLoop::main().advance(1);
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->bounds().size.width, 320);
    EXPECT_EQ(banner->bounds().size.height, 50);
    EXPECT_EQ(banner->unitID(), "banner-unit");
    EXPECT_NE(banner->recursiveDescription().find("Test Ad"), std::string::npos);

    auto screen = View::create({ { 0, 0 }, { 390, 844 } });
    screen->addSubview(banner);
    auto delegate = std::make_shared<ClickDelegate>();
    banner->setDelegate(delegate);
    banner->recordClick();
    EXPECT_EQ(delegate->clicks, 1);
    EXPECT_EQ(banner->superview(), nullptr) << "the delegate may take the banner down while told";

    test::setDeviceSettings({ { "network", "wifi" }, { "ad_admob_banner_load_fails", "1" } });
    std::optional<Error> failure;
    client->loadBanner("banner-unit", { 320, 50 }, [&failure](ErrorOr<std::shared_ptr<BannerAdView>> loaded) {
        if (loaded.isError())
            failure = loaded.error();
    });
    RunLoop::main().advance(1);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code, static_cast<int64_t>(AdErrorCode::NoFill));
}
