#pragma once

// Plain geometry values of the platform: points, sizes and rectangles in double
// precision, the origin at the top left and y growing downwards (as video frames
// are stored). Values; copy freely.

#include <algorithm>

namespace tov {

struct Point {
    double x { 0 };
    double y { 0 };
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width { 0 };
    double height { 0 };
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    static Rect make(double x, double y, double width, double height) { return { { x, y }, { width, height } }; }
    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace tov
