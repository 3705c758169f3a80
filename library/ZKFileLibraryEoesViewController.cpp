/*
 * Creates the screen and, once its view loads, sets the title and background. The factory uses
 * plain new because the constructor is protected, which std::make_shared can't reach.
 */
#include "library/ZKFileLibraryEoesViewController.h"

#include "frame/ZKAppLocalizeEoesUtil.h"
#include "platform/ui/SystemColor.h"

std::shared_ptr<ZKFileLibraryEoesViewController> ZKFileLibraryEoesViewController::create()
{
    return std::shared_ptr<ZKFileLibraryEoesViewController>(new ZKFileLibraryEoesViewController());
}

void ZKFileLibraryEoesViewController::viewDidLoad()
{
    ZKBaseViewController::viewDidLoad();
    setTitle(ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("My Creation", "My Creation"));
    view()->setBackgroundColor(tov::SystemColor::systemBackground());
}
