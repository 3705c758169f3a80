/*
 * Drives the shared rating component through launches, logged events and passing days, and checks
 * when it asks for a rating. Each simulated launch throws the shared object away and configures a
 * fresh one, yet use counts, dates and answers are expected to carry over, so they must outlive
 * the object. Prompts land in a recording presenter, where a test answers them by button title,
 * and the delegate notes callbacks in order. Days pass by advancing the main run loop.
 */
#include "platform/services/RatingComponent.h"
#include "platform/services/StoreProductPage.h"

#include "ServicesTestSupport.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

using namespace tov;

namespace {

// Seconds, the unit RunLoop::advance() is given: 24 x 60 x 60.
constexpr double kDay = 86400;

// Logs each callback as one word in order of arrival, so a test can compare the whole sequence at
// once.
class RecordingDelegate : public RatingComponentDelegate {
public:
    void ratingDidDetectAppUpdate() override { calls.push_back("update"); }
    void ratingDidPromptForRating() override { calls.push_back("prompt"); }
    void ratingUserDidAttemptToRateApp() override { calls.push_back("rate"); }
    void ratingUserDidDeclineToRateApp() override
    {
        calls.push_back("decline");
        // The hook runs inside the callback and after the entry is logged, so "decline" is on
        // record before the hook changes anything. An empty std::function throws when called,
        // hence the check.
        if (onDecline)
            onDecline();
    }
    void ratingUserDidRequestReminderToRateApp() override { calls.push_back("remind"); }

    std::vector<std::string> calls;
    std::function<void()> onDecline;
};

class RatingTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Replaces the whole set of settings, so a store version set by another test is not left
        // in force.
        test::setDeviceSettings({ { "network", "wifi" } });
        presenter = test::RecordingPresenter::create();
        delegate = std::make_shared<RecordingDelegate>();
    }
    // A launch of the given version with the thresholds the app uses, scaled up so
    // that each one can be seen holding back the prompt.
    std::shared_ptr<RatingComponent> launch(const std::string& version = "1.0")
    {
        // Must come before shared(), so that the call below hands out a new object, as a new
        // process would get.
        RatingComponent::resetShared();
        auto rating = RatingComponent::shared();
        rating->setPresenter(presenter);
        // Set before applicationLaunched(), because the "update" callback for a changed version is
        // expected during that call.
        rating->setDelegate(delegate);
        rating->applicationVersion = version;
        rating->applicationName = "Tovanique";
        rating->appStoreID = 4242;
        rating->eventsUntilPrompt = 2;
        rating->daysUntilPrompt = 2;
        rating->usesUntilPrompt = 3;
        rating->remindPeriod = 1;
        // Launches then add uses without asking, and the tests choose the moment of the prompt.
        rating->promptAtLaunch = false;
        rating->promptForNewVersionIfUserRated = true;
        rating->onlyPromptIfLatestVersion = false;
        rating->applicationLaunched();
        return rating;
    }

    std::shared_ptr<test::RecordingPresenter> presenter;
    std::shared_ptr<RecordingDelegate> delegate;
};

} // namespace

TEST_F(RatingTest, EachCriterionHoldsThePromptBackUntilItIsMet)
{
    auto rating = launch();
    ASSERT_TRUE(rating->firstUsed());
    EXPECT_EQ(rating->usesCount(), 1u);
    // Two events meet the event threshold of 2, which leaves uses and days as the criteria that
    // still hold the prompt back.
    rating->logEvent(true);
    rating->logEvent(true);
    EXPECT_FALSE(rating->shouldPromptForRating()) << "1 use of 3, day 0 of 2";

    // 172799 seconds. Whole days are counted, so this is still day 1; the two launches below bring
    // uses from 1 to 3, and days alone are left unmet until one more second passes.
    RunLoop::main().advance(2 * kDay - 1);
    EXPECT_EQ(rating->daysSinceFirstUse(), 1u);
    launch();
    rating = launch();
    EXPECT_EQ(rating->usesCount(), 3u) << "one use per launch";
    EXPECT_FALSE(rating->shouldPromptForRating()) << "a second short of two days";
    RunLoop::main().advance(1);
    EXPECT_TRUE(rating->shouldPromptForRating());

    // One below the threshold of 2. Passing true skips the event criterion but keeps the others.
    rating->setEventCount(1);
    EXPECT_FALSE(rating->shouldPromptForRating()) << "one event short";
    EXPECT_TRUE(rating->shouldPromptForRating(true)) << "events left aside";

    // Takes the count from 1 to 2, the last criterion missing.
    rating->logEvent(false);
    ASSERT_EQ(presenter->openCount(), 1u) << "the event that meets the criteria prompts at once";
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "prompt" }));
    EXPECT_FALSE(rating->shouldPromptForRating()) << "not while the prompt is on screen";

    // The remind period of 1 day runs from this answer: 86399 seconds later the prompt is still
    // held back, and at 86400 it is due again.
    presenter->choose("Remind Me Later");
    EXPECT_FALSE(rating->shouldPromptForRating(true));
    RunLoop::main().advance(kDay - 1);
    EXPECT_FALSE(rating->shouldPromptForRating(true)) << "within the remind period";
    RunLoop::main().advance(1);
    EXPECT_TRUE(rating->shouldPromptForRating());
}

