/*
 * Supplies the common ground of the ad tests by replacing the shared objects that strategies look
 * up. A strategy finds its settings through the installed environment and its networks through
 * three shared instances, and a scripted controller records each request in one global log. Load
 * completions are stored until a test answers them, so the test decides the moment and the result.
 * Since these objects are global, setup and teardown must both run around each test.
 */
#pragma once

// Helpers of the ad layer's tests: an environment standing in for the settings hub, a
// scripted network controller that logs what it is asked and answers loads on
// command, and a fixture that installs both for the three networks on a phone, with
// the virtual clock, and puts everything back afterwards.

#include "ads/ZKAdsEnvironment.h"
#include "ads/ZKAdsStrategyContext.h"
#include "ads/ZKAdvertiseController.h"
#include "frame/shell/tests/FrameTestHelpers.h"
#include "frame/ui/ZKWindowRoot.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace adstest {

// Tests change the public fields directly. The configuration is handed out by reference, so a hook
// or ID set in the middle of a test takes effect at the next read.
class FakeEnvironment : public ZKAdsEnvironment {
public:
    ZKAdsConfiguration configuration;
    bool connected { true };
    std::shared_ptr<tov::ViewController> topMost;
    int64_t orientation { 1 };

    ZKAdsConfiguration& adsConfiguration() override { return configuration; }
    bool isInternetConnected() const override { return connected; }
    // One field answers both lookups, and it is null unless a test sets it.
    std::shared_ptr<tov::ViewController> topMostController() const override { return topMost; }
    std::shared_ptr<tov::ViewController> topMostFullScreenViewController() const override { return topMost; }
    int64_t currentStatusBarOrientation() const override { return orientation; }
};

// Every scripted controller writes "<name>.<call>" here.
inline std::vector<std::string>& callLog()
{
    // A static inside an inline function is one object for the whole program, so test files share
    // this log and its entries would outlast a test if the fixture did not clear them.
    static std::vector<std::string> log;
    return log;
}

inline size_t logged(const std::string& entry)
{
    // Counts whole entries, so "admob.requestAppOpen" does not include
    // "admob.requestAppOpenIfNeeded".
    return static_cast<size_t>(std::count(callLog().begin(), callLog().end(), entry));
}

inline tov::Error loadError()
{
    return tov::Error::make("TestAdErrorDomain", 2, "No fill.");
}

// Plays one network. Requests are logged and their completions queued, and answerInterstitial(),
// ready() and fail() let a test set what the network does next. The failure counting itself is
// inherited from ZKAdvertiseController.
class ScriptedController : public ZKAdvertiseController {
public:
    static std::shared_ptr<ScriptedController> create(std::string name)
    {
        auto controller = std::shared_ptr<ScriptedController>(new ScriptedController());
        controller->name = std::move(name);
        // Marked as started from the beginning; tests about late starts clear the flag themselves.
        controller->isConfigureSetDone = true;
        return controller;
    }

    std::string name;
    bool holdsInterstitial { false };
    bool presents { true };
    bool appOpenAnswer { false };
    std::vector<LoadCompletion> interstitialLoads;
    std::vector<LoadCompletion> appOpenLoads;

    void initConfigureInfo() override { log("start"); }
    bool interstitialLoadingState() const override { return holdsInterstitial; }
    bool showInterstitial(const std::shared_ptr<tov::ViewController>&) override
    {
        // Logged before the checks, so a declined show appears in the log as well.
        log("show");
        if (!presents || !canInterstialShow)
            return false;
        // Uses up readiness but leaves holdsInterstitial set, so after a show the two flags
        // differ.
        canInterstialShow = false;
        return true;
    }
    void loadInterstitialComplete(LoadCompletion completion) override
    {
        log("loadInterstitial");
        interstitialLoads.push_back(std::move(completion));
    }
    void requestAppOpenAdComplete(LoadCompletion completion) override
    {
        log("requestAppOpen");
        // Both app-open requests share one list and are told apart only by the log. Entries are
        // not removed when a test calls them, so back() means the latest request.
        appOpenLoads.push_back(std::move(completion));
    }
    void requestAppOpenAdIfNeededComplete(LoadCompletion completion) override
    {
        log("requestAppOpenIfNeeded");
        appOpenLoads.push_back(std::move(completion));
    }
    bool tryToPresentAppOpenAd() override
    {
        log("tryAppOpen");
        return appOpenAnswer;
    }

