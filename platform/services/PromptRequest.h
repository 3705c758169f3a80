#pragma once

// What a service asks a PromptPresenter to show: the kind of screen (an alert, a
// sheet from the bottom, a full-screen page), a title, a message and the buttons in
// order, and the texts the user may edit on it (fields). `service` names the asking
// service ("consent.form", "tracking", "update", "rating", "store", "ad", "mail") so
// that a presenter or a test can tell requests apart. A plain value.

#include <cstddef>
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

// A text the user may edit on the screen. For a field with typesAtStart the prepared
// text stays as it is below the typing place and what the user types goes in front of
// it (a mail body whose prepared lines come after the user's words); any other field
// starts with its text and is edited at its end.
struct PromptField {
    std::string label;
    std::string text;
    bool typesAtStart { false };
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
    std::vector<PromptField> fields;
};

// What the user did with a request that has fields: the chosen button and each
// field's final text, in the request's order.
struct PromptAnswer {
    size_t buttonIndex { 0 };
    std::vector<std::string> fieldTexts;
};

} // namespace tov
