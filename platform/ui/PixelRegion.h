#pragma once

// A set of whole device pixels, as a list of rectangles (cairo's regions): the part of
// a frame that changed, or that opaque drawing in front already covers. A value that
// owns its cairo region; main thread only.

#include <cairo.h>
#include <cstdint>
#include <vector>

namespace tov {

using PixelRect = cairo_rectangle_int_t;

class PixelRegion {
public:
    PixelRegion();
    explicit PixelRegion(const PixelRect& rect);
    ~PixelRegion();
    PixelRegion(const PixelRegion& other);
    PixelRegion& operator=(const PixelRegion& other);

    bool isEmpty() const;
    PixelRect extents() const;
    int64_t area() const;
    std::vector<PixelRect> rects() const;
    bool contains(const PixelRect& rect) const;
    bool intersects(const PixelRect& rect) const;

    void unite(const PixelRect& rect);
    void unite(const PixelRegion& other);
    void intersect(const PixelRect& rect);
    void intersect(const PixelRegion& other);
    void subtract(const PixelRegion& other);
    void subtract(const PixelRect& rect);
    void clear();

    // Clips the context to the region (in device space, whatever its matrix).
    void clip(cairo_t* cr) const;

    static bool isEmpty(const PixelRect& rect) { return rect.width <= 0 || rect.height <= 0; }
    static bool same(const PixelRect& a, const PixelRect& b) { return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height; }
    static PixelRect intersection(const PixelRect& a, const PixelRect& b);
    static PixelRect bounding(const PixelRect& a, const PixelRect& b);

private:
    cairo_region_t* m_region;
};

} // namespace tov
