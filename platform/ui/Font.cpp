/*
 * Builds pango font descriptions from a family, size and weight, finds fonts by name and measures
 * their lines. A name is tried against a fixed table first and then against the families pango
 * lists, while the system font uses neither. The line metrics go through the same description that
 * callers get from makeDescription, so the family, weight and absolute size agree. Metrics are not
 * cached: each call loads them anew and releases them.
 */
#include "platform/ui/Font.h"

#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <pango/pangocairo.h>

namespace tov {

namespace {

constexpr const char* kSystemFamily = "Noto Sans";

struct Substitute {
    const char* family;
    FontWeight weight;
};

// The phone's font names that the app's screens use, mapped to families installed
// here with the same role (a neutral sans-serif, a condensed or bold face).
const std::map<std::string, Substitute>& substitutes()
{
    // Keys must be lower case, because named() lowers the name before it looks here.
    static const std::map<std::string, Substitute> table = {
        { "helveticaneue", { "Noto Sans", FontWeight::Regular } },
        { "helveticaneue-medium", { "Noto Sans", FontWeight::Medium } },
        { "helveticaneue-bold", { "Noto Sans", FontWeight::Bold } },
        { "helveticaneue-condensedbold", { "DejaVu Sans Condensed", FontWeight::Bold } },
        { "helvetica", { "Noto Sans", FontWeight::Regular } },
        { "helvetica-bold", { "Noto Sans", FontWeight::Bold } },
        { "gillsans", { "Noto Sans", FontWeight::Regular } },
        { "gillsans-bold", { "Noto Sans", FontWeight::Bold } },
        { "pingfangsc-regular", { "Noto Sans CJK SC", FontWeight::Regular } },
        { "pingfangsc-medium", { "Noto Sans CJK SC", FontWeight::Medium } },
        { "pingfangsc-semibold", { "Noto Sans CJK SC", FontWeight::Semibold } },
        { "menlo", { "DejaVu Sans Mono", FontWeight::Regular } },
        { "courier", { "DejaVu Sans Mono", FontWeight::Regular } },
        { "timesnewromanpsmt", { "Noto Serif", FontWeight::Regular } },
    };
    return table;
}

// The caller owns the returned metrics and must unref them; the description is needed just for the
// lookup.
PangoFontMetrics* metricsFor(const Font& font)
{
    PangoContext* context = TextLayout::measuringContext();
    PangoFontDescription* desc = font.makeDescription();
    PangoFontMetrics* metrics = pango_context_get_metrics(context, desc, nullptr);
    pango_font_description_free(desc);
    return metrics;
}

}

Font Font::systemFont(double size, FontWeight weight)
{
    return Font(kSystemFamily, size, weight);
}

// "HelveticaNeue-Bold" becomes the key "helveticaneue-bold" and gives Noto Sans in bold at the
// asked size. A name found in neither place gives nullopt.
std::optional<Font> Font::named(const std::string& name, double size)
{
    std::string key;
    // The cast to unsigned char matters: tolower is undefined for negative values, which bytes
    // above 127 can be.
    for (char c : name)
        key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = substitutes().find(key);
    if (it != substitutes().end())
        return Font(it->second.family, size, it->second.weight);
    // An installed family of that exact name serves as itself.
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(map, &families, &count);
    std::optional<Font> found;
    for (int i = 0; i < count && !found; ++i) {
        // Compares the name as given, not the lowered key, so case counts here: "noto sans" does
        // not match "Noto Sans".
        if (name == pango_font_family_get_name(families[i]))
            found = Font(name, size, FontWeight::Regular);
    }
    // Frees just the array; the families in it belong to the font map.
    g_free(families);
    return found;
}

Font Font::withSize(double size) const
{
    return Font(m_family, size, m_weight);
}

PangoFontDescription* Font::makeDescription() const
{
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, m_family.c_str());
    // The enum's numbers equal pango's weights (400 to 700), so a plain cast is enough; a new
    // weight must keep to that scale.
    pango_font_description_set_weight(desc, static_cast<PangoWeight>(static_cast<int>(m_weight)));
    // Absolute size: one point of the font is one point of user space.
    pango_font_description_set_absolute_size(desc, m_size * PANGO_SCALE);
    return desc;
}

double Font::ascender() const
{
    PangoFontMetrics* m = metricsFor(*this);
    const double v = pango_font_metrics_get_ascent(m) / double(PANGO_SCALE);
    pango_font_metrics_unref(m);
    return v;
}

double Font::descender() const
{
    PangoFontMetrics* m = metricsFor(*this);
    // Pango gives the descent as a positive distance; the sign is turned so that below the
    // baseline is negative: 4096 units become -4.
    const double v = -pango_font_metrics_get_descent(m) / double(PANGO_SCALE);
    pango_font_metrics_unref(m);
    return v;
}

double Font::lineHeight() const
{
    PangoFontMetrics* m = metricsFor(*this);
    // Equals ascender() minus descender(), with no extra line gap: 18432 and 5120 units give 23
    // points.
    const double v = (pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m)) / double(PANGO_SCALE);
    pango_font_metrics_unref(m);
    return v;
}

} // namespace tov
