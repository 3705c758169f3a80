#pragma once

// A layer that draws text: an attributed string (its runs' fonts and colours win),
// a font and a foreground colour for the rest, an alignment within the bounds, and
// wrapping at the bounds' width when asked (one line per paragraph otherwise). The
// text's top-left is the bounds' top-left. preferredSize() is the size the text
// takes, as TextLayout measures it. Main thread only, like every layer.

#include "platform/graphics/Color.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextLayout.h"

#include <memory>

namespace tov {

class TextLayer : public Layer {
public:
    static std::shared_ptr<TextLayer> create();
    std::string className() const override { return "TextLayer"; }

    const AttributedString& string() const { return m_string; }
    void setString(AttributedString string);
    const Font& font() const { return m_font; }
    void setFont(const Font& font);
    const Color& foregroundColor() const { return m_foregroundColor; }
    void setForegroundColor(const Color& color);
    TextAlignment alignmentMode() const { return m_alignment; }
    void setAlignmentMode(TextAlignment alignment);
    bool isWrapped() const { return m_wrapped; }
    void setWrapped(bool wrapped);

    Size preferredSize() const;
    void drawInContext(GraphicsContext& context) override;

private:
    TextLayer();

    AttributedString m_string;
    Font m_font;
    Color m_foregroundColor { 1, 1, 1, 1 };
    TextAlignment m_alignment { TextAlignment::Natural };
    bool m_wrapped { false };
};

} // namespace tov
