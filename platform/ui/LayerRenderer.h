#pragma once

// Renders a layer tree into a cairo context with presentation values at the main
// loop clock's current time: shadow, background, rounded corners, content, sublayers
// by z-position, border, opacity and mask. Stateless; main thread only.

#include <cairo.h>

namespace tov {

class Layer;

class LayerRenderer {
public:
    // Draws the layer in its superlayer's coordinate space (the context's user space).
    static void render(cairo_t* cr, Layer& layer);

private:
    static void renderContentAndSublayers(cairo_t* cr, Layer& layer);
};

} // namespace tov
