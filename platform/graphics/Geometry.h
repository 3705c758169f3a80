#pragma once

// The geometry value types the whole toolkit shares: points, sizes, rectangles and
// edge insets, in points (doubles), with the origin at the top left and y growing
// downwards. Plain values: copy freely between threads. Rect follows the phone
// platform's rectangle rules: helpers work on the standardised rectangle (negative
// sizes flipped), and the "null" rectangle is what an empty intersection gives.

#include <string>

namespace tov {

struct Point {
    double x { 0 };
    double y { 0 };

    bool operator==(const Point&) const = default;
};

struct Size {
    double width { 0 };
    double height { 0 };

    bool operator==(const Size&) const = default;
};

struct EdgeInsets {
    double top { 0 };
    double left { 0 };
    double bottom { 0 };
    double right { 0 };

    bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s)
        : origin(o)
        , size(s)
    {
    }
    Rect(double x, double y, double width, double height)
        : origin { x, y }
        , size { width, height }
    {
    }

    // The rectangle an empty intersection answers: infinite origin, zero size.
    static Rect null();
    bool isNull() const;
    // True for the null rectangle and for a zero width or height.
    bool isEmpty() const;

    double minX() const;
    double midX() const;
    double maxX() const;
    double minY() const;
    double midY() const;
    double maxY() const;
    // Absolute width and height (of the standardised rectangle).
    double width() const;
    double height() const;
    Point center() const { return { midX(), midY() }; }

    // The same rectangle with a non-negative width and height.
    Rect standardized() const;
    // Shrinks by dx on the left and right and dy on the top and bottom (negative
    // values grow it); null when the result would have a negative size.
    Rect insetBy(double dx, double dy) const;
    // Shrinks by the insets on each side; null when that leaves a negative size.
    Rect inset(const EdgeInsets& insets) const;
    Rect offsetBy(double dx, double dy) const;
    // The smallest rectangle with integer edges that contains this one.
    Rect integral() const;
    // Null when the two do not meet; rectangles that only touch give the shared
    // edge, a rectangle of zero width or height (which intersects() calls no overlap).
    Rect intersection(const Rect& other) const;
    // Null rectangles are ignored; the union of two nulls is null.
    Rect unionWith(const Rect& other) const;
    bool intersects(const Rect& other) const;
    // Points on the min edges are inside, points on the max edges are not.
    bool contains(const Point& p) const;
    bool contains(const Rect& other) const;

    bool operator==(const Rect&) const = default;
};

// "{{x, y}, {w, h}}" for logs and test messages.
std::string toString(const Point& p);
std::string toString(const Size& s);
std::string toString(const Rect& r);

} // namespace tov
