// Every settings test starts with a fresh settings hub and application, on a phone, with
// the app's images, as a new process would.

#include "frame/hub/ZKSettingsConfig.h"
#include "frame/screen/ZKScreenRouter.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/services/PromptPresenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"

namespace {

const bool registered = [] {
    tov::test::addTestStartHook([] {
        ZKSettingsConfig::resetShareInstance();
        tov::ImageResources::setResourceRoot(tov::Bundle::main()->bundlePath());
    });
    tov::test::addTestEndHook([] {
        ZKSettingsConfig::resetShareInstance();
        ZKScreenRouter::shared().reset();
        tov::Application::shared().reset();
        tov::PromptPresenter::setDefaultPresenter(nullptr);
        tov::Screen::main().configure(tov::Screen::phone());
        tov::NavigationBar::appearance() = {};
    });
    return true;
}();

}
