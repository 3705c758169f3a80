/*
 * Keeps a set of pixels in a cairo region that the object owns: constructors create the handle,
 * copies duplicate it and the destructor frees it. The set operations change that region in place,
 * while the queries read it, with area and clip working from the list that rects builds. The
 * static helpers do plain arithmetic on single rectangles and touch no region.
 */
#include "platform/ui/PixelRegion.h"

#include <algorithm>

namespace tov {

PixelRegion::PixelRegion()
    : m_region(cairo_region_create())
{
}

PixelRegion::PixelRegion(const PixelRect& rect)
    : m_region(cairo_region_create_rectangle(&rect))
{
}

PixelRegion::~PixelRegion()
{
    cairo_region_destroy(m_region);
}

PixelRegion::PixelRegion(const PixelRegion& other)
    : m_region(cairo_region_copy(other.m_region))
{
}

PixelRegion& PixelRegion::operator=(const PixelRegion& other)
{
    if (this != &other) {
        // Copied before the old region is freed, so m_region goes straight from one live handle to
        // another.
        cairo_region_t* copy = cairo_region_copy(other.m_region);
        cairo_region_destroy(m_region);
        m_region = copy;
    }
    return *this;
}

bool PixelRegion::isEmpty() const { return cairo_region_is_empty(m_region); }

PixelRect PixelRegion::extents() const
{
    PixelRect r;
    cairo_region_get_extents(m_region, &r);
    return r;
}

int64_t PixelRegion::area() const
{
    // The rectangles of a cairo region do not overlap, so the sum counts each pixel once. The cast
    // comes before the product because 50000 x 50000 would overflow an int.
    int64_t total = 0;
    for (const PixelRect& r : rects())
        total += static_cast<int64_t>(r.width) * r.height;
    return total;
}

std::vector<PixelRect> PixelRegion::rects() const
{
    const int count = cairo_region_num_rectangles(m_region);
    std::vector<PixelRect> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        cairo_region_get_rectangle(m_region, i, &out[static_cast<size_t>(i)]);
    return out;
}

// An empty rectangle counts as contained, even in an empty region; a partly covered one does not.
bool PixelRegion::contains(const PixelRect& rect) const
{
    return isEmpty(rect) || cairo_region_contains_rectangle(m_region, &rect) == CAIRO_REGION_OVERLAP_IN;
}

bool PixelRegion::intersects(const PixelRect& rect) const
{
    return !isEmpty(rect) && cairo_region_contains_rectangle(m_region, &rect) != CAIRO_REGION_OVERLAP_OUT;
}

void PixelRegion::unite(const PixelRect& rect)
{
    if (!isEmpty(rect))
        cairo_region_union_rectangle(m_region, &rect);
}

void PixelRegion::unite(const PixelRegion& other) { cairo_region_union(m_region, other.m_region); }
// Unlike unite and subtract, this passes an empty rectangle on: skipping it would leave the region
// whole where the result must be empty.
void PixelRegion::intersect(const PixelRect& rect) { cairo_region_intersect_rectangle(m_region, &rect); }
void PixelRegion::intersect(const PixelRegion& other) { cairo_region_intersect(m_region, other.m_region); }
void PixelRegion::subtract(const PixelRegion& other) { cairo_region_subtract(m_region, other.m_region); }

void PixelRegion::subtract(const PixelRect& rect)
{
    if (!isEmpty(rect))
        cairo_region_subtract_rectangle(m_region, &rect);
}

void PixelRegion::clear()
{
    cairo_region_destroy(m_region);
    m_region = cairo_region_create();
}

// Replaces the context's current path and narrows the clip it already has, so a caller that wants
// the old clip back must save and restore around the call. An empty region leaves an empty path,
// which clips everything away.
void PixelRegion::clip(cairo_t* cr) const
{
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    for (const PixelRect& r : rects())
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_restore(cr);
    // The path survives the restore; clipping with the caller's matrix in place keeps
    // whole device pixels, as the rectangles were added in device space.
    cairo_clip(cr);
}

PixelRect PixelRegion::intersection(const PixelRect& a, const PixelRect& b)
{
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that only touch share no pixel and give the zero rectangle, not a negative size.
    if (x1 <= x0 || y1 <= y0)
        return { 0, 0, 0, 0 };
    return { x0, y0, x1 - x0, y1 - y0 };
}

PixelRect PixelRegion::bounding(const PixelRect& a, const PixelRect& b)
{
    // An empty rectangle's origin must not stretch the result: a zero one joined with 10 x 10 at
    // (100, 100) would otherwise give 110 x 110 from the origin.
    if (isEmpty(a))
        return b;
    if (isEmpty(b))
        return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return { x0, y0, x1 - x0, y1 - y0 };
}

} // namespace tov
