#pragma once

// Paints a blurred shadow: the alpha of whatever a callback draws, offset, blurred
// (three box passes approximate a Gaussian) and tinted with the shadow colour, under
// what the caller draws next. Used by layer shadows and GraphicsContext::setShadow.
// Stateless; main thread (cairo contexts are single-threaded).

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <cairo.h>
#include <functional>

namespace tov {

class ShadowPainter {
public:
    // userExtents: where the silhouette lies in the context's user space. The
    // silhouette callback draws it with any source; only its alpha counts.
    static void paint(cairo_t* cr, const Rect& userExtents, Size offset, double blur, const Color& color, double opacity,
        const std::function<void(cairo_t*)>& drawSilhouette);

    // The two halves of paint, so that a layer can keep its blurred silhouette: the
    // mask (A8) in device space for the user-to-device matrix, with the device pixel
    // of its top left corner; then its painting in a colour.
    struct Mask {
        cairo_surface_t* surface { nullptr };
        int x { 0 };
        int y { 0 };
    };
    // The caller owns the surface (null when there is nothing to paint).
    static Mask makeMask(const cairo_matrix_t& userToDevice, const Rect& userExtents, Size offset, double blur,
        const std::function<void(cairo_t*)>& drawSilhouette);
    // Paints the mask at device pixel (x, y) with the colour's alpha times opacity.
    static void paintMask(cairo_t* cr, cairo_surface_t* mask, int x, int y, const Color& color, double opacity);

private:
    static void boxBlur(unsigned char* pixels, int width, int height, int stride, int radius);
};

} // namespace tov
