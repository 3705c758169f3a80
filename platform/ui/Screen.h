#pragma once

// The device's screen: its bounds in points, its scale (pixels per point), its
// traits and the safe-area insets and status-bar height of a full-screen window in
// portrait. One main screen, configured at start-up (a phone of 390 x 844 points at
// scale 3 until told otherwise). Main thread only.

#include "platform/graphics/Geometry.h"
#include "platform/ui/TraitCollection.h"

namespace tov {

class Screen {
public:
    static Screen& main();

    // The phone's and the tablet's standard screens.
    static Screen phone();
    static Screen tablet();
    void configure(const Screen& other) { *this = other; }

    Rect bounds() const { return Rect({ 0, 0 }, m_size); }
    double scale() const { return m_scale; }
    const TraitCollection& traits() const { return m_traits; }
    void setStyle(UserInterfaceStyle style) { m_traits.style = style; }
    EdgeInsets safeAreaInsets() const { return m_safeArea; }
    double statusBarHeight() const { return m_statusBarHeight; }

private:
    Screen(Size size, double scale, TraitCollection traits, EdgeInsets safeArea, double statusBarHeight)
        : m_size(size)
        , m_scale(scale)
        , m_traits(traits)
        , m_safeArea(safeArea)
        , m_statusBarHeight(statusBarHeight)
    {
    }

    Size m_size;
    double m_scale;
    TraitCollection m_traits;
    EdgeInsets m_safeArea;
    double m_statusBarHeight;
};

} // namespace tov
