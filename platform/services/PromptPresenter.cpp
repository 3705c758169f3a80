/*
 * Picks the presenter for a prompt and hands the request on to it. The static entry points prefer
 * the caller's presenter, fall back to the process-wide one, and return an error when there is
 * neither. The fallback sits in a slot behind a mutex. presentEditable() here is the base
 * behaviour for presenters that cannot edit: it goes through present() and returns the texts as
 * they came.
 */
#include "platform/services/PromptPresenter.h"

#include <mutex>
#include <utility>

namespace tov {

namespace {

// A function's static is built on first use, so the mutex and the slot work even when called from
// another file's static initialiser.
std::mutex& defaultMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<PromptPresenter>& defaultSlot()
{
    static std::shared_ptr<PromptPresenter> presenter;
    return presenter;
}

} // namespace

std::shared_ptr<PromptPresenter> PromptPresenter::defaultPresenter()
{
    std::lock_guard lock(defaultMutex());
    // Returns a copy made under the lock, so the caller's presenter stays alive if another one is
    // installed right after.
    return defaultSlot();
}

namespace {

ErrorOr<std::shared_ptr<PromptPresenter>> presenterFor(const std::shared_ptr<PromptPresenter>& preferred, const PromptRequest& request)
{
    auto presenter = preferred ? preferred : PromptPresenter::defaultPresenter();
    if (!presenter)
        return Error::make(kPromptPresenterErrorDomain, 1, "There is no screen to show \"" + request.title + "\" on.");
    return presenter;
}

} // namespace

ErrorOr<void> PromptPresenter::presentWith(const std::shared_ptr<PromptPresenter>& preferred, const PromptRequest& request,
    std::shared_ptr<ViewController> from, Answer answer)
{
    auto presenter = presenterFor(preferred, request);
    if (presenter.isError())
        return presenter.releaseError();
    return presenter.value()->present(request, std::move(from), std::move(answer));
}

ErrorOr<void> PromptPresenter::presentEditable(const PromptRequest& request, std::shared_ptr<ViewController> from, EditedAnswer answer)
{
    // The texts are copied now because the answer comes later, when the caller's request may be
    // gone. With fields "Hi" and "" and button 1 chosen, the answer is { 1, { "Hi", "" } }.
    std::vector<std::string> unchanged;
    for (const auto& field : request.fields)
        unchanged.push_back(field.text);
    return present(request, std::move(from), [answer = std::move(answer), unchanged = std::move(unchanged)](size_t button) {
        answer({ button, unchanged });
    });
}

ErrorOr<void> PromptPresenter::presentEditableWith(const std::shared_ptr<PromptPresenter>& preferred, const PromptRequest& request,
    std::shared_ptr<ViewController> from, EditedAnswer answer)
{
    auto presenter = presenterFor(preferred, request);
    if (presenter.isError())
        return presenter.releaseError();
    return presenter.value()->presentEditable(request, std::move(from), std::move(answer));
}

void PromptPresenter::setDefaultPresenter(std::shared_ptr<PromptPresenter> presenter)
{
    // Declared before the lock so that it is destroyed after the unlock. Otherwise the old
    // presenter's destructor could run with the mutex held, and a call from there to
    // defaultPresenter() would deadlock.
    std::shared_ptr<PromptPresenter> old;
    std::lock_guard lock(defaultMutex());
    old = std::exchange(defaultSlot(), std::move(presenter));
}

} // namespace tov
