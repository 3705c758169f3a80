/*
 * Builds the strip above the library list and passes changes of the sort control on to the
 * delegate. The constructor makes and styles the views, and viewFromNib then connects the control,
 * a step that needs the finished shared pointer. The size label starts without text and is
 * reachable through its accessor.
 */
#include "library/screens/ZKFileLibHeadEoesView.h"

#include "frame/base/ZKLocalizeEoesUtil.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/SystemColor.h"

namespace {

// The English text serves both as the key and as the default.
std::string localized(const std::string& text) { return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault(text, text); }

constexpr double kSortControlWidth = 210;
constexpr double kSortControlHeight = 30;

}

std::shared_ptr<ZKFileLibHeadEoesView> ZKFileLibHeadEoesView::viewFromNib()
{
    auto header = tov::View::make<ZKFileLibHeadEoesView>(tov::Rect { 0, 0, 320, viewHeight() });
    // Weak, because the header holds the control and the control holds the action; a strong
    // pointer would close the circle and keep the header alive.
    std::weak_ptr<ZKFileLibHeadEoesView> weak = header;
    header->m_sortSegmentedControl->addAction(
        [weak](tov::Control& control) {
            // The cast holds because this action is added to the segmented control and to no
            // other.
            if (auto self = weak.lock())
                self->onSortSegmentedControlValueChanged(static_cast<tov::SegmentedControl&>(control));
        },
        tov::ControlEventValueChanged);
    return header;
}

ZKFileLibHeadEoesView::ZKFileLibHeadEoesView()
    : m_sortSegmentedControl(tov::SegmentedControl::create({ localized("Name"), localized("Category"), localized("Time") }))
    , m_leftSpaceTitleLabel(tov::Label::create())
    , m_leftSpaceSizeLabel(tov::Label::create())
{
    m_leftSpaceTitleLabel->setText(localized("Free space"));
    m_leftSpaceTitleLabel->setFont(tov::Font::systemFont(11));
    m_leftSpaceTitleLabel->setTextColor(tov::SystemColor::secondaryLabel());
    m_leftSpaceTitleLabel->setTextAlignment(tov::TextAlignment::Right);
    m_leftSpaceSizeLabel->setFont(tov::Font::systemFont(13, tov::FontWeight::Semibold));
    m_leftSpaceSizeLabel->setTextAlignment(tov::TextAlignment::Right);
    m_leftSpaceSizeLabel->setAdjustsFontSizeToFitWidth(true);
    m_leftSpaceSizeLabel->setMinimumScaleFactor(0.5);
    m_sortSegmentedControl->accessibilityIdentifier = "SortControl";
    addSubview(m_sortSegmentedControl);
    addSubview(m_leftSpaceTitleLabel);
    addSubview(m_leftSpaceSizeLabel);
}

void ZKFileLibHeadEoesView::layoutSubviews()
{
    tov::View::layoutSubviews();
    const double width = bounds().size.width;
    const double height = bounds().size.height;
    // Centred vertically: in a header 44 points high the control starts at (44 - 30) / 2 = 7.
    m_sortSegmentedControl->setFrame({ 12, (height - kSortControlHeight) / 2, kSortControlWidth, kSortControlHeight });
    // The texts start at 12 + 210 + 8 = 230, so a width of 320 leaves them 320 - 230 - 12 = 78
    // points. A header narrower than that start gets labels of width 0, not of a negative one.
    const double textX = 12 + kSortControlWidth + 8;
    const double textWidth = std::max(0.0, width - textX - 12);
    m_leftSpaceTitleLabel->setFrame({ textX, height / 2 - 16, textWidth, 14 });
    m_leftSpaceSizeLabel->setFrame({ textX, height / 2 - 1, textWidth, 17 });
}

void ZKFileLibHeadEoesView::onSortSegmentedControlValueChanged(tov::SegmentedControl& control)
{
    // Without a living delegate the change is ignored here; the control itself keeps its new
    // segment.
    if (auto target = delegate.lock())
        target->onCompressVideoSegmentedControlSortTouched(control);
}
