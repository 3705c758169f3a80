#include "platform/ui/TextLayout.h"

#include "platform/foundation/SystemText.h"
#include "platform/ui/PhraseBreaker.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <pango/pangocairo.h>

namespace tov {

namespace {

void configure(PangoContext* context)
{
    // 72 dpi makes a pango point one user-space unit; unhinted metrics keep sizes
    // independent of the device scale.
    pango_cairo_context_set_resolution(context, 72);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
}

std::mutex s_missingGlyphsMutex;
// Guarded by s_missingGlyphsMutex.
std::vector<std::string> s_textsWithMissingGlyphs;

void reportMissingGlyphs(const std::string& text)
{
    std::lock_guard lock(s_missingGlyphsMutex);
    auto& texts = s_textsWithMissingGlyphs;
    if (texts.size() < TextLayout::kMaxMissingGlyphReports && std::find(texts.begin(), texts.end(), text) == texts.end())
        texts.push_back(text);
}

guint16 channel(double v) { return static_cast<guint16>(std::clamp(v, 0.0, 1.0) * 65535.0 + 0.5); }

void addColor(PangoAttrList* list, const Color& color, guint start, guint end)
{
    PangoAttribute* fg = pango_attr_foreground_new(channel(color.redComponent()), channel(color.greenComponent()),
        channel(color.blueComponent()));
    fg->start_index = start;
    fg->end_index = end;
    pango_attr_list_insert(list, fg);
    PangoAttribute* alpha = pango_attr_foreground_alpha_new(channel(color.alphaComponent()));
    alpha->start_index = start;
    alpha->end_index = end;
    pango_attr_list_insert(list, alpha);
}

}

PangoContext* TextLayout::measuringContext()
{
    static PangoContext* context = [] {
        PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
        configure(c);
        return c;
    }();
    return context;
}

TextLayout::TextLayout(const AttributedString& text, const Font& font, const Color& color, double width,
    int numberOfLines, LineBreakMode mode, TextAlignment alignment)
    : m_text(text)
    , m_font(font)
    , m_color(color)
    , m_width(width)
    , m_numberOfLines(numberOfLines)
    , m_mode(mode)
    , m_alignment(alignment)
    , m_layout(build(measuringContext()))
{
}

PangoLayout* TextLayout::build(PangoContext* context) const
{
    // Text all in ASCII needs no language: the common case costs nothing more.
    const std::string& string = m_text.string();
    const bool ascii = std::all_of(string.begin(), string.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const std::string language = ascii ? std::string() : SystemText::language();
    // Phrases matter only where lines wrap; one wider than the line breaks inside after
    // all, as every phrase did before, rather than run past the label's edge.
    std::vector<std::pair<size_t, size_t>> phrases;
    if (m_width > 0 && m_numberOfLines != 1 && PhraseBreaker::breaksByPhrase(language)) {
        for (const auto& range : PhraseBreaker::unbreakableRanges(string, language)) {
            if (fitsOnALine(context, string.substr(range.first, range.second - range.first), language))
                phrases.push_back(range);
        }
    }
    return build(context, language, phrases);
}

bool TextLayout::fitsOnALine(PangoContext* context, const std::string& text, const std::string& language) const
{
    PangoLayout* probe = pango_layout_new(context);
    pango_layout_set_text(probe, text.c_str(), static_cast<int>(text.size()));
    PangoFontDescription* desc = m_font.makeDescription();
    pango_layout_set_font_description(probe, desc);
    pango_font_description_free(desc);
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_language_new(pango_language_from_string(language.c_str())));
    pango_layout_set_attributes(probe, attrs);
    pango_attr_list_unref(attrs);
    PangoRectangle logical;
    pango_layout_get_extents(probe, nullptr, &logical);
    g_object_unref(probe);
    return logical.width <= static_cast<int>(m_width * PANGO_SCALE);
}

PangoLayout* TextLayout::build(PangoContext* context, const std::string& language, const std::vector<std::pair<size_t, size_t>>& phrases) const
{
    const AttributedString& text = m_text;
    const Font& font = m_font;
    const Color& color = m_color;
    const double width = m_width;
    const int numberOfLines = m_numberOfLines;
    const LineBreakMode mode = m_mode;
    const TextAlignment alignment = m_alignment;
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_text(layout, text.string().c_str(), static_cast<int>(text.string().size()));
    PangoFontDescription* desc = font.makeDescription();
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);

