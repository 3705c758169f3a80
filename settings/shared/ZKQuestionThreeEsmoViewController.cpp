/*
 * Shows a scrolling help page whose picture stands between two texts, with the elements made on
 * first use and placed by frames. Loading pins the scroll view, keeps its bottom constraint and
 * adds the elements once; layout then recomputes the frames from the current width, top to bottom,
 * whenever the view lays out its subviews. Because positions are chained through maxY(), a longer
 * translation or a missing picture shifts what follows without further code. The banner height
 * reaches the page only through the stored constraint.
 */
#include "settings/shared/ZKQuestionThreeEsmoViewController.h"

#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "platform/ui/SystemColor.h"
#include "settings/shared/ZKHelpPageEsmoLayout.h"

#include <algorithm>

namespace {

// The guide picture stands 40 points in from the left and is at most 350 wide.
constexpr double kImageLeft = 40;
// Leaves 40 points on both sides until the cap applies. At a width of 500 the picture is 350 wide,
// not 420, and 110 points stay free on its right.
constexpr double kImageSideRoom = 80;
constexpr double kMaximumImageWidth = 350;

std::string appText(const char* text)
{
    return ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault(text, text);
}

}

std::shared_ptr<ZKQuestionThreeEsmoViewController> ZKQuestionThreeEsmoViewController::create()
{
    return std::shared_ptr<ZKQuestionThreeEsmoViewController>(new ZKQuestionThreeEsmoViewController());
}

const std::shared_ptr<tov::ScrollView>& ZKQuestionThreeEsmoViewController::scrollView()
{
    if (!m_scrollView)
        m_scrollView = ZKHelpPageEsmoLayout::makeScrollView();
    return m_scrollView;
}

const std::shared_ptr<tov::Label>& ZKQuestionThreeEsmoViewController::titleLabel()
{
    // The question mark is the full-width character U+FF1F and is part of the key; an ASCII one
    // would make a different key.
    if (!m_titleLabel)
        m_titleLabel = ZKHelpPageEsmoLayout::makeTitleLabel(appText("How to Reduce video File Size Without Losing Quality？"));
    return m_titleLabel;
}

const std::shared_ptr<tov::View>& ZKQuestionThreeEsmoViewController::lineView()
{
    if (!m_lineView)
        m_lineView = ZKHelpPageEsmoLayout::makeLineView();
    return m_lineView;
}

const std::shared_ptr<tov::Label>& ZKQuestionThreeEsmoViewController::oneLabel()
{
    if (!m_oneLabel) {
        // The two sentences are looked up separately and joined afterwards, so the line break
        // belongs to neither key.
        m_oneLabel = ZKHelpPageEsmoLayout::makeTextLabel(appText("Recommended resolution 720P, frame rate 25FPS, bit rate 1.5Mbps")
            + "\n" + appText("File size is greatly affected by bitrate, setting a lower value will result in less clear video"));
    }
    return m_oneLabel;
}

const std::shared_ptr<tov::ImageView>& ZKQuestionThreeEsmoViewController::oneImageView()
{
    if (!m_oneImageView)
        m_oneImageView = ZKHelpPageEsmoLayout::makeGuideImageView("zkos_eoes_good_compress_quality_guide");
    return m_oneImageView;
}

const std::shared_ptr<tov::Label>& ZKQuestionThreeEsmoViewController::twoLabel()
{
    if (!m_twoLabel) {
        // The adjacent literals form a single key, so the spaces at their ends are part of it.
        m_twoLabel = ZKHelpPageEsmoLayout::makeTextLabel(appText("Videos with high motion or fast-paced action scenes typically "
                                                                 "necessitate higher bitrates to prevent motion blur and "
                                                                 "maintain clarity"));
    }
    return m_twoLabel;
}

double ZKQuestionThreeEsmoViewController::heightForText(const tov::Label& label)
{
    // The wrap width comes from the page's view, while the label frames take theirs from the
    // scroll view; the heights fit as long as both are equally wide.
    return ZKHelpPageEsmoLayout::heightForText(label, view()->bounds().width() - ZKHelpPageEsmoLayout::kTextMargins);
}

void ZKQuestionThreeEsmoViewController::viewDidLoad()
{
    ZKBaseViewController::viewDidLoad();
    view()->setBackgroundColor(tov::SystemColor::systemBackground());
    // Kept because setBannerAdViewHeight moves the scroll view's end through this constraint.
    m_scrollViewBottomConstraint = ZKHelpPageEsmoLayout::pinToSafeArea(*view(), scrollView());
    for (const auto& element : std::initializer_list<std::shared_ptr<tov::View>> { titleLabel(), lineView(), oneLabel(),
             oneImageView(), twoLabel() })
        scrollView()->addSubview(element);
}

void ZKQuestionThreeEsmoViewController::viewDidLayoutSubviews()
{
    ZKBaseViewController::viewDidLayoutSubviews();
    const double width = scrollView()->bounds().width();
    const double textWidth = width - ZKHelpPageEsmoLayout::kTextMargins;
    const double imageWidth = std::min(width - kImageSideRoom, kMaximumImageWidth);
    titleLabel()->setFrame({ 16, 20, textWidth, heightForText(*titleLabel()) });
    lineView()->setFrame({ 16, titleLabel()->frame().maxY(), textWidth, 0.5 });
    oneLabel()->setFrame({ 16, lineView()->frame().maxY() + 10, textWidth, heightForText(*oneLabel()) });
    // A picture without an image gets height 0 but keeps both gaps, so the second text then starts
    // 20 points below the first.
    oneImageView()->setFrame({ kImageLeft, oneLabel()->frame().maxY() + 10, imageWidth,
        ZKHelpPageEsmoLayout::heightForImage(*oneImageView(), imageWidth) });
    twoLabel()->setFrame({ 16, oneImageView()->frame().maxY() + 10, textWidth, heightForText(*twoLabel()) });
    scrollView()->setContentSize({ 0, twoLabel()->frame().maxY() + 20 });
}

void ZKQuestionThreeEsmoViewController::setBannerAdViewHeight(double height)
{
    ZKHelpPageEsmoLayout::followBanner(m_scrollViewBottomConstraint.get(), height);
}
