#pragma once

// The drawing surface handed to drawRect and to layers: paths (fill and stroke with
// either fill rule), save and restore, clipping, transforms, linear gradients,
// shadows, images and text, over a cairo context whose user space is in points.
// Lives for one draw call on the main thread; it does not own the cairo context.
// The context may be made on first use: a layer that draws nothing then needs no
// backing surface (see BackingStore).

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/BezierPath.h"

#include <cairo.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {

class AttributedString;
class Font;
class Image;
enum class TextAlignment;

class GraphicsContext {
public:
    explicit GraphicsContext(cairo_t* cr);
    // The target is made by the callback when something first touches the context.
    explicit GraphicsContext(std::function<cairo_t*()> makeTarget);
    // Makes the target if it is not made yet.
    cairo_t* cairo() const;
    // Whether anything touched the target (so it exists).
    bool hasTarget() const { return m_cr != nullptr; }
    // Whether something was painted with the context's alpha below 1 or over a
    // shadow: kept pixels of such drawing, composited in a second step, can differ by
    // a code value more from drawing it in place, so the compositor draws it in place.
    bool paintedTranslucently() const { return m_paintedTranslucently; }

    void saveGState();
    void restoreGState();

    void setFillColor(const Color& color) { m_fill = color; }
    void setStrokeColor(const Color& color) { m_stroke = color; }
    void setLineWidth(double width) { m_lineWidth = width; }
    void setAlpha(double alpha) { m_alpha = alpha; }
    // A shadow under everything filled, stroked or drawn until it is cleared (a
    // clear colour or zero blur and offset clears it). Blur in points.
    void setShadow(Size offset, double blur, const Color& color);

    void fillPath(const BezierPath& path);
    void strokePath(const BezierPath& path);
    void fillRect(const Rect& rect);
    void strokeRect(const Rect& rect);
    void fillEllipse(const Rect& rect);
    void clearRect(const Rect& rect);

    // Clipping intersects with what is already clipped, until restoreGState.
    void clipToPath(const BezierPath& path);
    void clipToRect(const Rect& rect);

    void translate(double x, double y);
    void scale(double sx, double sy);
    void rotate(double radians);
    void concat(const AffineTransform& transform);

    // A linear gradient over the rectangle; points in user space.
    void fillLinearGradient(const Rect& rect, const std::vector<Color>& colors, const std::vector<double>& locations,
        Point start, Point end);

    // The image upright, stretched into the rectangle.
    void drawImage(const Image& image, const Rect& rect);
    // Text wrapped into the rectangle (top-aligned, cut off at its bottom) with the
    // font, colour and alignment; attributed runs override the font and colour.
    void drawText(const std::string& text, const Rect& rect, const Font& font, const Color& color,
        TextAlignment alignment);
    void drawText(const AttributedString& text, const Rect& rect, const Font& font, const Color& color,
        TextAlignment alignment);

private:
    // Paints the current cairo path with the shadow first, when one is set.
    void paintPath(bool fill, FillRule rule);

    mutable cairo_t* m_cr { nullptr };
    mutable std::function<cairo_t*()> m_makeTarget;
    bool m_paintedTranslucently { false };
    Color m_fill { 0, 0, 0, 1 };
    Color m_stroke { 0, 0, 0, 1 };
    double m_lineWidth { 1 };
    double m_alpha { 1 };
    struct Shadow {
        Size offset;
        double blur { 0 };
        Color color;
    };
    std::optional<Shadow> m_shadow;
    struct Saved {
        Color fill, stroke;
        double lineWidth, alpha;
        std::optional<Shadow> shadow;
    };
    std::vector<Saved> m_saved;
};

} // namespace tov
