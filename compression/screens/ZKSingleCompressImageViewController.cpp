#include "compression/screens/ZKSingleCompressImageViewController.h"

#include "frame/ZKAppLocalizeEoesUtil.h"
#include "platform/ui/SystemColor.h"

std::shared_ptr<ZKSingleCompressImageViewController> ZKSingleCompressImageViewController::create()
{
    return std::shared_ptr<ZKSingleCompressImageViewController>(new ZKSingleCompressImageViewController());
}

void ZKSingleCompressImageViewController::viewDidLoad()
{
    ZKBaseViewController::viewDidLoad();
    setTitle(ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("Compress Image", "Compress Image"));
    view()->setBackgroundColor(tov::SystemColor::systemBackground());
}
