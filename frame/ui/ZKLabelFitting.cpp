/*
 * Measures a label's text with a text layout and writes the result back into the label's frame.
 * The fitting functions differ in which measured sides they use and which they copy from the
 * current frame. Apart from these, one factory builds labels that keep their frame and shrink
 * their font instead.
 */
#include "frame/ui/ZKLabelFitting.h"

#include "platform/ui/Label.h"
#include "platform/ui/TextLayout.h"

namespace ZKLabelFitting {

namespace {

// maxWidth 0 means no limit, as TextLayout reads it.
tov::Size measure(const tov::Label& label, double maxWidth)
{
    // An empty text counts as 0 x 0, so fitting collapses the fitted side instead of leaving its
    // old value.
    if (label.text().empty())
        return {};
    tov::TextLayout layout(label.attributedText(), label.font(), label.textColor(), maxWidth, 0, tov::LineBreakMode::WordWrap,
        tov::TextAlignment::Left);
    return layout.size();
}

void setFrameSize(tov::Label& label, tov::Size size)
{
    tov::Rect frame = label.frame();
    frame.size = size;
    label.setFrame(frame);
}

}

void adjustsWidthToFitText(tov::Label& label, double maxWidth)
{
    setFrameSize(label, { measure(label, maxWidth).width, label.frame().size.height });
}

void adjustsWidthToFitText(tov::Label& label)
{
    adjustsWidthToFitText(label, 0);
}

void adjustsSizeToFitText(tov::Label& label, double maxWidth)
{
    setFrameSize(label, measure(label, maxWidth));
}

void adjustsHeightToFitText(tov::Label& label)
{
    // Measured without a width limit, so the label's current width does not make the text wrap
    // here.
    setFrameSize(label, { label.frame().size.width, measure(label, 0).height });
}

std::shared_ptr<tov::Label> shrinkingLabel(double size, tov::FontWeight weight, const tov::Color& color)
{
    auto label = tov::Label::create();
    label->setFont(tov::Font::systemFont(size, weight));
    label->setTextColor(color);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.5);
    return label;
}

}