    // Answers the oldest pending interstitial load.
    void answerInterstitial(bool success)
    {
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_FALSE(interstitialLoads.empty()) << name << " has no interstitial load pending";
        // Copied and removed from the list before it is called, because the completion may start
        // another load, which appends to the same vector.
        auto completion = interstitialLoads.front();
        interstitialLoads.erase(interstitialLoads.begin());
        // The flags change before the completion runs, so a strategy that looks at the network
        // from inside it already finds the ad.
        if (success) {
            holdsInterstitial = true;
            canInterstialShow = true;
        }
        if (completion)
            completion(success, success ? std::nullopt : std::optional<tov::Error>(loadError()));
    }
    // A counted full-screen failure or a success, as the networks record them.
    void fail()
    {
        // The module error is posted only when the inherited count says so, which lets a first
        // failure pass without a notice.
        if (recordFullScreenFailure())
            postAdvertisingModuleError();
    }
    void succeed() { recordLoadSuccess(); }
    void ready()
    {
        holdsInterstitial = true;
        canInterstialShow = true;
    }

private:
    ScriptedController() = default;
    void log(const std::string& call) { callLog().push_back(name + "." + call); }
};

// googletest builds a new fixture for each test, so the controllers start with fresh counts. What
// is global is installed in SetUp and undone in TearDown.
class AdsTest : public testing::Test {
protected:
    std::shared_ptr<FakeEnvironment> environment = std::make_shared<FakeEnvironment>();
    std::shared_ptr<ScriptedController> admob = ScriptedController::create("admob");
    std::shared_ptr<ScriptedController> tencent = ScriptedController::create("tencent");
    std::shared_ptr<ScriptedController> pangle = ScriptedController::create("pangle");
    // A fixed seed, so tests of random choices get the same numbers on each run.
    std::mt19937 seeded { 42 };

    void SetUp() override
    {
        auto& values = environment->configuration;
        values.admobBannerAdID = "admob-banner";
        values.admobInterstitialAdID = "admob-interstitial";
        values.admobAppOpenAdID = "admob-app-open";
        values.tencentGDTMobSDKAppId = "tencent-app";
        values.tencentBannerAdID = "tencent-banner";
        values.tencentInterstitialAdID = "tencent-interstitial";
        values.tencentAppOpenAdID = "tencent-splash";
        values.bytedanceBUSDKAppId = "pangle-app";
        values.bytedanceBannerAdID = "pangle-banner";
        values.bytedanceInterstitialAdID = "pangle-interstitial";
        values.bytedanceLandscapeInterstitialAdID = "pangle-interstitial-landscape";
        values.bytedanceAppOpenAdID = "pangle-splash";
        values.bytedanceLandscapeAppOpenAdID = "pangle-splash-landscape";
        tov::Screen::main().configure(tov::Screen::phone());
        // Derived fixtures that need more settings write them after this call.
        frametest::setDeviceSettings({ { "network", "wifi" } });
        ZKAdsEnvironment::setCurrent(environment);
        // The source captures the fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        ZKAdsEnvironment::setRandomSource([this] { return static_cast<uint32_t>(seeded()); });
        // The remembered banner network is static and would otherwise carry over from an earlier
        // test.
        ZKAdsStrategyContext::setLastInitBannerAdsType(0);
        ZKAdvertiseController::setShareAdmobInstance(admob);
        ZKAdvertiseController::setShareTencentInstance(tencent);
        ZKAdvertiseController::setShareBytedanceInstance(pangle);
        // Cleared last, so that a test starts with an empty log whatever the steps above wrote.
        callLog().clear();
    }
    void TearDown() override
    {
        ZKAdvertiseController::resetSharedInstances();
        ZKAdsEnvironment::setCurrent({});
        ZKAdsEnvironment::setRandomSource(nullptr);
        ZKAdsStrategyContext::setLastInitBannerAdsType(0);
        // The screen is shared as well, so a test that switched to a tablet leaves a phone behind.
        tov::Screen::main().configure(tov::Screen::phone());
        callLog().clear();
    }
    // Moves the virtual clock of the main run loop, so waits of many seconds take no real time.
    static void advance(double seconds) { tov::RunLoop::main().advance(seconds); }
    static void useTablet() { tov::Screen::main().configure(tov::Screen::tablet()); }
};

}
