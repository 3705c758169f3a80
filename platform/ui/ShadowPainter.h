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

private:
    static void boxBlur(unsigned char* pixels, int width, int height, int stride, int radius);
};

} // namespace tov
