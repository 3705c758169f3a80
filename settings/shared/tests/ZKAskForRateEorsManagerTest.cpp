/*
 * Tests the gate in front of the rating prompt, which opens only when the rating component's
 * criteria hold and a core function has been used. The fixture sets the hub up so that those
 * criteria hold from the start, which leaves the use count to decide. A granted ask logs an event
 * at once but settles its counters later, so the tests move the run loop's clock by hand to look
 * before and after that moment. The gate and the hub are shared instances, reset by a hook when a
 * test ends.
 */
#include "settings/shared/ZKAskForRateEorsManager.h"

#include "frame/hub/ZKSettingsConfig.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/services/RatingComponent.h"
#include "settings/screens/tests/SettingsTestHelpers.h"

#include <gtest/gtest.h>

namespace {

// The lambda runs while the program's globals are initialised, so the hook is in place before the
// first test; the variable exists only to make that happen.
const bool registered = [] {
    tov::test::addTestEndHook([] {
        ZKAskForRateEorsManager::resetShareInstance();
        ZKSettingsConfig::resetShareInstance();
        tov::PromptPresenter::setDefaultPresenter(nullptr);
    });
    return true;
}();

struct RatingGateTest : testing::Test {
    std::shared_ptr<ZKAskForRateEorsManager> gate = ZKAskForRateEorsManager::shareInstance();
    std::shared_ptr<ZKSettingsConfig> hub = ZKSettingsConfig::shareInstance();
    std::shared_ptr<settingstest::RecordingPresenter> presenter = std::make_shared<settingstest::RecordingPresenter>();
    tov::RunLoop& loop = tov::RunLoop::main();

    // The hub's start values: one event until the prompt, no days, one use.
    void SetUp() override
    {
        // The count must be set before initInfoForRate() and the launch reported last, so that
        // both work with the value of one event.
        hub->eventsCountForPromptRate = 1;
        hub->initInfoForRate();
        tov::RatingComponent::shared()->applicationLaunched();
        loop.runUntilIdle();
    }
    void useCoreFunction() { gate->setCoreFuncUseCount(gate->coreFuncUseCount() + 1); }
};

}

TEST_F(RatingGateTest, WithoutACoreFunctionUseNothingIsAsked)
{
    // The component itself would agree to a prompt, so the refusal below can only come from the
    // missing use. A refused ask must not log an event either.
    EXPECT_TRUE(hub->shouldPromptForRatingIgnoreEvent());
    EXPECT_FALSE(gate->shouldAskUserForRate());
    EXPECT_FALSE(gate->showAskUserRateViewIfNeeded());
    EXPECT_EQ(tov::RatingComponent::shared()->eventCount(), 0u);
}

TEST_F(RatingGateTest, ALetThroughPromptShowsAtOnceAndClearsTheUseCountAfterOneAndAHalfSeconds)
{
    tov::PromptPresenter::setDefaultPresenter(presenter);
    useCoreFunction();
    ASSERT_TRUE(gate->shouldAskUserForRate());
    EXPECT_TRUE(gate->showAskUserRateViewIfNeeded());
    EXPECT_EQ(presenter->countFor(tov::RatingComponent::kServiceName), 1u);
    // The two steps bracket the delay: at 1.4 s nothing has changed, at 1.6 s the uses are cleared
    // and the ask is counted.
    loop.advance(1.4);
    EXPECT_EQ(gate->coreFuncUseCount(), 1);
    EXPECT_EQ(gate->haveAskUserForRateCount(), 0);
    loop.advance(0.2);
    EXPECT_EQ(gate->coreFuncUseCount(), 0);
    EXPECT_EQ(gate->haveAskUserForRateCount(), 1);
    EXPECT_FALSE(gate->shouldAskUserForRate());
}

TEST_F(RatingGateTest, TwoTriggersInQuickSuccessionUseUpTheRunsTwoPrompts)
{
    // Nothing can show the prompt, so the component's criteria keep holding.
    useCoreFunction();
    EXPECT_TRUE(gate->showAskUserRateViewIfNeeded());
    loop.advance(0.5);
    // Only 0.5 s have passed, so the first ask has not yet cleared the use count and the same
    // single use lets a second one through.
    EXPECT_TRUE(gate->showAskUserRateViewIfNeeded());
    EXPECT_EQ(tov::RatingComponent::shared()->eventCount(), 2u);
    // The clock now stands at 2.0 s, when both delayed updates, due at 1.5 s and 2.0 s, have run.
    loop.advance(1.5);
    EXPECT_EQ(gate->haveAskUserForRateCount(), 2);
    useCoreFunction();
    useCoreFunction();
    EXPECT_FALSE(gate->shouldAskUserForRate());
    EXPECT_FALSE(gate->showAskUserRateViewIfNeeded());
    // With two asks counted, new uses no longer open the gate, and a refused ask leaves them
    // uncleared.
    EXPECT_EQ(gate->coreFuncUseCount(), 2);
}

TEST_F(RatingGateTest, WhenTheComponentsCriteriaFailUsesDoNotOpenTheGate)
{
    useCoreFunction();
    hub->setRatedStateForThisVersion(true);
    EXPECT_FALSE(gate->shouldAskUserForRate());
    EXPECT_FALSE(gate->showAskUserRateViewIfNeeded());
}

TEST_F(RatingGateTest, PathsAreKeptInOrderWithDuplicates)
{
    gate->lastEditFilePaths().push_back("/a.mp4");
    gate->lastEditFilePaths().push_back("/a.mp4");
    EXPECT_EQ(ZKAskForRateEorsManager::shareInstance()->lastEditFilePaths().size(), 2u);
}
