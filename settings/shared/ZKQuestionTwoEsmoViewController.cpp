/*
 * Gives the inherited page another title: the base class's titleLabel() calls the pageTitle()
 * override, while loading, layout and banner handling run unchanged in the base class.
 */
#include "settings/shared/ZKQuestionTwoEsmoViewController.h"

#include "frame/base/ZKAppLocalizeEoesUtil.h"

std::shared_ptr<ZKQuestionTwoEsmoViewController> ZKQuestionTwoEsmoViewController::create()
{
    return std::shared_ptr<ZKQuestionTwoEsmoViewController>(new ZKQuestionTwoEsmoViewController());
}

std::string ZKQuestionTwoEsmoViewController::pageTitle() const
{
    static constexpr const char* kTitle = "Why didn't the storage space increase after deleting the original video?";
    return ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault(kTitle, kTitle);
}
