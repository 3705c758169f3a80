/*
 * Turns a deletion request into a two-button alert and brings back one yes or no. confirm() wraps
 * the caller's reply in a shared PendingReply, which the alert's button handler captures. The
 * answer then comes from a button press, from a failed presentation or from the destruction of the
 * last holder of that PendingReply. Whichever comes first wins and the others do nothing.
 */
#include "platform/services/ConfirmationAlert.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"

#include <utility>

namespace tov {

namespace {

// Position of the destructive button in promptRequest()'s list, where cancel is 0; reordering that
// list means changing this too.
constexpr size_t kConfirmButton = 1;

// Replies once: with the user's choice, else no when the alert goes without an
// answer (taken down with its window at exit), so the library never waits for ever.
struct PendingReply {
    explicit PendingReply(std::function<void(bool)> reply)
        : reply(std::move(reply))
    {
    }
    ~PendingReply() { answer(false); }
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    void answer(bool confirmed)
    {
        // The member is emptied before the call, so a later answer(), the destructor's included,
        // finds null and stops.
        if (auto once = std::exchange(reply, nullptr))
            once(confirmed);
    }

    std::function<void(bool)> reply;
};

}

std::shared_ptr<ConfirmationAlert> ConfirmationAlert::create(std::shared_ptr<PromptPresenter> presenter)
{
    return std::shared_ptr<ConfirmationAlert>(new ConfirmationAlert(std::move(presenter)));
}

ConfirmationAlert::ConfirmationAlert(std::shared_ptr<PromptPresenter> presenter)
    : m_presenter(std::move(presenter))
{
}

PromptRequest ConfirmationAlert::promptRequest(const ConfirmationRequest& request)
{
    PromptRequest prompt;
    prompt.kind = PromptRequest::Kind::Alert;
    prompt.service = kServiceName;
    prompt.title = request.title;
    prompt.message = request.message;
    prompt.buttons = { { request.cancelButtonTitle, PromptButton::Style::Cancel },
        { request.confirmButtonTitle, PromptButton::Style::Destructive } };
    return prompt;
}

void ConfirmationAlert::confirm(const ConfirmationRequest& request, std::function<void(bool confirmed)> reply)
{
    TOV_ASSERT_MAIN_THREAD("ConfirmationAlert::confirm");
    auto pending = std::make_shared<PendingReply>(std::move(reply));
    auto shown = PromptPresenter::presentWith(m_presenter, promptRequest(request), nullptr,
        [pending](size_t button) { pending->answer(button == kConfirmButton); });
    if (shown.isError()) {
        logLine("ConfirmationAlert: cannot ask before deleting (" + shown.error().localizedDescription() + "); the deletion is refused");
        // Posted so that the refusal arrives after confirm() has returned; the block's own copy of
        // pending keeps the reply alive until then.
        DispatchQueue::main()->async([pending] { pending->answer(false); });
    }
}

} // namespace tov
