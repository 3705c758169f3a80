#pragma once

// A view that shows text: plain or attributed, with a font, colour, alignment, a
// line limit (1 by default, 0 for any), truncation or clipping, and shrink-to-fit
// (the font shrinks down to minimumScaleFactor of its size until the text fits).
// The text is centred vertically in the bounds. Main thread only.

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/View.h"

namespace tov {

class Label : public View {
public:
    static std::shared_ptr<Label> create(const Rect& frame = {});
    std::string className() const override { return "Label"; }

    const std::string& text() const { return m_text.string(); }
    void setText(const std::string& text);
    // Runs without a font or colour use the label's.
    const AttributedString& attributedText() const { return m_text; }
    void setAttributedText(const AttributedString& text);
    const Font& font() const { return m_font; }
    void setFont(const Font& font);
    const Color& textColor() const { return m_textColor; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode);
    bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSize; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    double minimumScaleFactor() const { return m_minimumScaleFactor; }
    void setMinimumScaleFactor(double factor);

    // The font size the text is drawn at in the current bounds (after shrinking).
    double effectiveFontSize() const;
    // Whether the text, as drawn in the current bounds, is cut off.
    bool isTruncated() const;
    // Where the drawn text's ink lies in the bounds' coordinates (it may reach past
    // them when the text does not fit); empty without text.
    Rect drawnTextRect() const;
    // The size the text takes as drawn in the current bounds: its lines' width (past
    // the bounds for a clipped line) and height.
    Size drawnTextSize() const;
    // The box of the character at a byte index of the text as drawn, in the bounds'
    // coordinates.
    Rect drawnCharacterRect(size_t index) const;

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;
    std::string visibleText() const override { return m_text.string(); }

protected:
    friend class View;
    Label();

private:
    std::unique_ptr<TextLayout> layoutFor(double width, double fontSize) const;
    // Where drawRect puts the layout's top-left.
    Point drawingOrigin(const TextLayout& layout) const;
    void changed();

    AttributedString m_text;
    Font m_font;
    Color m_textColor;
    TextAlignment m_alignment { TextAlignment::Natural };
    int m_numberOfLines { 1 };
    LineBreakMode m_lineBreakMode { LineBreakMode::TruncateTail };
    bool m_adjustsFontSize { false };
    double m_minimumScaleFactor { 0 };
};

} // namespace tov
