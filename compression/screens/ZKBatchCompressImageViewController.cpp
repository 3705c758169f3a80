#include "compression/screens/ZKBatchCompressImageViewController.h"

#include "frame/ZKAppLocalizeEoesUtil.h"
#include "platform/ui/SystemColor.h"

std::shared_ptr<ZKBatchCompressImageViewController> ZKBatchCompressImageViewController::create()
{
    return std::shared_ptr<ZKBatchCompressImageViewController>(new ZKBatchCompressImageViewController());
}

void ZKBatchCompressImageViewController::viewDidLoad()
{
    ZKBaseViewController::viewDidLoad();
    setTitle(ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("Batch Image Compression", "Batch Image Compression"));
    view()->setBackgroundColor(tov::SystemColor::systemBackground());
}
