/*
 * Creates the screen and, when its view loads, lets the base class set up first, then applies the
 * localised title and the system background colour.
 */
#include "settings/ZKSettingsEorsViewController.h"

#include "frame/ZKLocalizeEoesUtil.h"
#include "platform/ui/SystemColor.h"

std::shared_ptr<ZKSettingsEorsViewController> ZKSettingsEorsViewController::create()
{
    return std::shared_ptr<ZKSettingsEorsViewController>(new ZKSettingsEorsViewController());
}

void ZKSettingsEorsViewController::viewDidLoad()
{
    ZKBaseViewController::viewDidLoad();
    setTitle(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("More", "More"));
    view()->setBackgroundColor(tov::SystemColor::systemBackground());
}
