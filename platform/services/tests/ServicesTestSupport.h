#pragma once

// Helpers shared by the services tests: device settings for the current test, and a
// presenter that records what the services ask to show and answers on command.

#include "platform/services/PromptPresenter.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tov::test {

// Replaces the current device settings with these command-line style values.
void setDeviceSettings(const std::map<std::string, std::string>& values);

class RecordingPresenter : public PromptPresenter {
public:
    static std::shared_ptr<RecordingPresenter> create() { return std::make_shared<RecordingPresenter>(); }

    struct Shown {
        PromptRequest request;
        std::shared_ptr<ViewController> from;
        Answer answer;
        bool answered { false };
        bool dismissed { false };
    };

    ErrorOr<void> present(const PromptRequest& request, std::shared_ptr<ViewController> from, Answer answer) override;
    void dismiss(const PromptRequest& request) override;

    // Answers the oldest open request with the button titled title (fails the test
    // when there is none or no such button).
    void choose(const std::string& title);
    size_t openCount() const;
    const PromptRequest* lastRequest() const { return shown.empty() ? nullptr : &shown.back().request; }

    std::vector<Shown> shown;
    // When set, present() fails with this description instead of showing.
    std::string failure;
};

} // namespace tov::test
