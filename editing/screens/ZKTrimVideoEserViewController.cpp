#include "editing/screens/ZKTrimVideoEserViewController.h"

#include "frame/ZKAppLocalizeEoesUtil.h"
#include "platform/ui/SystemColor.h"

std::shared_ptr<ZKTrimVideoEserViewController> ZKTrimVideoEserViewController::create()
{
    return std::shared_ptr<ZKTrimVideoEserViewController>(new ZKTrimVideoEserViewController());
}

void ZKTrimVideoEserViewController::viewDidLoad()
{
    ZKBaseViewController::viewDidLoad();
    setTitle(ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("Trim video", "Trim video"));
    view()->setBackgroundColor(tov::SystemColor::systemBackground());
}
