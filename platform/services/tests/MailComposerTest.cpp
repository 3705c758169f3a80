/*
 * Drives a mail composer from its prepared fields to the file it leaves in the Mail folder of the
 * sandbox's library directory. A recording presenter stands in for the page, and pressing one of
 * its buttons ends the composition, which runs the finish handler with a result and, on failure,
 * an error. The tests then count the files in Outbox and Drafts and compare the written message
 * byte for byte. Further cases release the composer from within its handler and answer the page
 * with edited texts.
 */
#include "platform/services/MailComposer.h"

#include "ServicesTestSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace tov;

namespace {

// The result starts as Cancelled, so by itself it can't tell a cancelled ending from none at all;
// the count is what proves that the handler ran, and ran once.
struct Finished {
    int count { 0 };
    MailComposeResult result { MailComposeResult::Cancelled };
    std::optional<Error> error;
};

// The handler keeps a reference to finished, so the caller's object must outlive the last call the
// composer can make.
std::shared_ptr<MailComposer> composer(const std::shared_ptr<test::RecordingPresenter>& presenter, Finished& finished)
{
    auto mail = MailComposer::create();
    mail->setPresenter(presenter);
    mail->setToRecipients({ "support@example.com" });
    // The line break is deliberate: copied unchanged into the message, the text after it would
    // become a header of its own.
    mail->setSubject("Tovanique(en)1.0.0\nBcc: everyone@example.com");
    mail->setMessageBody("\n\nAppName:Tovanique\nOSVersion:18.0\n");
    mail->setFinishHandler([&finished](MailComposer&, MailComposeResult result, std::optional<Error> error) {
        ++finished.count;
        finished.result = result;
        finished.error = std::move(error);
    });
    return mail;
}

// Counts what is in the folder now. If the folder can't be opened, for instance because no message
// was ever filed there, the error is set, the loop doesn't start and the result is 0.
size_t filesIn(const char* folder)
{
    auto path = Sandbox::current()->libraryDirectory() / "Mail" / folder;
    std::error_code error;
    size_t count = 0;
    for (auto it = std::filesystem::directory_iterator(path, error); !error && it != std::filesystem::directory_iterator(); ++it)
        ++count;
    return count;
}

} // namespace

