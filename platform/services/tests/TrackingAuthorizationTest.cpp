/*
 * Checks how a tracking request is answered: by the user's choice, from a remembered choice, from
 * a device restriction, or as undetermined when the prompt cannot be shown. Answers gathers the
 * statuses while a recording presenter stands in for the screen, and the run loop is pumped by
 * hand so that the tests can see when an answer arrives. Dropping the shared instance with
 * resetShared plays the part of an app relaunch, after which the presenter has to be set again.
 */
#include "platform/services/TrackingAuthorization.h"

#include "ServicesTestSupport.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

using namespace tov;

namespace {

struct Answers {
    std::vector<TrackingAuthorizationStatus> received;
    TrackingAuthorization::Completion completion()
    {
        // The closure keeps a pointer to this object, so an Answers must outlive the requests it
        // was handed to.
        return [this](TrackingAuthorizationStatus status) { received.push_back(status); };
    }
};

} // namespace

TEST(TrackingAuthorization, AskedOnceThenRememberedAcrossLaunches)
{
    auto presenter = test::RecordingPresenter::create();
    TrackingAuthorization::shared()->setPresenter(presenter);
    Answers answers;
    EXPECT_EQ(TrackingAuthorization::shared()->trackingAuthorizationStatus(), TrackingAuthorizationStatus::NotDetermined);
    TrackingAuthorization::shared()->requestTrackingAuthorization(answers.completion());
    TrackingAuthorization::shared()->requestTrackingAuthorization(answers.completion());
    RunLoop::main().runUntilIdle();
    ASSERT_EQ(presenter->shown.size(), 1u) << "a second request joins the prompt on screen";
    EXPECT_TRUE(answers.received.empty());
    presenter->choose("Allow");
    // One tap answers both waiting requests, without another turn of the loop.
    EXPECT_EQ(answers.received, (std::vector { TrackingAuthorizationStatus::Authorized, TrackingAuthorizationStatus::Authorized }));

    TrackingAuthorization::resetShared();
    TrackingAuthorization::shared()->setPresenter(presenter);
    EXPECT_EQ(TrackingAuthorization::shared()->trackingAuthorizationStatus(), TrackingAuthorizationStatus::Authorized);
    TrackingAuthorization::shared()->requestTrackingAuthorization(answers.completion());
    EXPECT_EQ(answers.received.size(), 2u) << "answered on the loop, not inside the call";
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(answers.received.size(), 3u);
    EXPECT_EQ(presenter->shown.size(), 1u) << "never asked again";
}

TEST(TrackingAuthorization, DenialIsRememberedAndRestrictionNeverPrompts)
{
    auto presenter = test::RecordingPresenter::create();
    TrackingAuthorization::shared()->setPresenter(presenter);
    Answers answers;
    TrackingAuthorization::shared()->requestTrackingAuthorization(answers.completion());
    presenter->choose("Ask App Not to Track");
    EXPECT_EQ(answers.received, (std::vector { TrackingAuthorizationStatus::Denied }));

    TrackingAuthorization::resetShared();
    // A denial was given before the reset, yet Restricted is what comes back, so the restriction
    // wins over the remembered choice.
    test::setDeviceSettings({ { "tracking_restricted", "true" } });
    TrackingAuthorization::shared()->setPresenter(presenter);
    TrackingAuthorization::shared()->requestTrackingAuthorization(answers.completion());
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(answers.received.back(), TrackingAuthorizationStatus::Restricted);
    EXPECT_EQ(presenter->shown.size(), 1u);
}

TEST(TrackingAuthorization, WithoutAScreenTheStatusStaysUndeterminedAndTheNextRequestAsks)
{
    auto presenter = test::RecordingPresenter::create();
    presenter->failure = "no window";
    TrackingAuthorization::shared()->setPresenter(presenter);
    Answers answers;
    TrackingAuthorization::shared()->requestTrackingAuthorization(answers.completion());
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(answers.received, (std::vector { TrackingAuthorizationStatus::NotDetermined }));
    // NotDetermined was not saved as an answer: once the presenter works again, the next request
    // prompts.
    presenter->failure.clear();
    TrackingAuthorization::shared()->requestTrackingAuthorization(answers.completion());
    EXPECT_EQ(presenter->openCount(), 1u);
}