TEST_F(RatingTest, RatingOrDecliningCountsPerVersion)
{
    // The store page shares the presenter, so after the rating prompt is answered its page becomes
    // the open request that "Done" closes.
    StoreProductPage::shared()->setPresenter(presenter);
    auto rating = launch();
    // Three days and three launches meet days and uses. One event of two is logged, which is why
    // the checks below pass true, and promptForRating() asks in spite of the missing event.
    RunLoop::main().advance(3 * kDay);
    launch();
    rating = launch();
    rating->logEvent(true);
    rating->promptForRating();
    presenter->choose("Rate It Now");
    EXPECT_TRUE(rating->ratedThisVersion());
    EXPECT_TRUE(rating->ratedAnyVersion());
    EXPECT_FALSE(rating->shouldPromptForRating(true));
    // Lets the run loop bring up the store page before it is looked at. Its identifier is the
    // appStoreID 4242 as text.
    RunLoop::main().advance(1);
    EXPECT_EQ(StoreProductPage::shared()->currentIdentifier(), "4242");
    EXPECT_EQ(StoreProductPage::shared()->currentKind(), StorePageKind::WriteReview);
    presenter->choose("Done");

    // A new version: counts restart, the first-use date stays, the delegate hears of it.
    double firstUse = *rating->firstUsed();
    // Cleared so that the comparison below sees nothing but what the new version's launch reports.
    delegate->calls.clear();
    rating = launch("1.1");
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "update" }));
    EXPECT_EQ(*rating->firstUsed(), firstUse);
    // The launch that detects the new version is itself its first use, so the count is 1 and not
    // 0.
    EXPECT_EQ(rating->usesCount(), 1u);
    EXPECT_EQ(rating->eventCount(), 0u);
    EXPECT_FALSE(rating->ratedThisVersion());
    EXPECT_TRUE(rating->ratedAnyVersion());
    // Uses go from 1 to 3. The first-use date was kept, so the days criterion is already met for
    // the new version.
    launch("1.1");
    rating = launch("1.1");
    EXPECT_TRUE(rating->shouldPromptForRating(true)) << "a new version may be rated again";
    // With this off, a rating given to the earlier version is enough to hold the prompt back.
    rating->promptForNewVersionIfUserRated = false;
    EXPECT_FALSE(rating->shouldPromptForRating(true));
    rating->promptForNewVersionIfUserRated = true;

    rating->promptForRating();
    presenter->choose("No, Thanks");
    EXPECT_TRUE(rating->declinedThisVersion());
    EXPECT_FALSE(rating->shouldPromptForRating(true));
    // Three launches again, because the use count restarts with 1.2.
    launch("1.2");
    launch("1.2");
    rating = launch("1.2");
    EXPECT_FALSE(rating->declinedThisVersion());
    EXPECT_TRUE(rating->shouldPromptForRating(true)) << "declining holds for its version only";
}

TEST_F(RatingTest, ADelegateMayUndoTheDeclineFromInsideItsCallback)
{
    auto rating = launch();
    rating->remindButtonLabel = "";
    // The component has to record the decline before it calls the delegate; written afterwards, it
    // would overwrite what this hook resets.
    delegate->onDecline = [&rating] {
        rating->setEventCount(0);
        rating->setDeclinedThisVersion(false);
    };
    rating->logEvent(true);
    rating->promptForRating();
    ASSERT_EQ(presenter->lastRequest()->buttons.size(), 2u) << "an empty remind label drops the button";
    presenter->choose("No, Thanks");
    EXPECT_FALSE(rating->declinedThisVersion());
    EXPECT_EQ(rating->eventCount(), 0u);
    EXPECT_EQ(delegate->calls.back(), "decline");
}

TEST_F(RatingTest, NoPromptBeforeTheFirstLaunchOrWhileTheStoreHasANewerVersion)
{
    // No applicationLaunched() here, and every threshold is zero, so the missing first use is the
    // one thing that can hold the prompt back.
    RatingComponent::resetShared();
    auto fresh = RatingComponent::shared();
    fresh->daysUntilPrompt = 0;
    fresh->usesUntilPrompt = 0;
    fresh->eventsUntilPrompt = 0;
    EXPECT_FALSE(fresh->firstUsed());
    EXPECT_FALSE(fresh->shouldPromptForRating()) << "no first use recorded yet";

    auto rating = launch();
    // A single launch meets these thresholds, which leaves the version check to decide.
    rating->daysUntilPrompt = 0;
    rating->usesUntilPrompt = 1;
    rating->eventsUntilPrompt = 0;
    rating->onlyPromptIfLatestVersion = true;
    // The app runs as 1.0 while the store offers 1.5. The network entry is repeated because the
    // call replaces all the settings.
    test::setDeviceSettings({ { "network", "wifi" }, { "store_latest_version", "1.5" } });
    EXPECT_FALSE(rating->shouldPromptForRating());
    rating->onlyPromptIfLatestVersion = false;
    EXPECT_TRUE(rating->shouldPromptForRating());
}
