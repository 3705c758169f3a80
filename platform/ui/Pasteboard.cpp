#include "platform/ui/Pasteboard.h"

#include <SDL.h>

namespace tov {

Pasteboard& Pasteboard::general()
{
    static Pasteboard pasteboard;
    return pasteboard;
}

std::optional<std::string> Pasteboard::string() const
{
    if (m_strings.empty())
        return std::nullopt;
    return m_strings.front();
}

void Pasteboard::setStrings(std::vector<std::string> strings)
{
    m_strings = std::move(strings);
    ++m_changeCount;
    // Only the SDL host opens the video subsystem; headless runs keep the copy here.
    if (SDL_WasInit(SDL_INIT_VIDEO) && !m_strings.empty()) {
        std::string joined;
        for (const auto& s : m_strings) {
            if (!joined.empty())
                joined += '\n';
            joined += s;
        }
        SDL_SetClipboardText(joined.c_str());
    }
}

void Pasteboard::reset()
{
    m_strings.clear();
    m_changeCount = 0;
}

} // namespace tov
