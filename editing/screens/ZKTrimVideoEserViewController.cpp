#include "editing/screens/ZKTrimVideoEserViewController.h"

#include "frame/ZKAppLocalizeEoesUtil.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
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
    if (!m_isCompressTrim)
        return;
    std::weak_ptr<ZKTrimVideoEserViewController> weak = std::static_pointer_cast<ZKTrimVideoEserViewController>(shared_from_this());
    navigationItem()->setRightBarButtonItem(tov::BarButtonItem::createWithSystemItem(tov::BarButtonSystemItem::Done, [weak](auto&) {
        if (auto screen = weak.lock())
            screen->onCompressTrimDoneButtonTouched();
    }));
    navigationItem()->setLeftBarButtonItem(tov::BarButtonItem::createWithSystemItem(tov::BarButtonSystemItem::Cancel, [weak](auto&) {
        if (auto screen = weak.lock())
            screen->onCompressTrimCancelButtonTouched();
    }));
}

void ZKTrimVideoEserViewController::onCompressTrimDoneButtonTouched()
{
    TOV_ASSERT_MAIN_THREAD("ZKTrimVideoEserViewController::onCompressTrimDoneButtonTouched");
    // FIXME: stop the timeline's playback here once the screen plays the video.
    auto self = std::static_pointer_cast<ZKTrimVideoEserViewController>(shared_from_this());
    dismissViewController(true);
    if (auto receiver = m_delegate.lock())
        receiver->trimVideoViewControllerDoneButtonTouched(*self);
}

void ZKTrimVideoEserViewController::onCompressTrimCancelButtonTouched()
{
    dismissViewController(true);
}
