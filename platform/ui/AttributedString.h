#pragma once

// Text with runs of attributes: a colour and a font over a byte range of the UTF-8
// text (later runs win where they overlap). Plain value.

#include "platform/graphics/Color.h"
#include "platform/ui/Font.h"

#include <optional>
#include <string>
#include <vector>

namespace tov {

class AttributedString {
public:
    struct Run {
        size_t start { 0 };
        size_t length { 0 };
        std::optional<Color> color;
        std::optional<Font> font;
        bool operator==(const Run&) const = default;
    };

    AttributedString() = default;
    explicit AttributedString(std::string text)
        : m_text(std::move(text))
    {
    }

    const std::string& string() const { return m_text; }
    const std::vector<Run>& runs() const { return m_runs; }
    // The range is clamped to the text.
    void addColor(const Color& color, size_t start, size_t length);
    void addFont(const Font& font, size_t start, size_t length);
    void append(const std::string& text, std::optional<Color> color = {}, std::optional<Font> font = {});

    bool operator==(const AttributedString&) const = default;

private:
    std::string m_text;
    std::vector<Run> m_runs;
};

} // namespace tov