TEST(MailComposer, SendFilesTheMessageInTheOutboxWithoutHeaderInjection)
{
    auto presenter = test::RecordingPresenter::create();
    Finished finished;
    auto mail = composer(presenter, finished);
    mail->present(nullptr);
    ASSERT_EQ(presenter->openCount(), 1u);
    EXPECT_EQ(presenter->lastRequest()->kind, PromptRequest::Kind::FullScreen);
    presenter->choose("Send");
    // The main loop isn't run between the press and this check, so the handler must have been
    // called by the time the press returns.
    EXPECT_EQ(finished.count, 1);
    EXPECT_EQ(finished.result, MailComposeResult::Sent);
    ASSERT_EQ(filesIn("Outbox"), 1u);

    std::ifstream stream(mail->lastWrittenFile(), std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    // The break in the subject becomes one space, which keeps the header on one line, and each
    // line feed of the body becomes CR LF. The first empty line ends the headers; the two after it
    // are the line feeds the body starts with.
    EXPECT_EQ(text.str(),
        "To: support@example.com\r\n"
        "Subject: Tovanique(en)1.0.0 Bcc: everyone@example.com\r\n"
        "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n"
        "\r\n"
        "\r\n\r\nAppName:Tovanique\r\nOSVersion:18.0\r\n");
}

TEST(MailComposer, EveryOtherEndingIsReportedOnceAndWritesOnlyWhatItShould)
{
    // A null button means that nothing is pressed, because the page never opened and the composer
    // has to finish by itself.
    struct Case {
        const char* name;
        const char* button;
        std::map<std::string, std::string> settings;
        bool presenterFails;
        MailComposeResult result;
        size_t outbox;
        size_t drafts;
    };
    // The last two figures are the files found in the folders after the case, not the number it
    // added, so a draft still there from an earlier row is counted too.
    const Case cases[] = {
        { "draft", "Save Draft", {}, false, MailComposeResult::Saved, 0, 1 },
        { "cancel", "Cancel", {}, false, MailComposeResult::Cancelled, 0, 1 },
        { "send fails", "Send", { { "mail_send_fails", "1" } }, false, MailComposeResult::Failed, 0, 1 },
        { "nothing can show it", nullptr, {}, true, MailComposeResult::Failed, 0, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::setDeviceSettings(c.settings);
        auto presenter = test::RecordingPresenter::create();
        if (c.presenterFails)
            presenter->failure = "no window";
        Finished finished;
        auto mail = composer(presenter, finished);
        mail->present(nullptr);
        if (c.button)
            presenter->choose(c.button);
        // Draining the loop gives a late second call the chance to arrive before the count is
        // checked.
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(finished.count, 1);
        EXPECT_EQ(finished.result, c.result);
        // An error comes with the Failed result and with no other, so a handler can't meet a
        // failure without a reason.
        EXPECT_EQ(finished.error.has_value(), c.result == MailComposeResult::Failed);
        EXPECT_EQ(filesIn("Outbox"), c.outbox);
        EXPECT_EQ(filesIn("Drafts"), c.drafts);
    }
    // With no settings given, mail can be sent; the text "false" is what turns it off.
    test::setDeviceSettings({});
    EXPECT_TRUE(MailComposer::canSendMail());
    test::setDeviceSettings({ { "mail_can_send", "false" } });
    EXPECT_FALSE(MailComposer::canSendMail());
}

TEST(MailComposer, TheFinishHandlerMayLetGoOfTheComposer)
{
    auto presenter = test::RecordingPresenter::create();
    auto mail = MailComposer::create();
    std::weak_ptr<MailComposer> weakMail = mail;
    mail->setPresenter(presenter);
    int finished = 0;
    // The handler captures the test's own pointer by reference and clears it, then still uses the
    // composer it was passed. That works only if the composer holds on to itself during the call,
    // and the expired check afterwards shows that this hold ends with it.
    mail->setFinishHandler([&mail, &finished](MailComposer& composer, MailComposeResult result, std::optional<Error>) {
        ++finished;
        EXPECT_EQ(result, MailComposeResult::Cancelled);
        mail.reset();
        EXPECT_TRUE(composer.messageText().starts_with("To: ")) << "still alive for the length of the call";
    });
    mail->present(nullptr);
    presenter->choose("Cancel");
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(weakMail.expired());
}

TEST(MailComposer, WhatTheUserTypedIsWhatIsFiled)
{
    // A page that answers with edited texts: a new subject, words typed above the
    // prepared body.
    struct EditingPresenter : PromptPresenter {
        ErrorOr<void> present(const PromptRequest&, std::shared_ptr<ViewController>, Answer) override
        {
            ADD_FAILURE() << "the composer asks for an editable page";
            return {};
        }
        // Keeps the request and the answer callback instead of replying at once, so the test can
        // inspect the fields first and answer after present has returned.
        ErrorOr<void> presentEditable(const PromptRequest& request, std::shared_ptr<ViewController>, EditedAnswer answer) override
        {
            shown = request;
            this->answer = std::move(answer);
            return {};
        }
        PromptRequest shown;
        EditedAnswer answer;
    };
    auto presenter = std::make_shared<EditingPresenter>();
    auto mail = MailComposer::create();
    mail->setPresenter(presenter);
    mail->setSubject("Tovanique(en)1.0.0");
    mail->setMessageBody("\n\nAppName:Tovanique\n");
    MailComposeResult result = MailComposeResult::Cancelled;
    mail->setFinishHandler([&result](MailComposer&, MailComposeResult finished, std::optional<Error>) { result = finished; });
    mail->present(nullptr);
    // The subject comes first and the body second. Only the body asks for typing to begin at its
    // start, which puts the user's words above the prepared lines.
    ASSERT_EQ(presenter->shown.fields.size(), 2u);
    EXPECT_EQ(presenter->shown.fields[0].text, "Tovanique(en)1.0.0");
    EXPECT_FALSE(presenter->shown.fields[0].typesAtStart);
    EXPECT_EQ(presenter->shown.fields[1].text, "\n\nAppName:Tovanique\n");
    EXPECT_TRUE(presenter->shown.fields[1].typesAtStart);

    // The answer carries the index of the button, where 0 sends, and the texts in the order of the
    // fields.
    presenter->answer({ 0, { "Export stalls\nBcc: x@example.com", "It stops at 40%" + presenter->shown.fields[1].text } });
    EXPECT_EQ(result, MailComposeResult::Sent);
    // The composer keeps the subject exactly as typed, break included; the break is replaced only
    // in the written message, as the check on the file shows.
    EXPECT_EQ(mail->subject(), "Export stalls\nBcc: x@example.com");
    EXPECT_EQ(mail->messageBody(), "It stops at 40%\n\nAppName:Tovanique\n");
    std::ifstream stream(mail->lastWrittenFile(), std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    EXPECT_NE(text.str().find("Subject: Export stalls Bcc: x@example.com\r\n"), std::string::npos) << "still one header line";
    EXPECT_TRUE(text.str().ends_with("\r\n\r\nIt stops at 40%\r\n\r\nAppName:Tovanique\r\n"));
}
