/*
 * Checks how the consent manager gathers consent, using a recording presenter in place of real
 * prompts and a simulated device network. Each test gets a window with a root screen; the
 * gathering tests start a request, advance the main run loop so that the update can answer, then
 * look at the recorded prompts, the completion and the stored key. The last test gathers nothing
 * and relies on a choice recorded beforehand.
 */
#include "ads/ZKAdPrivacyConsentManager.h"

#include "frame/shell/tests/FrameTestHelpers.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/services/ConsentInformation.h"
#include "platform/ui/Application.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace {

// The value itself is unused; its initialiser runs at program start and registers the hook that
// clears the presenter and the application, both of which outlive a single fixture.
const bool registered = [] {
    tov::test::addTestEndHook([] {
        tov::PromptPresenter::setDefaultPresenter(nullptr);
        tov::Application::shared().reset();
    });
    return true;
}();

struct ConsentManagerTest : testing::Test {
    std::shared_ptr<ZKAdPrivacyConsentManager> manager = ZKAdPrivacyConsentManager::sharedInstance();
    std::shared_ptr<frametest::RecordingPresenter> presenter = std::make_shared<frametest::RecordingPresenter>();
    tov::UITestDriver driver;
    std::shared_ptr<tov::ViewController> root = tov::ViewController::create();

    void SetUp() override
    {
        tov::PromptPresenter::setDefaultPresenter(presenter);
        frametest::setDeviceSettings({ { "network", "wifi" } });
        // This root is the top-most screen the manager falls back on when the requesting screen is
        // gone.
        driver.window().setRootViewController(root);
    }
    bool storedKey() { return tov::UserDefaults::standard()->boolForKey(ZKAdPrivacyConsentManager::kCanRequestAdsKey); }
};

}

TEST_F(ConsentManagerTest, TheFormComesFromTheGivenScreenAndAnAnswerAllowsAds)
{
    auto screen = tov::ViewController::create();
    int completions = 0;
    std::optional<tov::Error> received;
    EXPECT_TRUE(manager->shouldPromptAppTrackingCompressVideoConsentForm());
    manager->gatherConsentFromConsentCompressVideoPresentationViewControllerConsentGatheringComplete(screen,
        [&](std::optional<tov::Error> error) {
            ++completions;
            received = error;
        });
    tov::RunLoop::main().advance(2);
    // An assertion that ends the test, because the next line indexes the first recorded prompt.
    ASSERT_EQ(presenter->countFor("consent.form"), 1u);
    EXPECT_EQ(presenter->shown[0].from, screen);
    // Showing the form is not enough: the key stays false until the user answers.
    EXPECT_FALSE(storedKey());
    // Even a refusal counts as an answer, so ads may be requested and no further prompt is due.
    presenter->choose("consent.form", "Do not consent");
    tov::RunLoop::main().runUntilIdle();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(received);
    EXPECT_TRUE(storedKey());
    EXPECT_TRUE(manager->canRequestAdsAccordingCompressVideoConsentInformation());
    EXPECT_FALSE(manager->shouldPromptAppTrackingCompressVideoConsentForm());
}

TEST_F(ConsentManagerTest, AScreenThatWentAwayDuringTheUpdateIsReplacedByTheTopMostOne)
{
    auto screen = tov::ViewController::create();
    manager->gatherConsentFromConsentCompressVideoPresentationViewControllerConsentGatheringComplete(screen, nullptr);
    // Drops the test's only reference while the update is pending. The form can come from the root
    // only if the manager does not keep the screen alive.
    screen.reset();
    tov::RunLoop::main().advance(2);
    ASSERT_EQ(presenter->countFor("consent.form"), 1u);
    EXPECT_EQ(presenter->shown[0].from, root);
    EXPECT_EQ(manager->topMostController(), root);
}

TEST_F(ConsentManagerTest, AnUpdateErrorReachesTheCompletionAndShowsNothing)
{
    // Replaces the wifi setting from SetUp before gathering starts, so the consent update fails.
    frametest::setDeviceSettings({ { "network", "none" } });
    std::optional<tov::Error> received;
    bool done = false;
    manager->gatherConsentFromConsentCompressVideoPresentationViewControllerConsentGatheringComplete(nullptr,
        [&](std::optional<tov::Error> error) {
            received = error;
            done = true;
        });
    tov::RunLoop::main().advance(2);
    // Kept apart from the error check, so a completion that never ran can be told from one that
    // ran without an error.
    ASSERT_TRUE(done);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->domain, tov::kConsentErrorDomain);
    EXPECT_TRUE(presenter->shown.empty());
    EXPECT_FALSE(storedKey());
}

TEST_F(ConsentManagerTest, ConsentFromAnEarlierLaunchIsKnownAtOnce)
{
    tov::ConsentInformation::sharedInstance()->recordChoice(true);
    // Discards the shared object to imitate a new launch; the checks below run with no gathering
    // and no run loop turn.
    tov::ConsentInformation::resetSharedInstance();
    EXPECT_TRUE(manager->canRequestAdsAccordingCompressVideoConsentInformation());
    EXPECT_FALSE(manager->shouldPromptAppTrackingCompressVideoConsentForm());
    EXPECT_TRUE(manager->haveEverObtainedConsentInformation());
}
