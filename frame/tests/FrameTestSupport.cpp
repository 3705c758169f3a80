// Every frame test starts with a fresh settings hub and a fresh application, as a new
// process would.

#include "frame/ZKSettingsConfig.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/services/PromptPresenter.h"
#include "platform/ui/Application.h"

namespace {

const bool registered = [] {
    tov::test::addTestStartHook([] { ZKSettingsConfig::resetShareInstance(); });
    tov::test::addTestEndHook([] {
        ZKSettingsConfig::resetShareInstance();
        tov::Application::shared().reset();
        tov::Locale::setRegionOverride(std::nullopt);
        tov::PromptPresenter::setDefaultPresenter(nullptr);
    });
    return true;
}();

}
