/*
 * Checks that the rating facade passes its settings and counts to and from the shared rating
 * component. The first test configures it with different identifier texts and reads the
 * component's fields back. The second follows one user from before the first launch through uses,
 * days, events, a decline and a rating, so its steps build on each other and cannot be reordered.
 */
#include "frame/hub/ZKRatingFacade.h"

#include "platform/foundation/RunLoop.h"
#include "platform/services/RatingComponent.h"

#include <gtest/gtest.h>

namespace {

// Adds nothing to the interface; configure just needs a delegate object to take.
class CountingDelegate : public tov::RatingComponentDelegate { };

}

TEST(ZKRatingFacade, TheStoreIdentifierIsTheTextsLeadingDigits)
{
    struct Case {
        const char* text;
        uint64_t identifier;
    };
    const Case cases[] = {
        { "1234567", 1234567 },
        { "987abc", 987 },
        { "abc", 0 },
        { "", 42 }, // an empty text keeps what the component had
    };
    auto delegate = std::make_shared<CountingDelegate>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto component = tov::RatingComponent::shared();
        // Set again for each row, so the row with the empty text can show that 42 was left alone,
        // and an identifier from an earlier row cannot pass for a new one.
        component->appStoreID = 42;
        ZKRatingFacade::configure(c.text, 17, delegate);
        EXPECT_EQ(component->appStoreID, c.identifier);
        EXPECT_EQ(ZKRatingFacade::currentAppID(), std::to_string(c.identifier));
        // 17 is the number passed to configure. The values checked after it do not come from its
        // arguments, so the facade sets or leaves them the same for each text.
        EXPECT_EQ(component->eventsUntilPrompt, 17);
        EXPECT_EQ(component->usesUntilPrompt, 1);
        EXPECT_EQ(component->daysUntilPrompt, 0);
        EXPECT_FALSE(component->promptAtLaunch);
        EXPECT_FALSE(component->onlyPromptIfLatestVersion);
        EXPECT_TRUE(component->promptForNewVersionIfUserRated);
        EXPECT_TRUE(component->remindButtonLabel.empty());
    }
}

TEST(ZKRatingFacade, DaysAreWholeAndADeclineClearsEventsAndTheDecline)
{
    auto component = tov::RatingComponent::shared();
    EXPECT_TRUE(ZKRatingFacade::isFirstUseApp());
    EXPECT_EQ(ZKRatingFacade::daysSinceFirstUse(), 0u);
    component->applicationLaunched();
    EXPECT_FALSE(ZKRatingFacade::isFirstUseApp());
    EXPECT_EQ(ZKRatingFacade::usesCount(), 1u);
    // 47 hours are just short of two days, so rounding up or to the nearest day would give 2
    // instead of 1.
    tov::RunLoop::main().advance(47 * 3600);
    EXPECT_EQ(ZKRatingFacade::daysSinceFirstUse(), 1u);

    // Two events and a decline are set up first, so that the cleared values below prove something.
    ZKRatingFacade::increaseRatingEvent(true);
    ZKRatingFacade::increaseRatingEvent(true);
    component->setDeclinedThisVersion(true);
    ZKRatingFacade::userDidDeclineToRateApp();
    EXPECT_EQ(component->eventCount(), 0u);
    EXPECT_FALSE(component->declinedThisVersion());
    EXPECT_FALSE(ZKRatingFacade::isThisVersionRated());
    // Rating this version must also make the any-version answer true.
    ZKRatingFacade::setRatedStateForThisVersion(true);
    EXPECT_TRUE(ZKRatingFacade::isThisVersionRated());
    EXPECT_TRUE(ZKRatingFacade::isAnyVersionRated());
}
