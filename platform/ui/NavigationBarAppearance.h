#pragma once

// How a navigation bar looks in one of its states (standard, scrolled to the edge,
// compact): the kind of background (the translucent default, opaque or transparent),
// an optional background colour over it (its alpha is the bar's), the hairline
// under the bar, and the title's colour and font. Plain value.

#include "platform/graphics/Color.h"
#include "platform/ui/Font.h"

#include <optional>

namespace tov {

enum class BarBackground { Default,
    Opaque,
    Transparent };

struct NavigationBarAppearance {
    static NavigationBarAppearance withDefaultBackground() { return { BarBackground::Default }; }
    static NavigationBarAppearance withOpaqueBackground() { return { BarBackground::Opaque }; }
    static NavigationBarAppearance withTransparentBackground() { return { BarBackground::Transparent }; }

    BarBackground background { BarBackground::Default };
    std::optional<Color> backgroundColor;
    // Null: the platform's separator colour (none with a transparent background).
    std::optional<Color> shadowColor;
    std::optional<Color> titleColor;
    std::optional<Font> titleFont;

    bool operator==(const NavigationBarAppearance&) const = default;
};

} // namespace tov
