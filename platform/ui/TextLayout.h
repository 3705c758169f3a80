#pragma once

// Lays out text with pango for measuring and drawing: wrapping within a width, a
// line limit, truncation (head, middle, tail) or clipping, alignment, and the
// attributed runs' colours and fonts. One point of text is one point of user space
// at any scale; metrics are not hinted, so a text measures the same at every scale.
// Short-lived, main thread only.

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"

#include <cairo.h>
#include <pango/pango.h>
#include <string>
#include <utility>
#include <vector>

namespace tov {

enum class TextAlignment { Left,
    Center,
    Right,
    Justified,
    Natural };

enum class LineBreakMode { WordWrap,
    CharWrap,
    Clip,
    TruncateHead,
    TruncateTail,
    TruncateMiddle };

class TextLayout {
public:
    // width <= 0: no width limit. numberOfLines 0: no line limit.
    TextLayout(const AttributedString& text, const Font& font, const Color& color, double width, int numberOfLines,
        LineBreakMode mode, TextAlignment alignment);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // The size the text takes (width up to the limit when one is given).
    Size size() const;
    int lineCount() const;
    // The byte offset in the text at which each line starts, first line first.
    std::vector<size_t> lineStarts() const;
    // True when text was cut off with an ellipsis.
    bool isTruncated() const;
    // Where the glyphs' ink lies, relative to the layout's top-left (empty for no ink).
    Rect inkRect() const;
    // The box of the character at a byte index of the text, relative to the layout's
    // top-left; its x is where the character is drawn, whatever the text's direction.
    Rect characterRect(size_t index) const;
    // Draws with the layout's top-left at the origin.
    void draw(cairo_t* cr, Point origin) const;
    // The characters of the text that no installed font can show (they draw as boxes).
    int missingGlyphCount() const;

    // The texts drawn since the last clear that had characters no installed font could
    // show, oldest first, each once (at most kMaxMissingGlyphReports), so that a test or
    // a developer can tell which texts a screen draws as boxes. Any thread.
    static constexpr size_t kMaxMissingGlyphReports = 64;
    static std::vector<std::string> textsWithMissingGlyphs();
    static void clearMissingGlyphReport();

    // A shared context for measuring without a surface (72 dpi, unhinted).
    static PangoContext* measuringContext();

private:
    // Builds the pango layout on a context (the measuring one, or a drawing one).
    // The layout in the system's language: its glyph forms and, in Japanese, lines
    // that break between phrases (PhraseBreaker), unless a phrase is wider than a line.
    PangoLayout* build(PangoContext* context) const;
    // phrases: byte ranges inside which no line breaks.
    PangoLayout* build(PangoContext* context, const std::string& language, const std::vector<std::pair<size_t, size_t>>& phrases) const;
    bool fitsOnALine(PangoContext* context, const std::string& text, const std::string& language) const;

    AttributedString m_text;
    Font m_font;
    Color m_color;
    double m_width;
    int m_numberOfLines;
    LineBreakMode m_mode;
    TextAlignment m_alignment;
    // Set while building when lines past the limit were left out (see build).
    mutable bool m_linesCut { false };
    PangoLayout* m_layout;
};

} // namespace tov
