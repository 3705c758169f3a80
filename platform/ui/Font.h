#pragma once

// A font: a family, a size in points and a weight, drawn through pango. The system
// font is Noto Sans; named fonts map to installed families through a substitute
// table (unknown names give no font, as on the phone platform). Characters the
// family lacks (CJK, emoji) come from fontconfig's fallback fonts. Plain value.

#include <optional>
#include <pango/pango.h>
#include <string>

namespace tov {

enum class FontWeight { Regular = 400,
    Medium = 500,
    Semibold = 600,
    Bold = 700 };

class Font {
public:
    static Font systemFont(double size, FontWeight weight = FontWeight::Regular);
    static Font boldSystemFont(double size) { return systemFont(size, FontWeight::Bold); }
    static std::optional<Font> named(const std::string& name, double size);

    const std::string& familyName() const { return m_family; }
    double pointSize() const { return m_size; }
    FontWeight weight() const { return m_weight; }
    Font withSize(double size) const;

    // Line metrics of the family at this size, in points.
    double ascender() const;
    double descender() const;
    double lineHeight() const;

    // A new pango description (the caller frees it with pango_font_description_free).
    PangoFontDescription* makeDescription() const;

    bool operator==(const Font&) const = default;

private:
    Font(std::string family, double size, FontWeight weight)
        : m_family(std::move(family))
        , m_size(size)
        , m_weight(weight)
    {
    }

    std::string m_family;
    double m_size;
    FontWeight m_weight;
};

} // namespace tov
