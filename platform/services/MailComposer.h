#pragma once

// Stand-in for the system mail composer: a full-screen page that shows a prepared
// message (recipients, subject, plain-text body) with "Send", "Save Draft" and "Cancel".
// The user may edit the subject and type into the body, at its top, above the
// prepared lines; what is filed is the texts as the page answered them.
// Nothing is sent: "Send" files the message as an RFC 5322 text in the device's
// Library/Mail/Outbox, "Save Draft" in Library/Mail/Drafts (each a new file, created
// exclusively), as a phone would hand it to its mail account. canSendMail() is the
// device settings' mail_can_send (default true); mail_send_fails (default false) makes
// sending fail. The page goes through a PromptPresenter. Main thread only; whoever
// presents the composer holds it; the finish handler runs once on the main loop.

#include "platform/foundation/ErrorOr.h"
#include "platform/services/PromptPresenter.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {

class ViewController;

inline constexpr const char* kMailErrorDomain = "TOVMailErrorDomain";

// The platform's numbering.
enum class MailComposeResult {
    Cancelled = 0,
    Saved = 1,
    Sent = 2,
    Failed = 3,
};

class MailComposer : public std::enable_shared_from_this<MailComposer> {
public:
    using FinishHandler = std::function<void(MailComposer&, MailComposeResult, std::optional<Error>)>;

    static constexpr const char* kCanSendKey = "mail_can_send";
    static constexpr const char* kSendFailsKey = "mail_send_fails";
    static constexpr const char* kServiceName = "mail";

    static bool canSendMail();
    static std::shared_ptr<MailComposer> create();

    void setToRecipients(std::vector<std::string> recipients) { m_recipients = std::move(recipients); }
    void setSubject(std::string subject) { m_subject = std::move(subject); }
    void setMessageBody(std::string body) { m_body = std::move(body); }
    // The texts as prepared, and once the page has answered, as the user left them.
    const std::string& subject() const { return m_subject; }
    const std::string& messageBody() const { return m_body; }
    void setFinishHandler(FinishHandler handler) { m_finish = std::move(handler); }
    void setPresenter(std::shared_ptr<PromptPresenter> presenter) { m_presenter = std::move(presenter); }

    // Shows the sheet over from (null: the presenter's top-most screen). A composer
    // that cannot be shown finishes with Failed and the error.
    void present(std::shared_ptr<ViewController> from);

    // The message as it would be sent (header lines, blank line, body).
    std::string messageText() const;
    // The file written by the last Send or Save Draft.
    const std::filesystem::path& lastWrittenFile() const { return m_lastFile; }

private:
    MailComposer() = default;
    void answered(const PromptAnswer& answer);
    ErrorOr<std::filesystem::path> file(const char* folderName) const;
    void finish(MailComposeResult result, std::optional<Error> error);

    // Main thread only.
    std::vector<std::string> m_recipients;
    std::string m_subject;
    std::string m_body;
    FinishHandler m_finish;
    std::shared_ptr<PromptPresenter> m_presenter;
    std::filesystem::path m_lastFile;
    bool m_finished { false };
};

} // namespace tov
