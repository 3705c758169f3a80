#include "editing/screens/ZKCropVideoEserViewController.h"

#include "frame/ZKAppLocalizeEoesUtil.h"
#include "platform/ui/SystemColor.h"

std::shared_ptr<ZKCropVideoEserViewController> ZKCropVideoEserViewController::create()
{
    return std::shared_ptr<ZKCropVideoEserViewController>(new ZKCropVideoEserViewController());
}

void ZKCropVideoEserViewController::viewDidLoad()
{
    ZKBaseViewController::viewDidLoad();
    setTitle(ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("Crop Video", "Crop Video"));
    view()->setBackgroundColor(tov::SystemColor::systemBackground());
}
