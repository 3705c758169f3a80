#include "compression/screens/ZKCompressVideoEmslViewController.h"

#include "frame/ZKAppLocalizeEoesUtil.h"
#include "platform/ui/SystemColor.h"

std::shared_ptr<ZKCompressVideoEmslViewController> ZKCompressVideoEmslViewController::create()
{
    return std::shared_ptr<ZKCompressVideoEmslViewController>(new ZKCompressVideoEmslViewController());
}

void ZKCompressVideoEmslViewController::viewDidLoad()
{
    tov::ViewController::viewDidLoad();
    setTitle(ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("Tovanique", "Tovanique"));
    view()->setBackgroundColor(tov::SystemColor::systemBackground());
}
