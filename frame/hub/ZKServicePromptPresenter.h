#pragma once

// Shows the screens of the service stand-ins (the consent form, the tracking prompt,
// the rating and update alerts, the store page) with the toolkit: an alert for an
// alert request, an action sheet for a sheet (an alert on a tablet, where a sheet
// would need an anchor) and a full-screen page with its buttons for a full-screen
// request. Fields become text fields (on the page, a field that types at its start
// gets an empty typing line above its prepared text); the answer carries their texts. Screens go over the given controller, else over the hub's top-most one.
// Main thread only; installed as the services' default presenter at start-up. It
// remembers the screens it shows weakly, to take them down when a service asks.

#include "platform/services/PromptPresenter.h"

#include <memory>
#include <vector>

namespace tov {
class ViewController;
}

class ZKServicePromptPresenter : public tov::PromptPresenter {
public:
    static std::shared_ptr<ZKServicePromptPresenter> create();

    tov::ErrorOr<void> present(const tov::PromptRequest& request, std::shared_ptr<tov::ViewController> from,
        Answer answer) override;
    tov::ErrorOr<void> presentEditable(const tov::PromptRequest& request, std::shared_ptr<tov::ViewController> from,
        EditedAnswer answer) override;
    // Dismisses the oldest screen still shown for the request's service.
    void dismiss(const tov::PromptRequest& request) override;

private:
    ZKServicePromptPresenter() = default;
    std::shared_ptr<tov::ViewController> makeAlert(const tov::PromptRequest& request, bool sheet, EditedAnswer answer) const;
    std::shared_ptr<tov::ViewController> makePage(const tov::PromptRequest& request, EditedAnswer answer) const;

    struct Shown {
        std::string service;
        std::weak_ptr<tov::ViewController> screen;
    };
    std::vector<Shown> m_shown;
};
