/*
 * Records colour and font runs over a text, clamping given ranges so that runs stay inside it.
 */
#include "platform/ui/AttributedString.h"

#include <algorithm>

namespace tov {

void AttributedString::addColor(const Color& color, size_t start, size_t length)
{
    // Start is clamped first so the subtraction can't wrap below zero: with 5 bytes of text, (3,
    // 10) becomes (3, 2) and (9, 4) becomes (5, 0).
    start = std::min(start, m_text.size());
    length = std::min(length, m_text.size() - start);
    m_runs.push_back({ start, length, color, std::nullopt });
}

void AttributedString::addFont(const Font& font, size_t start, size_t length)
{
    start = std::min(start, m_text.size());
    length = std::min(length, m_text.size() - start);
    m_runs.push_back({ start, length, std::nullopt, font });
}

void AttributedString::append(const std::string& text, std::optional<Color> color, std::optional<Font> font)
{
    const size_t start = m_text.size();
    m_text += text;
    if (color || font)
        m_runs.push_back({ start, text.size(), color, font });
}

} // namespace tov
