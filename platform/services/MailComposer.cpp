/*
 * Builds a plain-text mail from recipients, subject and body, shows it on an editable prompt page
 * and turns the answer into a file on disk. present() hands the page a weak callback; the answer
 * comes back through answered(), which stores the edited texts, picks a folder by button and
 * writes the message. Failure to show, cancelling, write errors and success all end in finish(),
 * which reports one result per composer. The setters belong before present(), because the page
 * receives copies of the texts as they stand then.
 */
#include "platform/services/MailComposer.h"

#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SystemText.h"
#include "platform/foundation/UUID.h"
#include "platform/services/ServiceClock.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tov {

namespace {

// Header values never carry line breaks: a subject typed with one must not start a
// header of its own.
std::string headerValue(const std::string& text)
{
    // Each break becomes one space, so the length stays the same: "a\r\nb" gives "a", two spaces,
    // "b".
    std::string value;
    for (char c : text)
        value += (c == '\r' || c == '\n') ? ' ' : c;
    return value;
}

// Body lines end in CRLF, as the message format wants.
std::string crlfBody(const std::string& body)
{
    std::string text;
    for (size_t i = 0; i < body.size(); ++i) {
        // The CR of a CRLF pair is dropped here and the LF after it writes the full pair. Without
        // this a CRLF would come out as two line ends. "a\r\nb\rc\n" becomes "a\r\nb\r\nc\r\n".
        if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n')
            continue;
        if (body[i] == '\n' || body[i] == '\r')
            text += "\r\n";
        else
            text += body[i];
    }
    return text;
}

// Writes the whole text to a file that must not exist yet, or leaves no file behind. O_EXCL makes
// an existing name an error instead of overwriting it.
ErrorOr<void> writeExclusively(const std::filesystem::path& path, const std::string& text)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return Error::fromErrno(errno, path.string());
    size_t done = 0;
    while (done < text.size()) {
        // write() may take fewer bytes than asked, so the loop goes on from done until everything
        // is written; an interrupted call is simply repeated.
        ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // errno is saved first, since close() and unlink() may overwrite it.
            int error = errno;
            ::close(fd);
            ::unlink(path.c_str());
            return Error::fromErrno(error, path.string());
        }
        done += static_cast<size_t>(written);
    }
    // Some file systems report a failed write as late as close(), so its result counts as well.
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(path.c_str());
        return Error::fromErrno(error, path.string());
    }
    return {};
}

} // namespace

// Reads the setting on every call. present() does not consult it, so callers ask first.
bool MailComposer::canSendMail()
{
    return DeviceSettings::current()->boolean(kCanSendKey, true);
}

std::shared_ptr<MailComposer> MailComposer::create()
{
    // The constructor is private, which rules out make_shared. The shared_ptr is needed:
    // weak_from_this() and shared_from_this() below rely on it.
    return std::shared_ptr<MailComposer>(new MailComposer);
}

// Used twice: for the preview in present(), and for the filed text in answered() after the edits
// are stored.
std::string MailComposer::messageText() const
{
    std::string to;
    for (const auto& recipient : m_recipients)
        to += (to.empty() ? "" : ", ") + headerValue(recipient);
    std::string text;
    text += "To: " + to + "\r\n";
    text += "Subject: " + headerValue(m_subject) + "\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "Content-Type: text/plain; charset=utf-8\r\n";
    text += "Content-Transfer-Encoding: 8bit\r\n";
    // The empty line ends the headers; whatever follows is body.
    text += "\r\n";
    text += crlfBody(m_body);
    return text;
}

void MailComposer::present(std::shared_ptr<ViewController> from)
{
    TOV_ASSERT_MAIN_THREAD("MailComposer::present");
    PromptRequest request;
    request.kind = PromptRequest::Kind::FullScreen;
    request.service = kServiceName;
    request.title = m_subject;
    request.message = messageText();
    // answered() reads the buttons by position: 0 sends, 1 saves a draft, 2 cancels. The fields
    // work alike, 0 for subject and 1 for body. Reorder them in both places together.
    request.buttons = { { SystemText::localized("Send"), PromptButton::Style::Default }, { SystemText::localized("Save Draft"), PromptButton::Style::Default },
        { SystemText::localized("Cancel"), PromptButton::Style::Cancel } };
    request.fields = { { SystemText::localized("Subject"), m_subject, false }, { SystemText::localized("Body"), m_body, true } };
    std::weak_ptr<MailComposer> weakThis = weak_from_this();
    auto shown = PromptPresenter::presentEditableWith(m_presenter, request, std::move(from), [weakThis](const PromptAnswer& answer) {
        if (auto strongThis = weakThis.lock())
            strongThis->answered(answer);
    });
    if (shown.isError()) {
        Error error = shown.releaseError();
        // Reported from the main queue so that the finish handler does not run inside present(),
        // while the caller may still be setting up.
        DispatchQueue::main()->async([weakThis, error] {
            if (auto strongThis = weakThis.lock())
                strongThis->finish(MailComposeResult::Failed, error);
        });
    }
}

ErrorOr<std::filesystem::path> MailComposer::file(const char* folderName) const
{
    auto folder = Sandbox::current()->libraryDirectory() / "Mail" / folderName;
    std::error_code error;
    // Folders that already exist are no error here.
    std::filesystem::create_directories(folder, error);
    if (error)
        return Error::fromErrno(error.value(), folder.string());
    // A new name per message; the UUID keeps two messages of one second apart.
    return folder / (std::to_string(static_cast<int64_t>(ServiceClock::now())) + "-" + UUID::create().uuidString() + ".eml");
}

void MailComposer::answered(const PromptAnswer& answer)
{
    // What the page answered replaces the prepared texts; a page that answers fewer
    // fields leaves the rest as prepared.
    if (answer.fieldTexts.size() > 0)
        m_subject = answer.fieldTexts[0];
    if (answer.fieldTexts.size() > 1)
        m_body = answer.fieldTexts[1];
    const size_t button = answer.buttonIndex;
    if (button == 2)
        return finish(MailComposeResult::Cancelled, std::nullopt);
    bool sending = button == 0;
    // Checked before any file is made, so a simulated failure leaves nothing in the Outbox.
    if (sending && DeviceSettings::current()->boolean(kSendFailsKey, false))
        return finish(MailComposeResult::Failed, Error::make(kMailErrorDomain, 1, "The message could not be sent."));
    auto path = file(sending ? "Outbox" : "Drafts");
    if (path.isError())
        return finish(MailComposeResult::Failed, path.releaseError());
    if (auto written = writeExclusively(*path, messageText()); written.isError())
        return finish(MailComposeResult::Failed, written.releaseError());
    // Set after the write succeeded and before finish(), so the handler can already read
    // lastWrittenFile().
    m_lastFile = path.releaseValue();
    finish(sending ? MailComposeResult::Sent : MailComposeResult::Saved, std::nullopt);
}

void MailComposer::finish(MailComposeResult result, std::optional<Error> error)
{
    // The flag is set before the handler runs and is not reset, so a repeated or nested call does
    // nothing.
    if (m_finished)
        return;
    m_finished = true;
    // Held for the call: the handler usually lets go of the composer.
    auto self = shared_from_this();
    if (m_finish)
        m_finish(*self, result, std::move(error));
}

} // namespace tov
