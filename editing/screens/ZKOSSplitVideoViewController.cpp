#include "editing/screens/ZKOSSplitVideoViewController.h"

#include "frame/ZKAppLocalizeEoesUtil.h"
#include "platform/ui/SystemColor.h"

std::shared_ptr<ZKOSSplitVideoViewController> ZKOSSplitVideoViewController::create()
{
    return std::shared_ptr<ZKOSSplitVideoViewController>(new ZKOSSplitVideoViewController());
}

void ZKOSSplitVideoViewController::viewDidLoad()
{
    ZKBaseViewController::viewDidLoad();
    setTitle(ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("Split Video", "Split Video"));
    view()->setBackgroundColor(tov::SystemColor::systemBackground());
}
