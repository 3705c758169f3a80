/*
 * Draws an attributed string into a layer, on top of the layer's own content. The setters store a
 * value and ask for a redraw; the text layout is built anew for each measurement and drawing, so
 * no cached layout can go stale.
 */
#include "platform/ui/TextLayer.h"

#include "platform/ui/GraphicsContext.h"

namespace tov {

namespace {

// The platform's default text layer font size.
constexpr double kDefaultFontSize = 36;

} // namespace

std::shared_ptr<TextLayer> TextLayer::create() { return std::shared_ptr<TextLayer>(new TextLayer()); }

TextLayer::TextLayer()
    : m_font(Font::systemFont(kDefaultFontSize))
{
}

void TextLayer::setString(AttributedString string)
{
    m_string = std::move(string);
    setNeedsDisplay();
}

void TextLayer::setFont(const Font& font)
{
    m_font = font;
    setNeedsDisplay();
}

void TextLayer::setForegroundColor(const Color& color)
{
    m_foregroundColor = color;
    setNeedsDisplay();
}

void TextLayer::setAlignmentMode(TextAlignment alignment)
{
    m_alignment = alignment;
    setNeedsDisplay();
}

void TextLayer::setWrapped(bool wrapped)
{
    m_wrapped = wrapped;
    setNeedsDisplay();
}

// Measures with no width limit even when wrapping is on, so the result does not depend on the
// bounds.
Size TextLayer::preferredSize() const
{
    return TextLayout(m_string, m_font, m_foregroundColor, 0, 0, LineBreakMode::Clip, m_alignment).size();
}

void TextLayer::drawInContext(GraphicsContext& context)
{
    Layer::drawInContext(context);
    const Rect box = bounds();
    // Aligned within the bounds' width; wrapped at it only when asked.
    TextLayout layout(m_string, m_font, m_foregroundColor, m_wrapped ? box.size.width : 0, 0, m_wrapped ? LineBreakMode::WordWrap : LineBreakMode::Clip,
        m_alignment);
    // An unwrapped layout has no box width to align within, so the whole text is shifted instead.
    // In a box 100 wide, text 40 wide moves by 30 when centred and by 60 when right-aligned; wider
    // text gets a negative shift and starts left of the box.
    double x = box.origin.x;
    if (!m_wrapped && (m_alignment == TextAlignment::Center || m_alignment == TextAlignment::Right)) {
        double spare = box.size.width - layout.size().width;
        x += m_alignment == TextAlignment::Center ? spare / 2 : spare;
    }
    layout.draw(context.cairo(), { x, box.origin.y });
}

} // namespace tov
