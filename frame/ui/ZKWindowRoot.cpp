/*
 * Looks up the root view controller, asking an installed provider for a window first and the
 * application for its key window second. The provider is one process-wide function, and installing
 * another replaces it.
 */
#include "frame/ui/ZKWindowRoot.h"

#include "platform/foundation/MainThread.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace ZKWindowRoot {

namespace {

DelegateWindowProvider& provider()
{
    // Built on first use, so it exists however early it is asked for.
    static DelegateWindowProvider s_provider;
    return s_provider;
}

}

void setDelegateWindowProvider(DelegateWindowProvider newProvider)
{
    TOV_ASSERT_MAIN_THREAD("ZKWindowRoot::setDelegateWindowProvider");
    provider() = std::move(newProvider);
}

std::shared_ptr<tov::ViewController> rootViewController()
{
    TOV_ASSERT_MAIN_THREAD("ZKWindowRoot::rootViewController");
    if (const auto& delegateWindow = provider()) {
        if (auto window = delegateWindow())
            return window->rootViewController();
    }
    if (auto window = tov::Application::shared().keyWindow())
        return window->rootViewController();
    return nullptr;
}

}
