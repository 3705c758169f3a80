#pragma once

// The system's own confirmation before assets are deleted, answered by whoever shows
// it: the UI toolkit as an alert, tests directly. Called on the main queue; reply
// exactly once, from any thread, with true to go ahead.

#include <functional>
#include <string>
#include <vector>

namespace tov {

struct ConfirmationRequest {
    std::string title;
    std::string message;
    std::string confirmButtonTitle;
    std::string cancelButtonTitle;
    std::vector<std::string> assetIdentifiers;
};

class ConfirmationPrompt {
public:
    virtual ~ConfirmationPrompt() = default;
    virtual void confirm(const ConfirmationRequest& request, std::function<void(bool confirmed)> reply) = 0;
};

} // namespace tov
