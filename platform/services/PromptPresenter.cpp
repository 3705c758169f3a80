#include "platform/services/PromptPresenter.h"

#include <mutex>
#include <utility>

namespace tov {

namespace {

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
    return defaultSlot();
}

ErrorOr<void> PromptPresenter::presentWith(const std::shared_ptr<PromptPresenter>& preferred, const PromptRequest& request,
    std::shared_ptr<ViewController> from, Answer answer)
{
    auto presenter = preferred ? preferred : defaultPresenter();
    if (!presenter)
        return Error::make(kPromptPresenterErrorDomain, 1, "There is no screen to show \"" + request.title + "\" on.");
    return presenter->present(request, std::move(from), std::move(answer));
}

void PromptPresenter::setDefaultPresenter(std::shared_ptr<PromptPresenter> presenter)
{
    std::shared_ptr<PromptPresenter> old;
    std::lock_guard lock(defaultMutex());
    old = std::exchange(defaultSlot(), std::move(presenter));
}

} // namespace tov
