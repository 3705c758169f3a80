/*
 * Shows a scrolling page with a title, a separator and three steps stacked from top to bottom.
 * Each getter makes its view on first call and returns the same one afterwards, so viewDidLoad and
 * the layout pass share them without a separate setup step. viewDidLoad pins the scroll view and
 * adds the views without frames; viewDidLayoutSubviews then measures the texts and places each
 * view below the one before it.
 */
#include "settings/shared/ZKFreeUpEsmoViewController.h"

#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "platform/ui/SystemColor.h"
#include "settings/shared/ZKHelpPageEsmoLayout.h"

namespace {

std::string appText(const char* text)
{
    return ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault(text, text);
}

// A step's text after its keycap digit: the digit, the emoji presentation selector
// U+FE0F and the combining keycap U+20E3, then a space.
std::string step(const char* digit, const char* text)
{
    return std::string(digit) + "\xEF\xB8\x8F\xE2\x83\xA3 " + appText(text);
}

}

std::shared_ptr<ZKFreeUpEsmoViewController> ZKFreeUpEsmoViewController::create()
{
    return std::shared_ptr<ZKFreeUpEsmoViewController>(new ZKFreeUpEsmoViewController());
}

const std::shared_ptr<tov::ScrollView>& ZKFreeUpEsmoViewController::scrollView()
{
    if (!m_scrollView)
        m_scrollView = ZKHelpPageEsmoLayout::makeScrollView();
    return m_scrollView;
}

// The title is localized once, when the label is made; later calls return the label with that text
// unchanged.
const std::shared_ptr<tov::Label>& ZKFreeUpEsmoViewController::titleLabel()
{
    if (!m_titleLabel)
        m_titleLabel = ZKHelpPageEsmoLayout::makeTitleLabel(appText("How to free up storage space?"));
    return m_titleLabel;
}

const std::shared_ptr<tov::View>& ZKFreeUpEsmoViewController::lineView()
{
    if (!m_lineView)
        m_lineView = ZKHelpPageEsmoLayout::makeLineView();
    return m_lineView;
}

const std::shared_ptr<tov::Label>& ZKFreeUpEsmoViewController::oneLabel()
{
    if (!m_oneLabel)
        m_oneLabel = ZKHelpPageEsmoLayout::makeTextLabel(step("1", "Select the larger video in the album"));
    return m_oneLabel;
}

const std::shared_ptr<tov::Label>& ZKFreeUpEsmoViewController::twoLabel()
{
    if (!m_twoLabel)
        m_twoLabel = ZKHelpPageEsmoLayout::makeTextLabel(step("2", "Compress video, save compressed video"));
    return m_twoLabel;
}

const std::shared_ptr<tov::Label>& ZKFreeUpEsmoViewController::threeLabel()
{
    if (!m_threeLabel) {
        m_threeLabel = ZKHelpPageEsmoLayout::makeTextLabel(
            step("3", "Delete the original video, then select the video in the 'Recently Deleted' album to delete again"));
    }
    return m_threeLabel;
}

double ZKFreeUpEsmoViewController::heightForText(const tov::Label& label)
{
    // A view 390 wide, for example, has its texts measured at 358, that is 390 less the 32 of both
    // margins.
    return ZKHelpPageEsmoLayout::heightForText(label, view()->bounds().width() - ZKHelpPageEsmoLayout::kTextMargins);
}

void ZKFreeUpEsmoViewController::viewDidLoad()
{
    ZKBaseViewController::viewDidLoad();
    view()->setBackgroundColor(tov::SystemColor::systemBackground());
    m_scrollViewBottomConstraint = ZKHelpPageEsmoLayout::pinToSafeArea(*view(), scrollView());
    // The list's type is spelled out because it mixes labels with a plain view, and no common
    // element type could be deduced from them.
    for (const auto& element : std::initializer_list<std::shared_ptr<tov::View>> { titleLabel(), lineView(), oneLabel(),
             twoLabel(), threeLabel() })
        scrollView()->addSubview(element);
}

void ZKFreeUpEsmoViewController::viewDidLayoutSubviews()
{
    ZKBaseViewController::viewDidLayoutSubviews();
    const double textWidth = scrollView()->bounds().width() - ZKHelpPageEsmoLayout::kTextMargins;
    // The order matters, as each frame starts from the bottom edge of the one set before. With a
    // measured title height of 41, the title spans 20 to 61, the line ends at 61.5 and the first
    // step starts at 71.5.
    titleLabel()->setFrame({ 16, 20, textWidth, heightForText(*titleLabel()) });
    lineView()->setFrame({ 16, titleLabel()->frame().maxY(), textWidth, 0.5 });
    oneLabel()->setFrame({ 16, lineView()->frame().maxY() + 10, textWidth, heightForText(*oneLabel()) });
    twoLabel()->setFrame({ 16, oneLabel()->frame().maxY() + 10, textWidth, heightForText(*twoLabel()) });
    threeLabel()->setFrame({ 16, twoLabel()->frame().maxY() + 10, textWidth, heightForText(*threeLabel()) });
    // The zero width leaves nothing to scroll sideways; the height follows the last step and
    // leaves 20 points below it.
    scrollView()->setContentSize({ 0, threeLabel()->frame().maxY() + 20 });
}

void ZKFreeUpEsmoViewController::setBannerAdViewHeight(double height)
{
    ZKHelpPageEsmoLayout::followBanner(m_scrollViewBottomConstraint.get(), height);
}
