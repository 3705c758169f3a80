#pragma once

// What a service asks a PromptPresenter to show: the kind of screen (an alert, a
// sheet from the bottom, a full-screen page), a title, a message and the buttons in
// order. `service` names the asking service ("consent.form", "tracking", "update",
// "rating", "store", "ad") so that a presenter or a test can tell requests apart.
// A plain value.

#include <string>
#include <vector>

namespace tov {

struct PromptButton {
    enum class Style { Default,
        Cancel,
        Destructive };

    std::string title;
    Style style { Style::Default };
};

struct PromptRequest {
    enum class Kind { Alert,
        Sheet,
        FullScreen };

    Kind kind { Kind::Alert };
    std::string service;
    std::string title;
    std::string message;
    std::vector<PromptButton> buttons;
};

} // namespace tov
