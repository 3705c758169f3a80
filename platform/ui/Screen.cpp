#include "platform/ui/Screen.h"

namespace tov {

Screen& Screen::main()
{
    static Screen screen = phone();
    return screen;
}

Screen Screen::phone()
{
    // A 6.1-inch phone with a notch: a 47-point status bar and a 34-point home
    // indicator area.
    return Screen({ 390, 844 }, 3, { UserInterfaceIdiom::Phone, UserInterfaceStyle::Light }, { 47, 0, 34, 0 }, 47);
}

Screen Screen::tablet()
{
    // A 12.9-inch tablet: a 24-point status bar and a 20-point home indicator area.
    return Screen({ 1024, 1366 }, 2, { UserInterfaceIdiom::Pad, UserInterfaceStyle::Light }, { 24, 0, 20, 0 }, 24);
}

} // namespace tov
