/*
 * Checks when an app update is looked up, offered and remembered. The fixture feeds the store's
 * latest version and the network state through device settings, and drives simulated time on the
 * run loop. A check either completes during check() or leaves an alert waiting in the presenter,
 * and then the test's tap on a button supplies the outcome. The time of the last lookup outlasts
 * the shared checker, so resetShared can imitate a relaunch.
 */
#include "platform/services/UpdateChecker.h"
#include "platform/services/StoreProductPage.h"

#include "ServicesTestSupport.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

using namespace tov;

namespace {

class UpdateCheckerTest : public testing::Test {
protected:
    void SetUp() override
    {
        test::setDeviceSettings({ { "network", "wifi" }, { "store_latest_version", "2.0" } });
        presenter = test::RecordingPresenter::create();
        configure();
    }
    // Kept apart from SetUp because a checker made after resetShared needs the same presenter,
    // version and app ID again.
    void configure()
    {
        auto checker = UpdateChecker::shared();
        checker->setPresenter(presenter);
        checker->currentVersion = "1.0.0";
        checker->alertType = UpdateAlertType::Skip;
        checker->appID = "1234";
    }
    // Runs a check until its completion or its alert.
    std::optional<UpdateCheckOutcome> check(bool daily)
    {
        // Clears the previous result, so an empty return means no answer yet, as when the alert is
        // waiting; choose() then fills outcome later through the same completion.
        outcome.reset();
        auto completion = [this](const UpdateCheckOutcome& result) { outcome = result; };
        if (daily)
            UpdateChecker::shared()->checkVersionDaily(completion);
        else
            UpdateChecker::shared()->checkVersion(completion);
        RunLoop::main().advance(1);
        return outcome;
    }

    std::shared_ptr<test::RecordingPresenter> presenter;
    std::optional<UpdateCheckOutcome> outcome;
};

} // namespace

TEST_F(UpdateCheckerTest, LooksUpAtMostOnceADayAcrossLaunches)
{
    EXPECT_FALSE(check(true)) << "the alert waits for the user";
    ASSERT_EQ(presenter->openCount(), 1u);
    EXPECT_EQ(presenter->lastRequest()->message, "A new version of Tovanique is available. Please update to version 2.0 now.");
    presenter->choose("Next time");
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, UpdateCheckResult::UpdateAvailable);
    EXPECT_EQ(outcome->choice, UpdateChoice::NextTime);

    RunLoop::main().advance(23 * 3600);
    UpdateChecker::resetShared();
    configure();
    EXPECT_EQ(check(true)->result, UpdateCheckResult::CheckedRecently);
    EXPECT_EQ(presenter->shown.size(), 1u);

    // Just over 24 hours have now passed since the first lookup: 23 h, then 1 h, plus the second
    // that each check() advances. The CheckedRecently answer in between did not restart the day.
    RunLoop::main().advance(3600);
    EXPECT_FALSE(check(true));
    EXPECT_EQ(presenter->shown.size(), 2u) << "a day after the last lookup";
}

TEST_F(UpdateCheckerTest, NoLatestVersionOrAnOfflineLookupShowsNothing)
{
    // Replaces the whole set of settings, so the version from SetUp is gone.
    test::setDeviceSettings({ { "network", "wifi" } });
    EXPECT_EQ(check(true)->result, UpdateCheckResult::UpToDate) << "no latest version by default";
    // Moves past the daily limit so that the next check does a real lookup.
    RunLoop::main().advance(86400);
    // 1.0 equals the installed 1.0.0, as missing parts count as zero.
    test::setDeviceSettings({ { "network", "wifi" }, { "store_latest_version", "1.0" } });
    EXPECT_EQ(check(true)->result, UpdateCheckResult::UpToDate) << "not newer";

    RunLoop::main().advance(86400);
    test::setDeviceSettings({ { "network", "none" }, { "store_latest_version", "3" } });
    EXPECT_EQ(check(true)->result, UpdateCheckResult::LookupFailed);
    test::setDeviceSettings({ { "network", "wifi" }, { "store_latest_version", "3" } });
    EXPECT_FALSE(check(true)) << "a failed lookup does not count as the day's check";
    EXPECT_EQ(presenter->openCount(), 1u);
}

TEST_F(UpdateCheckerTest, AlertTypesOfferTheirButtonsAndASkippedVersionStaysSkipped)
{
    struct Case {
        UpdateAlertType type;
        std::vector<std::string> buttons;
    };
    const Case cases[] = {
        { UpdateAlertType::Force, { "Update" } },
        { UpdateAlertType::Option, { "Next time", "Update" } },
        { UpdateAlertType::Skip, { "Skip this version", "Next time", "Update" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        auto request = UpdateChecker::request(c.type, "App", "2.0");
        std::vector<std::string> titles;
        for (const auto& button : request.buttons)
            titles.push_back(button.title);
        EXPECT_EQ(titles, c.buttons);
    }

    // With no alert to wait for, the completion runs during the check and still reports the new
    // version.
    UpdateChecker::shared()->alertType = UpdateAlertType::None;
    auto silent = check(false);
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->result, UpdateCheckResult::UpdateAvailable);
    EXPECT_EQ(presenter->shown.size(), 0u);

    UpdateChecker::shared()->alertType = UpdateAlertType::Skip;
    check(false);
    presenter->choose("Skip this version");
    EXPECT_EQ(outcome->choice, UpdateChoice::SkipThisVersion);
    // The skip holds for 2.0 alone, hence 2.1 below brings the alert back.
    EXPECT_EQ(check(false)->result, UpdateCheckResult::VersionSkipped);
    test::setDeviceSettings({ { "network", "wifi" }, { "store_latest_version", "2.1" } });
    EXPECT_FALSE(check(false));
    EXPECT_EQ(presenter->openCount(), 1u) << "a newer version is offered again";
}

TEST_F(UpdateCheckerTest, UpdateOpensTheAppsStorePage)
{
    // The store page has its own presenter; sharing one puts the alert and the page in the same
    // record, so lastRequest ends up as the page.
    StoreProductPage::shared()->setPresenter(presenter);
    check(false);
    presenter->choose("Update");
    EXPECT_EQ(outcome->choice, UpdateChoice::Update);
    RunLoop::main().advance(1);
    EXPECT_TRUE(StoreProductPage::shared()->isPresented());
    EXPECT_EQ(StoreProductPage::shared()->currentIdentifier(), "1234");
    EXPECT_EQ(presenter->lastRequest()->service, StoreProductPage::kServiceName);
}
