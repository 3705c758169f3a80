/*
 * Keeps fill, stroke, line width, alpha and shadow in its own fields and hands them to cairo only
 * when something is painted. Fills and strokes put a path on the cairo context and end in
 * paintPath, which lays down the shadow and then the colour. Gradients, images and text go to
 * cairo by their own routes and apply the alpha themselves. Since state lives both here and in
 * cairo, saveGState and restoreGState must move the two stacks together.
 */
#include "platform/ui/GraphicsContext.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ShadowPainter.h"
#include "platform/ui/TextLayout.h"

namespace tov {

GraphicsContext::GraphicsContext(cairo_t* cr)
    : m_cr(cr)
{
}

GraphicsContext::GraphicsContext(std::function<cairo_t*()> makeTarget)
    : m_makeTarget(std::move(makeTarget))
{
}

// Every drawing call gets its context here, so the first one triggers the callback. The callback
// is dropped after that one call, which also frees what it captured; a null result is therefore
// not retried.
cairo_t* GraphicsContext::cairo() const
{
    if (!m_cr && m_makeTarget) {
        m_cr = m_makeTarget();
        m_makeTarget = nullptr;
    }
    return m_cr;
}

// cairo_save covers the clip, the transform and cairo's own settings; the fields pushed here are
// unknown to cairo and need their own stack. The translucency flag is left out on purpose of
// neither stack restoring it: once set, it stays set.
void GraphicsContext::saveGState()
{
    cairo_save(cairo());
    m_saved.push_back({ m_fill, m_stroke, m_lineWidth, m_alpha, m_shadow });
}

void GraphicsContext::restoreGState()
{
    // An unmatched restore is ignored, since cairo_restore without a save would put the cairo
    // context into a lasting error state.
    if (m_saved.empty())
        return;
    cairo_restore(cairo());
    // A reference into the stack, so the entry may be popped only after its last field has been
    // copied back.
    const Saved& s = m_saved.back();
    m_fill = s.fill;
    m_stroke = s.stroke;
    m_lineWidth = s.lineWidth;
    m_alpha = s.alpha;
    m_shadow = s.shadow;
    m_saved.pop_back();
}

void GraphicsContext::setShadow(Size offset, double blur, const Color& color)
{
    // Zero blur alone does not clear the shadow: blur 0 with offset (0, 2) is kept as a hard-edged
    // one.
    if (color.alphaComponent() <= 0 || (blur <= 0 && offset.width == 0 && offset.height == 0))
        m_shadow.reset();
    else
        m_shadow = Shadow { offset, blur, color };
}

// Expects the path to be on the cairo context already and uses it up, as cairo_fill and
// cairo_stroke clear it; the next shape then starts from an empty path. Fill rule and line width
// are set first because the extents measured for the shadow depend on them.
void GraphicsContext::paintPath(bool fill, FillRule rule)
{
    cairo_t* cr = cairo();
    const Color& color = fill ? m_fill : m_stroke;
    cairo_set_fill_rule(cr, toCairo(rule));
    cairo_set_line_width(cr, m_lineWidth);
    if (m_shadow) {
        m_paintedTranslucently = true;
        double x0, y0, x1, y1;
        if (fill)
            cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
        else
            cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
        // The shadow callback draws on the context it is given, which does not have this path, so
        // a copy is replayed there along with the fill rule and line width.
        cairo_path_t* path = cairo_copy_path(cr);
        const double lineWidth = m_lineWidth;
        ShadowPainter::paint(cr, Rect(x0, y0, x1 - x0, y1 - y0), m_shadow->offset, m_shadow->blur, m_shadow->color,
            m_alpha, [&](cairo_t* sc) {
                cairo_append_path(sc, path);
                cairo_set_fill_rule(sc, toCairo(rule));
                cairo_set_line_width(sc, lineWidth);
                if (fill)
                    cairo_fill(sc);
                else
                    cairo_stroke(sc);
            });
        cairo_path_destroy(path);
    }
    // The shape is drawn into a group with the colour's own alpha, then the group is painted with
    // the context's alpha, so the two multiply: 0.5 and 0.5 give 0.25. The final paint covers the
    // whole clip, but the group is transparent outside the shape.
    if (m_alpha < 1) {
        m_paintedTranslucently = true;
        cairo_push_group(cr);
        color.setAsSource(cr);
        fill ? cairo_fill(cr) : cairo_stroke(cr);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, m_alpha);
    } else {
        color.setAsSource(cr);
        fill ? cairo_fill(cr) : cairo_stroke(cr);
    }
}

void GraphicsContext::fillPath(const BezierPath& path)
{
    path.addToCairo(cairo());
    paintPath(true, path.fillRule);
}

void GraphicsContext::strokePath(const BezierPath& path)
{
    cairo_t* cr = cairo();
    path.addToCairo(cr);
    cairo_set_line_cap(cr, toCairo(path.lineCap));
    cairo_set_line_join(cr, toCairo(path.lineJoin));
    // paintPath reads the width from m_lineWidth, so the path's own width is swapped in for this
    // call and the caller's setting put back afterwards.
    const double saved = m_lineWidth;
    m_lineWidth = path.lineWidth;
    paintPath(false, path.fillRule);
    m_lineWidth = saved;
}

