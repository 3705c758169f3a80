/*
 * Shows how full the device's storage is, as a text, a coloured bar and a link line, and passes a
 * tap to its delegate. The figures are read once, in the constructor, so a new view is needed to
 * refresh them. layoutSubviews only places the three parts from the current width.
 */
#include "settings/screens/ZKToolsMemoryEsmoView.h"

#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKColorConstructors.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/base/ZKMemoryEorsUtil.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TapGestureRecognizer.h"

std::shared_ptr<ZKToolsMemoryEsmoView> ZKToolsMemoryEsmoView::create(const tov::Rect& frame)
{
    auto view = View::make<ZKToolsMemoryEsmoView>(frame);
    // The view owns the recognizer and the recognizer owns this closure, so a strong capture would
    // keep the view alive for good.
    std::weak_ptr<ZKToolsMemoryEsmoView> weak = view;
    // The whole strip answers, not only the link.
    view->addGestureRecognizer(tov::TapGestureRecognizer::create([weak](tov::GestureRecognizer& tap) {
        auto self = weak.lock();
        if (self && tap.state() == tov::GestureState::Ended)
            self->onFreeUpLabelTapped();
    }));
    return view;
}

// The bar's first frame is provisional: layoutSubviews replaces it with one 4 points high. One
// reading of the ratio sets both the fill and the colours, so the two cannot disagree.
ZKToolsMemoryEsmoView::ZKToolsMemoryEsmoView()
    : m_remainingSpaceLabel(tov::Label::create())
    , m_progressBar(ZKGradientProgressEsmoBar::create({ 0, 0, 200, 30 }))
    , m_describeLabel(tov::Label::create())
{
    const float ratio = ZKMemoryEorsUtil::usedSpaceRatioInFloat();
    m_progressBar->setProgress(ratio);
    m_progressBar->setProgressTintColors(calculateColorsWithPercent(ratio));
    m_progressBar->setTrackTintColor(tov::SystemColor::systemGray());
    m_progressBar->layer()->setCornerRadius(2);
    m_progressBar->setClipsToBounds(true);
    addSubview(m_progressBar);

    const std::string freeSpace = ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Free space", "Free space");
    m_remainingSpaceLabel->setText(freeSpace + ": " + ZKMemoryEorsUtil::freeDiskSpaceInString());
    m_remainingSpaceLabel->setFont(tov::Font::systemFont(16));
    m_remainingSpaceLabel->setAdjustsFontSizeToFitWidth(true);
    m_remainingSpaceLabel->setMinimumScaleFactor(0.3);
    addSubview(m_remainingSpaceLabel);

    static constexpr const char* kLink = "How to free up storage space?";
    m_describeLabel->setText(ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault(kLink, kLink) + " >");
    m_describeLabel->setFont(tov::Font::systemFont(15));
    m_describeLabel->setAdjustsFontSizeToFitWidth(true);
    m_describeLabel->setMinimumScaleFactor(0.3);
    m_describeLabel->setNumberOfLines(0);
    m_describeLabel->setTextAlignment(tov::TextAlignment::Left);
    m_describeLabel->setTextColor(ZKColorConstructors::colorWithHexRGB("#0076FF"));
    m_describeLabel->userInteractionEnabled = true;
    addSubview(m_describeLabel);
}

// A ratio of 0.5 gives green to yellow. The bar spreads the colours over its filled part, so at
// 0.9 red sits at the end of the fill, not at the end of the track.
std::vector<tov::Color> ZKToolsMemoryEsmoView::calculateColorsWithPercent(float ratio)
{
    // Compared in single precision: widened to double, a ratio of exactly 0.3 or 0.8
    // (as a float) lies just above the double bound and would take the next band.
    if (ratio <= 0.3f)
        return { tov::Color::green() };
    if (ratio <= 0.8f)
        return { tov::Color::green(), tov::Color::yellow() };
    return { tov::Color::green(), tov::Color::yellow(), tov::Color::orange(), tov::Color::red() };
}

void ZKToolsMemoryEsmoView::onFreeUpLabelTapped()
{
    // Without a living delegate the tap has no effect.
    if (auto listener = delegate())
        listener->toolsMemoryViewFreeUpLabelTapped(*this);
}

void ZKToolsMemoryEsmoView::layoutSubviews()
{
    View::layoutSubviews();
    // Margins of 16 on both sides: a width of 320 leaves 288. Downwards, the text takes 8 to 48,
    // the bar 56 to 60 and the link 60 to 100.
    const double w = bounds().width() - 32;
    m_remainingSpaceLabel->setFrame({ 16, 8, w, 40 });
    m_progressBar->setFrame({ 16, m_remainingSpaceLabel->frame().maxY() + 8, w, 4 });
    m_describeLabel->setFrame({ 16, m_progressBar->frame().maxY(), w, 40 });
}
