// Every frame test starts with a fresh settings hub and a fresh application, as a new
// process would.

#include "frame/hub/ZKSettingsConfig.h"
#include "frame/shell/AppDelegate.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/services/PromptPresenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"
#include "settings/shared/ZKAskForRateEorsManager.h"

namespace {

// Registers one hook before and one after each test, once, while the program's statics are
// initialised; the bool exists only to make that happen. Together they clear the state that
// outlives a test.
const bool registered = [] {
    tov::test::addTestStartHook([] {
        ZKSettingsConfig::resetShareInstance();
        AppDelegate::resetInitialization();
        tov::ImageResources::setResourceRoot(tov::Bundle::main()->bundlePath());
    });
    // Undoes what tests change globally, such as the region, the presenter and the tablet screen,
    // so that the next test starts from a phone without overrides.
    tov::test::addTestEndHook([] {
        ZKSettingsConfig::resetShareInstance();
        tov::Application::shared().reset();
        tov::Locale::setRegionOverride(std::nullopt);
        tov::PromptPresenter::setDefaultPresenter(nullptr);
        ZKAskForRateEorsManager::resetShareInstance();
        AppDelegate::resetInitialization();
        tov::Screen::main().configure(tov::Screen::phone());
        tov::NavigationBar::appearance() = {};
    });
    return true;
}();

}