    PangoAttrList* attrs = pango_attr_list_new();
    addColor(attrs, color, 0, G_MAXUINT);
    for (const AttributedString::Run& run : text.runs()) {
        const guint start = static_cast<guint>(run.start), end = static_cast<guint>(run.start + run.length);
        if (run.color)
            addColor(attrs, *run.color, start, end);
        if (run.font) {
            PangoFontDescription* runDesc = run.font->makeDescription();
            PangoAttribute* attr = pango_attr_font_desc_new(runDesc);
            pango_font_description_free(runDesc);
            attr->start_index = start;
            attr->end_index = end;
            pango_attr_list_insert(attrs, attr);
        }
    }
    if (!language.empty()) {
        PangoAttribute* attr = pango_attr_language_new(pango_language_from_string(language.c_str()));
        attr->start_index = 0;
        attr->end_index = G_MAXUINT;
        pango_attr_list_insert(attrs, attr);
    }
    for (const auto& [start, end] : phrases) {
        PangoAttribute* attr = pango_attr_allow_breaks_new(FALSE);
        attr->start_index = static_cast<guint>(start);
        attr->end_index = static_cast<guint>(end);
        pango_attr_list_insert(attrs, attr);
    }
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);

    // An alignment names a side of the label, as the layout stays left to right: pango
    // would swap left and right for a paragraph that runs right to left. The paragraph's
    // own direction still follows its first strong letter (the context's weak base).
    pango_layout_set_auto_dir(layout, FALSE);
    switch (alignment) {
    case TextAlignment::Center:
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        break;
    case TextAlignment::Right:
        pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
        break;
    case TextAlignment::Justified:
        pango_layout_set_justify(layout, TRUE);
        break;
    default:
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
        break;
    }

    const bool singleLine = numberOfLines == 1;
    const bool truncates = mode == LineBreakMode::TruncateHead || mode == LineBreakMode::TruncateTail || mode == LineBreakMode::TruncateMiddle;
    pango_layout_set_wrap(layout, mode == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    if (width > 0 && !(singleLine && !truncates))
        pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    if (truncates && width > 0) {
        pango_layout_set_ellipsize(layout, mode == LineBreakMode::TruncateHead ? PANGO_ELLIPSIZE_START : mode == LineBreakMode::TruncateMiddle ? PANGO_ELLIPSIZE_MIDDLE
                                                                                                                                               : PANGO_ELLIPSIZE_END);
        // A negative height is a number of lines for pango.
        pango_layout_set_height(layout, numberOfLines > 0 ? -numberOfLines : -1000000);
    }
    if (singleLine && !truncates) {
        // One line that is clipped (or wraps nowhere): no width limit.
        pango_layout_set_width(layout, -1);
    }
    if (truncates && width > 0 && numberOfLines > 0 && pango_layout_get_line_count(layout) > numberOfLines) {
        // Pango limits the lines of each paragraph; a label limits them in all, so a
        // text with line breaks ends after its last allowed line, with an ellipsis.
        const PangoLayoutLine* first = pango_layout_get_line_readonly(layout, numberOfLines);
        std::string shown = text.string().substr(0, static_cast<size_t>(first->start_index));
        while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r'))
            shown.pop_back();
        shown += "\u2026";
        pango_layout_set_text(layout, shown.c_str(), static_cast<int>(shown.size()));
        m_linesCut = true;
    }
    return layout;
}

TextLayout::~TextLayout()
{
    g_object_unref(m_layout);
}

Size TextLayout::size() const
{
    PangoRectangle logical;
    pango_layout_get_extents(m_layout, nullptr, &logical);
    // Rounded up to whole points, as the platform's measurements are.
    return { std::ceil(logical.width / double(PANGO_SCALE)), std::ceil(logical.height / double(PANGO_SCALE)) };
}

int TextLayout::lineCount() const
{
    return pango_layout_get_line_count(m_layout);
}

std::vector<size_t> TextLayout::lineStarts() const
{
    std::vector<size_t> starts;
    for (GSList* line = pango_layout_get_lines_readonly(m_layout); line; line = line->next)
        starts.push_back(static_cast<size_t>(static_cast<PangoLayoutLine*>(line->data)->start_index));
    return starts;
}

bool TextLayout::isTruncated() const
{
    return m_linesCut || pango_layout_is_ellipsized(m_layout);
}

Rect TextLayout::inkRect() const
{
    // The union of the runs' own ink: the layout's ink extents also take in an empty
    // box at every blank line's baseline, which would make a text with blank lines
    // seem to reach up to its first line.
    Rect ink = Rect::null();
    const double scale = PANGO_SCALE;
    PangoLayoutIter* iter = pango_layout_get_iter(m_layout);
    do {
        if (!pango_layout_iter_get_run_readonly(iter))
            continue;
        PangoRectangle run;
        pango_layout_iter_get_run_extents(iter, &run, nullptr);
        if (run.width > 0 && run.height > 0)
            ink = ink.unionWith({ { run.x / scale, run.y / scale }, { run.width / scale, run.height / scale } });
    } while (pango_layout_iter_next_run(iter));
    pango_layout_iter_free(iter);
    return ink.isNull() ? Rect() : ink;
}

Rect TextLayout::characterRect(size_t index) const
{
    PangoRectangle box;
    pango_layout_index_to_pos(m_layout, static_cast<int>(std::min(index, m_text.string().size())), &box);
    const double scale = PANGO_SCALE;
    // A right-to-left character's box has a negative width.
    const double x = std::min(box.x, box.x + box.width) / scale;
    return { { x, box.y / scale }, { std::abs(box.width) / scale, box.height / scale } };
}

void TextLayout::draw(cairo_t* cr, Point origin) const
{
    // A context of its own follows this cairo context's transform without
    // disturbing the shared measuring context.
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    configure(context);
    cairo_save(cr);
    cairo_move_to(cr, origin.x, origin.y);
    pango_cairo_update_context(cr, context);
    PangoLayout* layout = build(context);
    if (pango_layout_get_unknown_glyphs_count(layout) > 0)
        reportMissingGlyphs(m_text.string());
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
    g_object_unref(context);
}

int TextLayout::missingGlyphCount() const
{
    return pango_layout_get_unknown_glyphs_count(m_layout);
}

std::vector<std::string> TextLayout::textsWithMissingGlyphs()
{
    std::lock_guard lock(s_missingGlyphsMutex);
    return s_textsWithMissingGlyphs;
}

void TextLayout::clearMissingGlyphReport()
{
    std::lock_guard lock(s_missingGlyphsMutex);
    s_textsWithMissingGlyphs.clear();
}

} // namespace tov
