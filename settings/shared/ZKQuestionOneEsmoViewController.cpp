/*
 * Builds one scrolling help page from views that are made on demand, then stacks them by computed
 * frames. viewDidLoad pins the scroll view and adds the elements. Each later layout pass walks
 * from the title downwards, starts an element from the bottom edge of the one before it, and ends
 * by setting the content height. ZKHelpPageEsmoLayout makes the views and measures them, so this
 * class holds the order, the gaps and the texts. The bottom constraint stored at load is what
 * later banner heights act on.
 */
#include "settings/shared/ZKQuestionOneEsmoViewController.h"

#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "platform/ui/SystemColor.h"
#include "settings/shared/ZKHelpPageEsmoLayout.h"

#include <algorithm>

namespace {

// The guide pictures stand 40 points in from the left and are at most 350 wide, also
// on wide screens.
constexpr double kImageLeft = 40;
// Taken off the scroll view's width before the cap, 40 points for each side. A width of 390 gives
// a 310 wide picture; from 430 upwards it stays at 350.
constexpr double kImageSideRoom = 80;
constexpr double kMaximumImageWidth = 350;

// The English text is both lookup key and fallback, so rewording it here also changes the key.
std::string appText(const char* text)
{
    return ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault(text, text);
}

}

std::shared_ptr<ZKQuestionOneEsmoViewController> ZKQuestionOneEsmoViewController::create()
{
    // The constructor is protected, which std::make_shared could not reach; a new expression
    // inside the class can.
    return std::shared_ptr<ZKQuestionOneEsmoViewController>(new ZKQuestionOneEsmoViewController());
}

// titleLabel() calls this virtual when it makes the label, so a subclass changes the title by
// overriding this alone.
std::string ZKQuestionOneEsmoViewController::pageTitle() const
{
    return appText("How to free up storage space quickly?");
}

const std::shared_ptr<tov::ScrollView>& ZKQuestionOneEsmoViewController::scrollView()
{
    if (!m_scrollView)
        m_scrollView = ZKHelpPageEsmoLayout::makeScrollView();
    return m_scrollView;
}

const std::shared_ptr<tov::Label>& ZKQuestionOneEsmoViewController::titleLabel()
{
    if (!m_titleLabel)
        m_titleLabel = ZKHelpPageEsmoLayout::makeTitleLabel(pageTitle());
    return m_titleLabel;
}

const std::shared_ptr<tov::View>& ZKQuestionOneEsmoViewController::lineView()
{
    if (!m_lineView)
        m_lineView = ZKHelpPageEsmoLayout::makeLineView();
    return m_lineView;
}

const std::shared_ptr<tov::Label>& ZKQuestionOneEsmoViewController::oneLabel()
{
    if (!m_oneLabel) {
        m_oneLabel = ZKHelpPageEsmoLayout::makeTextLabel(appText("Select photos in the 'Recently Deleted' album to delete "
                                                                 "again. These photos will be permanently deleted to free up "
                                                                 "storage space"));
    }
    return m_oneLabel;
}

const std::shared_ptr<tov::ImageView>& ZKQuestionOneEsmoViewController::oneImageView()
{
    if (!m_oneImageView)
        m_oneImageView = ZKHelpPageEsmoLayout::makeGuideImageView("zkos_eoes_freeup_space_guide1");
    return m_oneImageView;
}

const std::shared_ptr<tov::ImageView>& ZKQuestionOneEsmoViewController::twoImageView()
{
    if (!m_twoImageView)
        m_twoImageView = ZKHelpPageEsmoLayout::makeGuideImageView("zkos_eoes_freeup_space_guide2");
    return m_twoImageView;
}

double ZKQuestionOneEsmoViewController::heightForText(const tov::Label& label)
{
    return ZKHelpPageEsmoLayout::heightForText(label, view()->bounds().width() - ZKHelpPageEsmoLayout::kTextMargins);
}

void ZKQuestionOneEsmoViewController::viewDidLoad()
{
    ZKBaseViewController::viewDidLoad();
    view()->setBackgroundColor(tov::SystemColor::systemBackground());
    m_scrollViewBottomConstraint = ZKHelpPageEsmoLayout::pinToSafeArea(*view(), scrollView());
    // The list type is spelled out because the accessors return pointers to different view
    // classes, from which no common type would be deduced.
    for (const auto& element : std::initializer_list<std::shared_ptr<tov::View>> { titleLabel(), lineView(), oneLabel(),
             oneImageView(), twoImageView() })
        scrollView()->addSubview(element);
}

void ZKQuestionOneEsmoViewController::viewDidLayoutSubviews()
{
    ZKBaseViewController::viewDidLayoutSubviews();
    const double width = scrollView()->bounds().width();
    const double textWidth = width - ZKHelpPageEsmoLayout::kTextMargins;
    const double imageWidth = std::min(width - kImageSideRoom, kMaximumImageWidth);
    // The order of these calls matters: a frame reads maxY() of the one set just before, and would
    // otherwise use the position from the previous pass.
    titleLabel()->setFrame({ 16, 20, textWidth, heightForText(*titleLabel()) });
    lineView()->setFrame({ 16, titleLabel()->frame().maxY(), textWidth, 0.5 });
    oneLabel()->setFrame({ 16, lineView()->frame().maxY() + 10, textWidth, heightForText(*oneLabel()) });
    oneImageView()->setFrame({ kImageLeft, oneLabel()->frame().maxY() + 10, imageWidth,
        ZKHelpPageEsmoLayout::heightForImage(*oneImageView(), imageWidth) });
    twoImageView()->setFrame({ kImageLeft, oneImageView()->frame().maxY() + 18, imageWidth,
        ZKHelpPageEsmoLayout::heightForImage(*twoImageView(), imageWidth) });
    // The content width of 0 leaves nothing to scroll sideways; the height keeps 20 points free
    // under the last picture.
    scrollView()->setContentSize({ 0, twoImageView()->frame().maxY() + 20 });
}

void ZKQuestionOneEsmoViewController::setBannerAdViewHeight(double height)
{
    ZKHelpPageEsmoLayout::followBanner(m_scrollViewBottomConstraint.get(), height);
}
