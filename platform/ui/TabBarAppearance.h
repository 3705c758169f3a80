#pragma once

// How a tab bar looks: the kind of background (the translucent default, opaque or
// transparent), an optional background colour over it, the hairline above the bar,
// and the colours of the selected and the other items' titles and tinted images.
// Plain value.

#include "platform/graphics/Color.h"
#include "platform/ui/NavigationBarAppearance.h"

#include <optional>

namespace tov {

struct TabBarAppearance {
    static TabBarAppearance withDefaultBackground() { return { BarBackground::Default }; }
    static TabBarAppearance withOpaqueBackground() { return { BarBackground::Opaque }; }
    static TabBarAppearance withTransparentBackground() { return { BarBackground::Transparent }; }

    BarBackground background { BarBackground::Default };
    std::optional<Color> backgroundColor;
    std::optional<Color> shadowColor;
    // Null: the bar's tint colour and the platform's grey.
    std::optional<Color> selectedItemColor;
    std::optional<Color> normalItemColor;

    bool operator==(const TabBarAppearance&) const = default;
};

} // namespace tov
