#include "platform/ui/Label.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/SystemColor.h"

#include <cmath>

namespace tov {

namespace {

// The platform's default label font size.
constexpr double kDefaultFontSize = 17;
// Shrink-to-fit tries sizes this far apart (in points) between the full size and
// the minimum.
constexpr double kShrinkStep = 0.5;

}

std::shared_ptr<Label> Label::create(const Rect& frame)
{
    return make<Label>(frame);
}

Label::Label()
    : m_font(Font::systemFont(kDefaultFontSize))
    , m_textColor(SystemColor::label())
{
    userInteractionEnabled = false;
    setContentMode(ContentMode::Redraw);
}

void Label::changed()
{
    setNeedsDisplay();
    if (auto parent = superview())
        parent->setNeedsLayout();
}

// Cells and bars set the same texts again and again; only a change is drawn again.
void Label::setText(const std::string& text)
{
    AttributedString plain(text);
    if (plain == m_text)
        return;
    m_text = std::move(plain);
    changed();
}

void Label::setAttributedText(const AttributedString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    changed();
}

void Label::setFont(const Font& font)
{
    if (font == m_font)
        return;
    m_font = font;
    changed();
}

void Label::setTextColor(const Color& color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines)
{
    m_numberOfLines = std::max(0, lines);
    changed();
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    m_lineBreakMode = mode;
    changed();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    m_adjustsFontSize = adjusts;
    setNeedsDisplay();
}

void Label::setMinimumScaleFactor(double factor)
{
    m_minimumScaleFactor = std::clamp(factor, 0.0, 1.0);
    setNeedsDisplay();
}

std::unique_ptr<TextLayout> Label::layoutFor(double width, double fontSize) const
{
    // Attributed runs with their own font keep it, scaled like the label's.
    AttributedString text = m_text;
    if (fontSize != m_font.pointSize()) {
        AttributedString scaled(text.string());
        const double factor = fontSize / m_font.pointSize();
        for (const auto& run : text.runs()) {
            if (run.color)
                scaled.addColor(*run.color, run.start, run.length);
            if (run.font)
                scaled.addFont(run.font->withSize(run.font->pointSize() * factor), run.start, run.length);
        }
        text = scaled;
    }
    return std::make_unique<TextLayout>(text, m_font.withSize(fontSize), m_textColor, width, m_numberOfLines,
        m_lineBreakMode, m_alignment);
}

double Label::effectiveFontSize() const
{
    const double full = m_font.pointSize();
    if (!m_adjustsFontSize || m_minimumScaleFactor <= 0 || m_minimumScaleFactor >= 1 || m_text.string().empty())
        return full;
    const Size box = bounds().size;
    const double minimum = full * m_minimumScaleFactor;
    auto fits = [&](double size) {
        if (m_numberOfLines == 1)
            return layoutFor(0, size)->size().width <= box.width;
        auto layout = std::make_unique<TextLayout>(m_text, m_font.withSize(size), m_textColor, box.width, 0,
            LineBreakMode::WordWrap, m_alignment);
        return layout->size().height <= box.height && (m_numberOfLines == 0 || layout->lineCount() <= m_numberOfLines);
    };
    if (fits(full))
        return full;
    if (m_numberOfLines == 1) {
        // One line shrinks in proportion first, then steps down while it still overflows.
        const double natural = layoutFor(0, full)->size().width;
        double size = std::max(minimum, std::floor(full * box.width / natural / kShrinkStep) * kShrinkStep);
        while (size > minimum && !fits(size))
            size = std::max(minimum, size - kShrinkStep);
        return size;
    }
    double size = full;
    while (size > minimum && !fits(size))
        size = std::max(minimum, size - kShrinkStep);
    return size;
}

bool Label::isTruncated() const
{
    return layoutFor(bounds().width(), effectiveFontSize())->isTruncated();
}

Size Label::sizeThatFits(Size size) const
{
    if (m_text.string().empty())
        return { 0, 0 };
    const double width = m_numberOfLines == 1 ? 0 : size.width;
    return layoutFor(width, m_font.pointSize())->size();
}

Size Label::intrinsicContentSize() const
{
    return sizeThatFits({ m_numberOfLines == 1 ? 0 : bounds().width(), 0 });
}

Point Label::drawingOrigin(const TextLayout& layout) const
{
    const Rect b = bounds();
    // Centred vertically. One line stays centred even when its line is taller than the
    // bounds (a fallback font's tall line, a Japanese one in a label sized for Latin
    // text): its glyphs sit in the middle of that line, so they stay whole. Several
    // lines taller than the bounds start at the top, so that the first ones are read.
    const double spare = (b.height() - layout.size().height) / 2;
    return { b.minX(), b.minY() + (m_numberOfLines == 1 ? spare : std::max(0.0, spare)) };
}

Rect Label::drawnTextRect() const
{
    if (m_text.string().empty())
        return {};
    auto layout = layoutFor(bounds().width(), effectiveFontSize());
    const Rect ink = layout->inkRect();
    const Point origin = drawingOrigin(*layout);
    return ink.isEmpty() ? Rect() : ink.offsetBy(origin.x, origin.y);
}

Size Label::drawnTextSize() const
{
    if (m_text.string().empty())
        return {};
    return layoutFor(bounds().width(), effectiveFontSize())->size();
}

Rect Label::drawnCharacterRect(size_t index) const
{
    auto layout = layoutFor(bounds().width(), effectiveFontSize());
    const Point origin = drawingOrigin(*layout);
    return layout->characterRect(index).offsetBy(origin.x, origin.y);
}

void Label::drawRect(GraphicsContext& context, const Rect&)
{
    if (m_text.string().empty())
        return;
    auto layout = layoutFor(bounds().width(), effectiveFontSize());
    layout->draw(context.cairo(), drawingOrigin(*layout));
}

} // namespace tov
