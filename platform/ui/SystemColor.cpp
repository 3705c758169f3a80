/*
 * Picks a fixed colour for each semantic name from a light and a dark value. Every style-dependent
 * method goes through dark(), which settles the style, and most build their colour with rgb255().
 * Nothing is cached, so a caller that keeps a colour must ask again after a style change.
 */
#include "platform/ui/SystemColor.h"

#include "platform/ui/Screen.h"

namespace tov {

namespace {

// Any style other than Dark counts as light. The argument of value_or is evaluated in every case,
// so the main screen is read even when a style is given.
bool dark(std::optional<UserInterfaceStyle> style)
{
    return style.value_or(Screen::main().traits().style) == UserInterfaceStyle::Dark;
}

// The channels are given from 0 to 255, but alpha is already from 0 to 1 and is not divided: 51
// becomes 0.2, while an alpha of 0.6 stays 0.6.
Color rgb255(double r, double g, double b, double a = 1) { return Color(r / 255, g / 255, b / 255, a); }

}

Color SystemColor::label(std::optional<UserInterfaceStyle> s)
{
    return dark(s) ? Color::white() : Color::black();
}

Color SystemColor::secondaryLabel(std::optional<UserInterfaceStyle> s)
{
    return dark(s) ? rgb255(235, 235, 245, 0.6) : rgb255(60, 60, 67, 0.6);
}

Color SystemColor::systemBackground(std::optional<UserInterfaceStyle> s)
{
    return dark(s) ? Color::black() : Color::white();
}

Color SystemColor::secondarySystemBackground(std::optional<UserInterfaceStyle> s)
{
    return dark(s) ? rgb255(28, 28, 30) : rgb255(242, 242, 247);
}

Color SystemColor::tertiarySystemBackground(std::optional<UserInterfaceStyle> s)
{
    return dark(s) ? rgb255(44, 44, 46) : Color::white();
}

Color SystemColor::separator(std::optional<UserInterfaceStyle> s)
{
    return dark(s) ? rgb255(84, 84, 88, 0.6) : rgb255(60, 60, 67, 0.29);
}

Color SystemColor::systemGray(std::optional<UserInterfaceStyle> s)
{
    // The grey is the same in both styles.
    return dark(s) ? rgb255(142, 142, 147) : rgb255(142, 142, 147);
}

Color SystemColor::systemBlue(std::optional<UserInterfaceStyle> s)
{
    return dark(s) ? rgb255(10, 132, 255) : rgb255(0, 122, 255);
}

Color SystemColor::systemRed(std::optional<UserInterfaceStyle> s)
{
    return dark(s) ? rgb255(255, 69, 58) : rgb255(255, 59, 48);
}

Color SystemColor::systemPurple(std::optional<UserInterfaceStyle> s)
{
    return dark(s) ? rgb255(191, 90, 242) : rgb255(175, 82, 222);
}

Color SystemColor::systemTeal(std::optional<UserInterfaceStyle> s)
{
    return dark(s) ? rgb255(64, 200, 224) : rgb255(48, 176, 199);
}

Color SystemColor::systemGroupedBackground(std::optional<UserInterfaceStyle> s)
{
    return dark(s) ? Color::black() : rgb255(242, 242, 247);
}

// Paired with systemGroupedBackground so that rows are lighter than what lies behind them in both
// styles: white on light grey, or dark grey on black.
Color SystemColor::secondarySystemGroupedBackground(std::optional<UserInterfaceStyle> s)
{
    return dark(s) ? rgb255(28, 28, 30) : Color::white();
}

} // namespace tov
