#include "editing/screens/ZKSpeedVideoViewController.h"

#include "frame/ZKAppLocalizeEoesUtil.h"
#include "platform/ui/SystemColor.h"

std::shared_ptr<ZKSpeedVideoViewController> ZKSpeedVideoViewController::create()
{
    return std::shared_ptr<ZKSpeedVideoViewController>(new ZKSpeedVideoViewController());
}

void ZKSpeedVideoViewController::viewDidLoad()
{
    ZKBaseViewController::viewDidLoad();
    setTitle(ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("Video Speed", "Video Speed"));
    view()->setBackgroundColor(tov::SystemColor::systemBackground());
}
