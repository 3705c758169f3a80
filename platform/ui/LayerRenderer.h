#pragma once

// Renders a layer tree into a cairo context with presentation values at the main
// loop clock's current time: shadow, background, rounded corners, content, sublayers
// by z-position, border, opacity and mask. Draws everything afresh each time; it is
// the reference that the retained LayerCompositor must match, and draws what the
// compositor does not keep (masks). Stateless; main thread only.

#include "platform/graphics/Geometry.h"
#include "platform/ui/BezierPath.h"

#include <cairo.h>

namespace tov {

class Layer;

class LayerRenderer {
public:
    // Draws the layer in its superlayer's coordinate space (the context's user space).
    static void render(cairo_t* cr, Layer& layer);

    // The layer's own drawing in its bounds' coordinates (the context's user space):
    // the background, then the content clipped to the bounds (a view's) and to the
    // rounded bounds (masksToBounds).
    static void drawBackgroundAndContent(cairo_t* cr, Layer& layer);
    // The bounds' outline with the layer's rounded corners (presentation values),
    // inset by the amount.
    static BezierPath roundedBounds(const Layer& layer, const Rect& bounds, double inset = 0);
    // Clips the context to the layer's content area: the rounded bounds when it masks
    // to them, then its bounds when a view draws it (drawRect's backing store is the
    // size of its bounds; other layers, shape layers in particular, may draw outside).
    static void clipToContent(cairo_t* cr, const Layer& layer, const Rect& bounds);

    // Layers with an opacity this low are not drawn; the same threshold makes hit
    // testing skip views.
    static constexpr double kInvisibleOpacity = 0.001;

private:
    static void renderContentAndSublayers(cairo_t* cr, Layer& layer);
};

} // namespace tov
