/*
 * Checks that a confirmation request becomes a two-button alert and that the caller gets exactly
 * one yes or no. A recording presenter stands in for the screen: it keeps what it was asked to
 * show, and the test then picks a button, makes it refuse, or discards the alert unanswered.
 * Everything except the confirm button must come back as false.
 */
#include "platform/services/ConfirmationAlert.h"

#include "ServicesTestSupport.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

using namespace tov;

namespace {

// Both button titles are set here, and the tests choose a button by exactly these strings, curly
// apostrophe included.
ConfirmationRequest twoVideos()
{
    ConfirmationRequest request;
    request.title = "Allow \u201CTovanique\u201D to delete 2 videos?";
    request.message = "They will be moved to Recently Deleted.";
    request.confirmButtonTitle = "Delete";
    request.cancelButtonTitle = "Don\u2019t Allow";
    request.assetIdentifiers = { "A/L0/001", "B/L0/001" };
    return request;
}

// Keeps a list, not a single flag, so a second answer would be noticed. The returned function
// points back to this object, which must therefore outlive the alert's use of it.
struct Replies {
    std::vector<bool> received;
    std::function<void(bool)> reply()
    {
        return [this](bool confirmed) { received.push_back(confirmed); };
    }
};

}

TEST(ConfirmationAlert, AsksWithTheLibrarysQuestionAndAnswersWithTheButtonChosen)
{
    for (const auto& [button, confirmed] : { std::pair { "Delete", true }, std::pair { "Don\u2019t Allow", false } }) {
        SCOPED_TRACE(button);
        auto presenter = test::RecordingPresenter::create();
        auto alert = ConfirmationAlert::create(presenter);
        Replies replies;
        alert->confirm(twoVideos(), replies.reply());
        ASSERT_EQ(presenter->shown.size(), 1u);
        const PromptRequest& shown = presenter->shown[0].request;
        EXPECT_EQ(shown.kind, PromptRequest::Kind::Alert);
        EXPECT_EQ(shown.service, ConfirmationAlert::kServiceName);
        EXPECT_EQ(shown.title, "Allow \u201CTovanique\u201D to delete 2 videos?");
        EXPECT_EQ(shown.message, "They will be moved to Recently Deleted.");
        ASSERT_EQ(shown.buttons.size(), 2u);
        // The cancel button comes first and the confirming one second, styled as destructive.
        EXPECT_EQ(shown.buttons[0].title, "Don\u2019t Allow");
        EXPECT_EQ(shown.buttons[0].style, PromptButton::Style::Cancel);
        EXPECT_EQ(shown.buttons[1].title, "Delete");
        EXPECT_EQ(shown.buttons[1].style, PromptButton::Style::Destructive);
        EXPECT_TRUE(replies.received.empty()) << "nothing is answered before the user chooses";
        presenter->choose(button);
        EXPECT_EQ(replies.received, std::vector<bool> { confirmed });
        // Discarding an unanswered alert counts as no, so this makes sure that discarding one
        // already answered adds nothing.
        presenter->shown.clear();
        EXPECT_EQ(replies.received, std::vector<bool> { confirmed }) << "answered once";
    }
}

// The library waits for the answer on its change queue: every way the alert can fail
// to answer still says no, once.
TEST(ConfirmationAlert, NothingShownOrAnAlertTakenDownUnansweredMeansNo)
{
    auto presenter = test::RecordingPresenter::create();
    presenter->failure = "no screen to show it on";
    Replies refused;
    // The alert is a temporary that is gone after this statement, yet its answer must still arrive
    // once the loop runs.
    ConfirmationAlert::create(presenter)->confirm(twoVideos(), refused.reply());
    EXPECT_TRUE(refused.received.empty()) << "answered on the main loop, not inside the call";
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(refused.received, std::vector<bool> { false });

    presenter->failure.clear();
    Replies takenDown;
    ConfirmationAlert::create(presenter)->confirm(twoVideos(), takenDown.reply());
    ASSERT_EQ(presenter->shown.size(), 1u);
    // The window closes at the app's end: the alert and its answer go unanswered.
    presenter->shown.clear();
    // Here the answer comes while the alert is being discarded, without a turn of the loop.
    EXPECT_EQ(takenDown.received, std::vector<bool> { false });

    // With neither its own presenter nor a default one, nothing can be shown.
    PromptPresenter::setDefaultPresenter(nullptr);
    Replies nobody;
    // Created without a presenter, the alert depends on the default one, which has just been
    // cleared.
    ConfirmationAlert::create()->confirm(twoVideos(), nobody.reply());
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(nobody.received, std::vector<bool> { false });
}
