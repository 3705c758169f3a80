/*
 * Draws a layer and its sublayers by recursion: render() places the context in the layer's bounds
 * coordinates, paints the shadow, then hands over to renderContentAndSublayers(), which calls
 * render() again for the sublayers. Opacity and masks work through cairo groups, so a layer and
 * its subtree are composited as one picture. The methods share no state but the cairo context, and
 * each clip or transform sits inside a save/restore pair so that it does not reach what is drawn
 * next.
 */
#include "platform/ui/LayerRenderer.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShadowPainter.h"

#include <algorithm>
#include <vector>

namespace tov {

BezierPath LayerRenderer::roundedBounds(const Layer& layer, const Rect& bounds, double inset)
{
    const Rect r = bounds.insetBy(inset, inset);
    // The radius shrinks with the inset so that the inner outline stays concentric with the outer
    // one: radius 10 at inset 2 gives 8. An inset of at least the radius leaves square corners.
    const double radius = std::max(0.0, layer.presentationDouble(AnimatableProperty::CornerRadius) - inset);
    if (radius <= 0)
        return BezierPath::rect(r);
    return BezierPath::roundedRect(r, layer.maskedCorners(), { radius, radius });
}

void LayerRenderer::clipToContent(cairo_t* cr, const Layer& layer, const Rect& bounds)
{
    // cairo_clip intersects with the clip already set, so a masking layer that has a view gets
    // both limits. The caller must save and restore the context around this.
    if (layer.masksToBounds()) {
        roundedBounds(layer, bounds).addToCairo(cr);
        cairo_clip(cr);
    }
    if (layer.view()) {
        cairo_rectangle(cr, bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height);
        cairo_clip(cr);
    }
}

void LayerRenderer::drawBackgroundAndContent(cairo_t* cr, Layer& layer)
{
    const Rect bounds = layer.presentationBounds();
    // Keep this copy in a local: the reference below points into it.
    const AnimatableValue bg = layer.presentationValue(AnimatableProperty::BackgroundColor);
    const Color& background = std::get<Color>(bg);
    if (background.isPattern() || background.alphaComponent() > 0) {
        roundedBounds(layer, bounds).addToCairo(cr);
        background.setAsSource(cr);
        cairo_fill(cr);
    }
    // The clip is for the content alone; without the restore it would also cut the sublayers and
    // the border.
    cairo_save(cr);
    clipToContent(cr, layer, bounds);
    GraphicsContext context(cr);
    layer.drawInContext(context);
    cairo_restore(cr);
}

void LayerRenderer::render(cairo_t* cr, Layer& layer)
{
    if (layer.isHidden())
        return;
    const double opacity = layer.presentationOpacity();
    if (opacity < kInvisibleOpacity)
        return;
    const Rect bounds = layer.presentationBounds();
    const Point position = layer.presentationPosition();
    const AffineTransform transform = layer.presentationTransform();
    const Point anchor = layer.anchorPoint();

    cairo_save(cr);
    cairo_translate(cr, position.x, position.y);
    cairo_matrix_t m;
    cairo_matrix_init(&m, transform.a, transform.b, transform.c, transform.d, transform.tx, transform.ty);
    cairo_transform(cr, &m);
    // The anchor point lands on the position, and the transform turns about it. Bounds of 100 x 50
    // at origin 0 with anchor (0.5, 0.5) shift by (-50, -25).
    cairo_translate(cr, -(bounds.origin.x + anchor.x * bounds.size.width),
        -(bounds.origin.y + anchor.y * bounds.size.height));

    const double shadowOpacity = layer.presentationDouble(AnimatableProperty::ShadowOpacity);
    if (shadowOpacity > 0) {
        const BezierPath silhouette = layer.shadowPath() ? *layer.shadowPath() : roundedBounds(layer, bounds);
        // The shadow is painted before the group is opened, so the layer's opacity must be
        // multiplied in here: 0.5 times 0.5 paints at 0.25.
        ShadowPainter::paint(cr, silhouette.bounds(), layer.shadowOffset(), layer.shadowRadius(), layer.shadowColor(),
            shadowOpacity * opacity, [&](cairo_t* sc) {
                silhouette.addToCairo(sc);
                cairo_set_fill_rule(sc, toCairo(silhouette.fillRule));
                cairo_fill(sc);
            });
    }

    const bool group = opacity < 1 || layer.mask();
    if (group)
        cairo_push_group(cr);
    renderContentAndSublayers(cr, layer);
    if (group) {
        cairo_pattern_t* content = cairo_pop_group(cr);
        if (layer.mask()) {
            cairo_push_group(cr);
            // The mask is drawn in this layer's bounds coordinates, and only its alpha counts. A
            // hidden mask leaves an empty group, so none of the content shows.
            render(cr, *layer.mask());
            cairo_pattern_t* mask = cairo_pop_group(cr);
            // cairo_mask takes no opacity, so the masked result is gathered in one more group and
            // faded from there.
            if (opacity < 1)
                cairo_push_group(cr);
            cairo_set_source(cr, content);
            cairo_mask(cr, mask);
            if (opacity < 1) {
                cairo_pop_group_to_source(cr);
                cairo_paint_with_alpha(cr, opacity);
            }
            cairo_pattern_destroy(mask);
        } else {
            cairo_set_source(cr, content);
            cairo_paint_with_alpha(cr, opacity);
        }
        cairo_pattern_destroy(content);
    }
    cairo_restore(cr);
}

void LayerRenderer::renderContentAndSublayers(cairo_t* cr, Layer& layer)
{
    const Rect bounds = layer.presentationBounds();
    drawBackgroundAndContent(cr, layer);

    cairo_save(cr);
    if (layer.masksToBounds()) {
        roundedBounds(layer, bounds).addToCairo(cr);
        cairo_clip(cr);
    }
    std::vector<Layer*> order;
    for (const auto& sublayer : layer.sublayers())
        order.push_back(sublayer.get());
    // Stable, so sublayers with equal z-positions keep their order in the list.
    std::stable_sort(order.begin(), order.end(), [](Layer* a, Layer* b) { return a->zPosition() < b->zPosition(); });
    for (Layer* sublayer : order)
        render(cr, *sublayer);
    cairo_restore(cr);

    const double borderWidth = layer.presentationDouble(AnimatableProperty::BorderWidth);
    if (borderWidth > 0 && layer.borderColor().alphaComponent() > 0) {
        // The border lies inside the bounds, drawn over the content and sublayers.
        roundedBounds(layer, bounds, borderWidth / 2).addToCairo(cr);
        cairo_set_line_width(cr, borderWidth);
        layer.borderColor().setAsSource(cr);
        cairo_stroke(cr);
    }
}

} // namespace tov
