#pragma once

// The platform's semantic colours, each with a light and a dark variant: label,
// secondary label, system background, secondary and tertiary background, separator,
// grey, light grey, clear, the system tint, red, purple and teal, and the grouped
// table backgrounds. Without a style argument they follow
// the main screen's current style. Stateless.

#include "platform/graphics/Color.h"
#include "platform/ui/TraitCollection.h"

#include <optional>

namespace tov {

class SystemColor {
public:
    static Color label(std::optional<UserInterfaceStyle> style = {});
    static Color secondaryLabel(std::optional<UserInterfaceStyle> style = {});
    static Color systemBackground(std::optional<UserInterfaceStyle> style = {});
    static Color secondarySystemBackground(std::optional<UserInterfaceStyle> style = {});
    static Color tertiarySystemBackground(std::optional<UserInterfaceStyle> style = {});
    static Color separator(std::optional<UserInterfaceStyle> style = {});
    static Color systemGray(std::optional<UserInterfaceStyle> style = {});
    static Color lightGray() { return Color::lightGray(); }
    static Color clear() { return Color::clear(); }
    static Color systemBlue(std::optional<UserInterfaceStyle> style = {});
    static Color systemRed(std::optional<UserInterfaceStyle> style = {});
    static Color systemPurple(std::optional<UserInterfaceStyle> style = {});
    static Color systemTeal(std::optional<UserInterfaceStyle> style = {});
    // Behind and on the rows of grouped tables.
    static Color systemGroupedBackground(std::optional<UserInterfaceStyle> style = {});
    static Color secondarySystemGroupedBackground(std::optional<UserInterfaceStyle> style = {});
};

} // namespace tov
