/*
 * Turns a bezier path and its style into cairo drawing. The setters store the style; those for the
 * two stroke ends go through willChange, the others ask for a redraw. drawInContext fills and then
 * strokes the same path, taking the stroke ends from presentationDouble rather than from the
 * fields. contentExtents measures the area for that drawing, and contentFingerprint hashes the
 * stroke ends, whose setters do not call setNeedsDisplay.
 */
#include "platform/ui/ShapeLayer.h"

#include "platform/ui/Fingerprint.h"
#include "platform/ui/GraphicsContext.h"

#include <algorithm>
#include <cmath>

namespace tov {

std::shared_ptr<ShapeLayer> ShapeLayer::create()
{
    // The constructor is private and out of reach for std::make_shared, hence the plain new.
    return std::shared_ptr<ShapeLayer>(new ShapeLayer());
}

void ShapeLayer::setPath(BezierPath path)
{
    setNeedsDisplay();
    m_path = std::move(path);
}

void ShapeLayer::setFillColor(const Color& color)
{
    setNeedsDisplay();
    m_fillColor = color;
}

void ShapeLayer::setStrokeColor(const Color& color)
{
    setNeedsDisplay();
    m_strokeColor = color;
}

void ShapeLayer::setLineWidth(double width)
{
    setNeedsDisplay();
    m_lineWidth = width;
}

void ShapeLayer::setFillRule(FillRule rule)
{
    setNeedsDisplay();
    m_fillRule = rule;
}

void ShapeLayer::setLineCap(LineCap cap)
{
    setNeedsDisplay();
    m_lineCap = cap;
}

void ShapeLayer::setLineJoin(LineJoin join)
{
    setNeedsDisplay();
    m_lineJoin = join;
}

void ShapeLayer::setLineDashPattern(std::vector<double> dashes)
{
    setNeedsDisplay();
    m_dashes = std::move(dashes);
}

void ShapeLayer::setStrokeStart(double start)
{
    // Called before the assignment, so modelValue still answers with the old start while
    // willChange runs. The number is stored as given; drawInContext clamps it to 0..1.
    willChange(AnimatableProperty::StrokeStart, start);
    m_strokeStart = start;
}

void ShapeLayer::setStrokeEnd(double end)
{
    willChange(AnimatableProperty::StrokeEnd, end);
    m_strokeEnd = end;
}

// Measures the whole outline, without dashes or stroke ends, so the result does not change while
// the stroke ends animate.
Rect ShapeLayer::contentExtents() const
{
    if (m_path.isEmpty())
        return Rect(presentationBounds().origin, { 0, 0 });
    // What cairo would touch: the fill, and the stroke with its joins and caps.
    cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    // The one-pixel surface only serves to get a context: cairo computes path and stroke extents
    // from the geometry and does not cut them to the surface.
    cairo_t* cr = cairo_create(probe);
    m_path.addToCairo(cr);
    double x0, y0, x1, y1;
    cairo_set_fill_rule(cr, toCairo(m_fillRule));
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    Rect extents(x0, y0, x1 - x0, y1 - y0);
    // The stroke reaches half the line width beyond the path. A square from 10 to 30 with a width
    // of 4 and mitred corners gives 8 to 32, and 7 to 33 after the extra pixel.
    if (m_strokeColor.alphaComponent() > 0 && m_lineWidth > 0) {
        cairo_set_line_width(cr, m_lineWidth);
        cairo_set_line_cap(cr, toCairo(m_lineCap));
        cairo_set_line_join(cr, toCairo(m_lineJoin));
        cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
        extents = extents.unionWith(Rect(x0, y0, x1 - x0, y1 - y0));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(probe);
    // A pixel more for the edges' antialiasing.
    return extents.insetBy(-1, -1);
}

uint64_t ShapeLayer::contentFingerprint() const
{
    return Fingerprint().add(presentationDouble(AnimatableProperty::StrokeStart)).add(presentationDouble(AnimatableProperty::StrokeEnd)).value();
}

AnimatableValue ShapeLayer::modelValue(AnimatableProperty property) const
{
    if (property == AnimatableProperty::StrokeStart)
        return m_strokeStart;
    if (property == AnimatableProperty::StrokeEnd)
        return m_strokeEnd;
    return Layer::modelValue(property);
}

void ShapeLayer::drawInContext(GraphicsContext& context)
{
    if (m_path.isEmpty())
        return;
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    m_path.addToCairo(cr);
    if (!m_fillColor.isPattern() && m_fillColor.alphaComponent() > 0) {
        cairo_set_fill_rule(cr, toCairo(m_fillRule));
        m_fillColor.setAsSource(cr);
        // Keeps the path for the stroke below; cairo_fill would clear it.
        cairo_fill_preserve(cr);
    }
    const double start = std::clamp(presentationDouble(AnimatableProperty::StrokeStart), 0.0, 1.0);
    const double end = std::clamp(presentationDouble(AnimatableProperty::StrokeEnd), 0.0, 1.0);
    // An empty or reversed stretch, such as 0.6 to 0.4, draws no stroke.
    if (m_strokeColor.alphaComponent() > 0 && m_lineWidth > 0 && end > start) {
        cairo_set_line_width(cr, m_lineWidth);
        cairo_set_line_cap(cr, toCairo(m_lineCap));
        cairo_set_line_join(cr, toCairo(m_lineJoin));
        // A partial outline uses up cairo's one dash setting, so m_dashes applies only when the
        // whole outline is stroked.
        if (start > 0 || end < 1) {
            // A partial outline is one dash of the wanted length, shifted to its start.
            double length = 0;
            cairo_path_t* flat = cairo_copy_path_flat(cr);
            double lastX = 0, lastY = 0, startX = 0, startY = 0;
            // Flattening has turned curves into short lines, so only moves, lines and closes
            // occur. header.length counts the header and its points, which makes it the step to
            // the next element.
            for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
                const cairo_path_data_t* d = &flat->data[i];
                if (d->header.type == CAIRO_PATH_MOVE_TO) {
                    lastX = startX = d[1].point.x;
                    lastY = startY = d[1].point.y;
                } else if (d->header.type == CAIRO_PATH_LINE_TO || d->header.type == CAIRO_PATH_CLOSE_PATH) {
                    // A close has no point of its own; its segment runs back to the last move.
                    // Closing (0,0), (30,0), (30,40) adds 50 to the 70 so far.
                    const double x = d->header.type == CAIRO_PATH_LINE_TO ? d[1].point.x : startX;
                    const double y = d->header.type == CAIRO_PATH_LINE_TO ? d[1].point.y : startY;
                    length += std::hypot(x - lastX, y - lastY);
                    lastX = x;
                    lastY = y;
                }
            }
            cairo_path_destroy(flat);
            // With a length of 200 and a stretch of 0.25 to 0.75 the dash is 100, the gap 401 and
            // the offset -50: the pattern starts 50 before the dash, which then covers 50 to 150.
            // The gap is longer than the path, so the dash does not come round again, and the
            // added 1 keeps the pattern from being all zeros, which cairo rejects.
            const double dashes[2] = { (end - start) * length, length * 2 + 1 };
            cairo_set_dash(cr, dashes, 2, -start * length);
        } else if (!m_dashes.empty()) {
            cairo_set_dash(cr, m_dashes.data(), static_cast<int>(m_dashes.size()), 0);
        }
        m_strokeColor.setAsSource(cr);
        cairo_stroke(cr);
    }
    // The current path is not part of what cairo_restore brings back, so a path kept by the fill
    // must be dropped here when no stroke consumed it.
    cairo_new_path(cr);
    cairo_restore(cr);
}

} // namespace tov