void GraphicsContext::fillRect(const Rect& rect)
{
    fillPath(BezierPath::rect(rect));
}

// Does not go through strokePath, which would use the path's line width instead of the one given
// to setLineWidth.
void GraphicsContext::strokeRect(const Rect& rect)
{
    BezierPath::rect(rect).addToCairo(cairo());
    paintPath(false, FillRule::NonZero);
}

void GraphicsContext::fillEllipse(const Rect& rect)
{
    fillPath(BezierPath::ovalInRect(rect));
}

void GraphicsContext::clearRect(const Rect& rect)
{
    cairo_t* cr = cairo();
    cairo_save(cr);
    // The operator is changed between save and restore so that later drawing does not erase too.
    // Alpha and shadow play no part, as paintPath is not used.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_fill(cr);
    cairo_restore(cr);
}

void GraphicsContext::clipToPath(const BezierPath& path)
{
    cairo_t* cr = cairo();
    path.addToCairo(cr);
    cairo_set_fill_rule(cr, toCairo(path.fillRule));
    cairo_clip(cr);
}

void GraphicsContext::clipToRect(const Rect& rect)
{
    cairo_t* cr = cairo();
    cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_clip(cr);
}

void GraphicsContext::translate(double x, double y) { cairo_translate(cairo(), x, y); }
void GraphicsContext::scale(double sx, double sy) { cairo_scale(cairo(), sx, sy); }
void GraphicsContext::rotate(double radians) { cairo_rotate(cairo(), radians); }

void GraphicsContext::concat(const AffineTransform& t)
{
    cairo_t* cr = cairo();
    cairo_matrix_t m;
    // cairo computes x' = a*x + c*y + tx and y' = b*x + d*y + ty from this argument order.
    // cairo_transform applies the new matrix to coordinates before the transform already in place.
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr, &m);
}

void GraphicsContext::fillLinearGradient(const Rect& rect, const std::vector<Color>& colors,
    const std::vector<double>& locations, Point start, Point end)
{
    cairo_t* cr = cairo();
    cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    // Stops are paired by index and the longer list's surplus is ignored. The alpha is multiplied
    // into each stop, so no group is needed.
    for (size_t i = 0; i < colors.size() && i < locations.size(); ++i) {
        const Color& c = colors[i];
        cairo_pattern_add_color_stop_rgba(pattern, locations[i], c.redComponent(), c.greenComponent(),
            c.blueComponent(), c.alphaComponent() * m_alpha);
    }
    cairo_save(cr);
    cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
}

void GraphicsContext::drawImage(const Image& image, const Rect& rect)
{
    cairo_t* cr = cairo();
    const Size size = image.size();
    if (size.width <= 0 || size.height <= 0 || rect.isEmpty())
        return;
    // Map the image's point size onto the rectangle, then its pixels onto points.
    const Image& frame = image.isAnimated() ? *image.images().front() : image;
    std::shared_ptr<Image> upright = frame.normalized();
    cairo_save(cr);
    cairo_translate(cr, rect.minX(), rect.minY());
    // Example: a 100 by 50 point image at scale 2 has 200 by 100 pixels. Drawn into a 200 by 100
    // rectangle, this scales by 2 and the later step by 1/2, so one pixel covers one unit. The
    // clip is set between the two because its size is in points.
    cairo_scale(cr, rect.width() / size.width, rect.height() / size.height);
    cairo_rectangle(cr, 0, 0, size.width, size.height);
    cairo_clip(cr);
    cairo_scale(cr, 1 / upright->scale(), 1 / upright->scale());
    cairo_set_source_surface(cr, upright->cairoSurface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    if (m_alpha < 1)
        m_paintedTranslucently = true;
    cairo_paint_with_alpha(cr, m_alpha);
    cairo_restore(cr);
}

void GraphicsContext::drawText(const std::string& text, const Rect& rect, const Font& font, const Color& color,
    TextAlignment alignment)
{
    drawText(AttributedString(text), rect, font, color, alignment);
}

void GraphicsContext::drawText(const AttributedString& text, const Rect& rect, const Font& font, const Color& color,
    TextAlignment alignment)
{
    cairo_t* cr = cairo();
    TextLayout layout(text, font, color.withAlphaComponent(color.alphaComponent() * m_alpha), rect.width(), 0,
        LineBreakMode::WordWrap, alignment);
    cairo_save(cr);
    cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_clip(cr);
    if (m_shadow) {
        m_paintedTranslucently = true;
        // The shadow is bounded by the size of the laid-out text, not by the rectangle, and the
        // same layout draws both shadow and text so that their lines match.
        const Size size = layout.size();
        ShadowPainter::paint(cr, Rect(rect.origin, size), m_shadow->offset, m_shadow->blur, m_shadow->color, m_alpha,
            [&](cairo_t* sc) { layout.draw(sc, rect.origin); });
    }
    layout.draw(cr, rect.origin);
    cairo_restore(cr);
}

} // namespace tov
