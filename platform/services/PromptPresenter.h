#pragma once

// Shows the screens of the service stand-ins (the consent form, the tracking
// permission prompt, the update alert, the rating prompt, the store page, full-screen
// ads) and reports which button the user chose. The services hold their logic; a
// presenter only draws and answers, so tests answer with a fake presenter and the app
// installs one that uses the toolkit's alerts and sheets.
// Main thread only. A service holds its presenter strongly (a presenter is a service
// object, not a delegate); defaultPresenter() is used where a service has none.

#include "platform/foundation/ErrorOr.h"
#include "platform/services/PromptRequest.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace tov {

class ViewController;

inline constexpr const char* kPromptPresenterErrorDomain = "TOVPromptPresenterErrorDomain";

class PromptPresenter {
public:
    using Answer = std::function<void(size_t buttonIndex)>;

    virtual ~PromptPresenter() = default;

    // Shows request over from (null: the presenter's own top-most screen). On success
    // answer is called later, exactly once, on the main thread, with the index of the
    // chosen button; answer may present again (re-entrant). An error means nothing is
    // shown and answer is never called.
    virtual ErrorOr<void> present(const PromptRequest& request, std::shared_ptr<ViewController> from, Answer answer) = 0;

    // Shows a request whose fields the user may edit; answer gets the chosen button and
    // the fields' final texts, under the same rules as present(). A presenter that
    // cannot edit (the default) shows it with present() and answers with the texts
    // unchanged.
    using EditedAnswer = std::function<void(const PromptAnswer& answer)>;
    virtual ErrorOr<void> presentEditable(const PromptRequest& request, std::shared_ptr<ViewController> from, EditedAnswer answer);

    // Takes down the screen of a request that the service closes itself (a store page
    // dismissed by code, an ad that ends); its answer is then never called.
    virtual void dismiss(const PromptRequest& request) { (void)request; }

    // Presents with preferred, else with the default presenter; an error of
    // kPromptPresenterErrorDomain when there is neither.
    static ErrorOr<void> presentWith(const std::shared_ptr<PromptPresenter>& preferred, const PromptRequest& request,
        std::shared_ptr<ViewController> from, Answer answer);

    static ErrorOr<void> presentEditableWith(const std::shared_ptr<PromptPresenter>& preferred, const PromptRequest& request,
        std::shared_ptr<ViewController> from, EditedAnswer answer);

    // The process's presenter for services that have none of their own (the app sets
    // the toolkit's at start-up); null until set.
    static std::shared_ptr<PromptPresenter> defaultPresenter();
    static void setDefaultPresenter(std::shared_ptr<PromptPresenter> presenter);
};

} // namespace tov
