#pragma once

// The system's confirmation before the photo library deletes assets, as the phone
// shows it: an alert with the library's question ("Allow “Name” to delete 2 videos?"),
// its message, a cancel button ("Don’t Allow") and a destructive one ("Delete"), shown
// through a PromptPresenter (its own, else the default). Without it the library
// refuses every deletion. The answer comes once: the user's choice; no when nothing
// can be shown (no presenter, no screen); no when the alert goes without a choice
// (taken down with its window at exit), so the library never waits for ever. Main
// thread only, as the library asks.
// The process that shows the photo library's prompts holds it and installs it with
// PhotoLibrary::setConfirmationPrompt (which holds it weakly).

#include "platform/photos/ConfirmationPrompt.h"
#include "platform/services/PromptPresenter.h"

#include <functional>
#include <memory>

namespace tov {

class ConfirmationAlert final : public ConfirmationPrompt {
public:
    static constexpr const char* kServiceName = "photos.delete";

    static std::shared_ptr<ConfirmationAlert> create(std::shared_ptr<PromptPresenter> presenter = nullptr);

    // The alert the request asks for: cancel first, then the destructive confirmation.
    static PromptRequest promptRequest(const ConfirmationRequest& request);
    void confirm(const ConfirmationRequest& request, std::function<void(bool confirmed)> reply) override;

private:
    explicit ConfirmationAlert(std::shared_ptr<PromptPresenter> presenter);

    std::shared_ptr<PromptPresenter> m_presenter;
};

} // namespace tov
