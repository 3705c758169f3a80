#pragma once

// An off-screen bitmap to draw into with cairo: a size in points, a scale (pixels
// per point) and an opaque flag. The cairo context's user space is in points with
// the origin at the top left, already scaled, so drawing code never sees pixels.
// Owned by one thread at a time (cairo contexts are not thread-safe); the images
// it makes are independent copies that may travel between threads.

#include "platform/foundation/ErrorOr.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <cairo.h>
#include <memory>

namespace tov {

class Image;

class BitmapContext {
public:
    // pixel size = ceil(size x scale) on each side. A transparent context starts
    // clear; an opaque one starts black and its images have full alpha everywhere.
    // A scale at or below 0 means 1; an empty or oversized bitmap is an error.
    static ErrorOr<std::unique_ptr<BitmapContext>> create(Size sizeInPoints, double scale = 1.0, bool opaque = false);
    ~BitmapContext();

    BitmapContext(const BitmapContext&) = delete;
    BitmapContext& operator=(const BitmapContext&) = delete;

    Size size() const { return m_size; }
    double scale() const { return m_scale; }
    bool isOpaque() const { return m_opaque; }
    int pixelWidth() const;
    int pixelHeight() const;

    // The context to draw with; it stays owned by this object. Callers that change
    // its state wrap their drawing in cairo_save / cairo_restore.
    cairo_t* cairo() const { return m_cr; }
    cairo_surface_t* surface() const { return m_surface; }

    // Fills the rectangle (points, current transform) with the colour, blending over
    // what is there (source-over); a pattern colour tiles its image.
    void fillRect(const Rect& rect, const Color& color);
    // Replaces the rectangle's pixels with transparency (black in an opaque context).
    void clearRect(const Rect& rect);
    // Draws the image upright (its orientation applied) stretched into the rectangle,
    // blending over what is there with the given opacity. Animated images draw their
    // first frame.
    void drawImage(const Image& image, const Rect& rect, double alpha = 1.0);

    // A snapshot of the bitmap as an Up image with this context's scale.
    std::shared_ptr<Image> makeImage() const;
    // The pixel at (x, y) in pixels, un-premultiplied; clear outside the bitmap.
    Color colorAt(int x, int y) const;

private:
    BitmapContext(Size size, double scale, bool opaque, cairo_surface_t* surface);

    Size m_size;
    double m_scale { 1 };
    bool m_opaque { false };
    cairo_surface_t* m_surface { nullptr };
    cairo_t* m_cr { nullptr };
};

} // namespace tov
