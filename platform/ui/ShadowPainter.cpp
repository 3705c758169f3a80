/*
 * Paints a blurred shadow of any shape that a callback can draw. makeMask renders the silhouette
 * into an alpha-only bitmap in device pixels and blurs it, and paintMask then fills that bitmap
 * with the shadow's colour at its device position. Colour and opacity play no part in the mask, so
 * one mask can be painted with different ones. The caller of makeMask owns the returned surface
 * and must destroy it; an empty Mask means there is nothing to paint.
 */
#include "platform/ui/ShadowPainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tov {

namespace {

// Bounds the shadow bitmap so that a huge blur or a zoomed-in context cannot ask
// for an enormous allocation (a 4K frame is well inside it).
constexpr int kMaxShadowSide = 8192;

}

void ShadowPainter::paint(cairo_t* cr, const Rect& userExtents, Size offset, double blur, const Color& color,
    double opacity, const std::function<void(cairo_t*)>& drawSilhouette)
{
    if (color.alphaComponent() * opacity <= 0)
        return;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const Mask mask = makeMask(m, userExtents, offset, blur, drawSilhouette);
    if (!mask.surface)
        return;
    paintMask(cr, mask.surface, mask.x, mask.y, color, opacity);
    cairo_surface_destroy(mask.surface);
}

ShadowPainter::Mask ShadowPainter::makeMask(const cairo_matrix_t& m, const Rect& userExtents, Size offset, double blur,
    const std::function<void(cairo_t*)>& drawSilhouette)
{
    if (userExtents.isEmpty())
        return {};
    // The square root of the determinant's size is the mean scale of the matrix: 2 for a doubled
    // context, 1 for a pure rotation.
    const double deviceScale = std::sqrt(std::abs(m.xx * m.yy - m.xy * m.yx));
    const double spread = std::max(0.0, blur) * 1.5 + 1;
    // Device-space box of the offset, spread-out silhouette.
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    // The box is grown to hold the blur's reach. A blur of 4 gives a spread of 7, and at scale 1
    // three passes of radius 2 reach 6 pixels.
    const Rect r = userExtents.offsetBy(offset.width, offset.height).insetBy(-spread, -spread);
    // All four corners are transformed, because under a rotation or skew any of them can become
    // the outermost.
    for (Point p : { Point { r.minX(), r.minY() }, Point { r.maxX(), r.minY() }, Point { r.minX(), r.maxY() }, Point { r.maxX(), r.maxY() } }) {
        double x = p.x, y = p.y;
        cairo_matrix_transform_point(&m, &x, &y);
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    const int x0 = static_cast<int>(std::floor(minX));
    const int y0 = static_cast<int>(std::floor(minY));
    const int width = std::min(kMaxShadowSide, static_cast<int>(std::ceil(maxX)) - x0);
    const int height = std::min(kMaxShadowSide, static_cast<int>(std::ceil(maxY)) - y0);
    if (width <= 0 || height <= 0)
        return {};

    cairo_surface_t* silhouette = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    if (cairo_surface_status(silhouette) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(silhouette);
        return {};
    }
    cairo_t* sc = cairo_create(silhouette);
    // Cairo applies these to the drawing in reverse order: first the offset in user space, then
    // the context's matrix, then the shift that brings the box's corner to pixel (0, 0).
    cairo_translate(sc, -x0, -y0);
    cairo_transform(sc, &m);
    cairo_translate(sc, offset.width, offset.height);
    cairo_set_source_rgba(sc, 0, 0, 0, 1);
    drawSilhouette(sc);
    cairo_destroy(sc);
    // Cairo must finish its drawing before the pixels are changed directly, and must be told of
    // the change afterwards with mark_dirty.
    cairo_surface_flush(silhouette);
    // The platform's blur radius is about two standard deviations of the Gaussian;
    // three passes of a box of width w have a variance of (w * w - 1) / 4.
    const double sigma = blur * deviceScale / 2;
    if (sigma > 0.5) {
        // With w = 2r + 1 the variance is r * r + r, solved here for r. Blur 4 at scale 1 gives
        // sigma 2 and r = 1.56, rounded to 2. A sigma of 0.5 or less leaves the edge sharp.
        const int box = std::max(1, static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
        unsigned char* data = cairo_image_surface_get_data(silhouette);
        const int stride = cairo_image_surface_get_stride(silhouette);
        for (int pass = 0; pass < 3; ++pass)
            boxBlur(data, width, height, stride, box);
    }
    cairo_surface_mark_dirty(silhouette);
    return { silhouette, x0, y0 };
}

void ShadowPainter::paintMask(cairo_t* cr, cairo_surface_t* mask, int x, int y, const Color& color, double opacity)
{
    const double alpha = color.alphaComponent() * opacity;
    if (alpha <= 0)
        return;
    cairo_save(cr);
    // The mask is already in device pixels, so the context's matrix must not apply a second time.
    cairo_identity_matrix(cr);
    cairo_set_source_rgba(cr, color.redComponent(), color.greenComponent(), color.blueComponent(), alpha);
    cairo_mask_surface(cr, mask, x, y);
    cairo_restore(cr);
}

void ShadowPainter::boxBlur(unsigned char* pixels, int width, int height, int stride, int radius)
{
    // Each line is copied first, because the sum still has to subtract original values that the
    // output has already overwritten.
    std::vector<int> line(static_cast<size_t>(std::max(width, height)));
    const int window = 2 * radius + 1;
    // Horizontal then vertical running sums; pixels outside count as transparent.
    for (int y = 0; y < height; ++y) {
        unsigned char* row = pixels + static_cast<ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x)
            line[static_cast<size_t>(x)] = row[x];
        // The sum starts with the window around pixel 0 and then gains one pixel and loses one per
        // step. With radius 1, the row 0, 255, 0 becomes 85, 85, 85.
        int sum = 0;
        for (int x = -radius; x <= radius; ++x)
            sum += (x >= 0 && x < width) ? line[static_cast<size_t>(x)] : 0;
        for (int x = 0; x < width; ++x) {
            row[x] = static_cast<unsigned char>(sum / window);
            const int add = x + radius + 1, sub = x - radius;
            sum += (add < width ? line[static_cast<size_t>(add)] : 0) - (sub >= 0 ? line[static_cast<size_t>(sub)] : 0);
        }
    }
    // The vertical pass works on the result of the horizontal one, which together make a square
    // box blur at a cost that barely depends on the radius.
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y)
            line[static_cast<size_t>(y)] = pixels[static_cast<ptrdiff_t>(y) * stride + x];
        int sum = 0;
        for (int y = -radius; y <= radius; ++y)
            sum += (y >= 0 && y < height) ? line[static_cast<size_t>(y)] : 0;
        for (int y = 0; y < height; ++y) {
            pixels[static_cast<ptrdiff_t>(y) * stride + x] = static_cast<unsigned char>(sum / window);
            const int add = y + radius + 1, sub = y - radius;
            sum += (add < height ? line[static_cast<size_t>(add)] : 0) - (sub >= 0 ? line[static_cast<size_t>(sub)] : 0);
        }
    }
}

} // namespace tov
