/*
 * Draws a progress value from 0 to 1 as a pie, a ring or a bar, in one colour. The setters store
 * their value and mark the view for redisplay; drawRect then rebuilds the whole shape from the
 * stored style, progress and colour. The style is fixed at creation, where it also decides the
 * view's first size.
 */
#include "platform/ui/ProgressHUDIndicatorView.h"

#include "platform/ui/GraphicsContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tov {

namespace {

constexpr double kRoundSide = 37;
constexpr Size kBarSize { 120, 10 };
constexpr double kLineWidth = 2;

}

std::shared_ptr<ProgressHUDIndicatorView> ProgressHUDIndicatorView::create(ProgressIndicatorStyle style)
{
    auto view = make<ProgressHUDIndicatorView>(Rect(), style);
    const Size s = view->intrinsicContentSize();
    view->setFrame(Rect(0, 0, s.width, s.height));
    return view;
}

ProgressHUDIndicatorView::ProgressHUDIndicatorView(ProgressIndicatorStyle style)
    : m_style(style)
    , m_color(Color::white())
{
}

void ProgressHUDIndicatorView::setProgress(double progress)
{
    m_progress = std::clamp(progress, 0.0, 1.0);
    setNeedsDisplay();
}

void ProgressHUDIndicatorView::setColor(const Color& color)
{
    m_color = color;
    setNeedsDisplay();
}

Size ProgressHUDIndicatorView::intrinsicContentSize() const
{
    return m_style == ProgressIndicatorStyle::Bar ? kBarSize : Size { kRoundSide, kRoundSide };
}

void ProgressHUDIndicatorView::drawRect(GraphicsContext& context, const Rect&)
{
    const Rect b = bounds();
    const Point c = b.center();
    // The stroke reaches 1 point past its path, so the radius stays clear of the edge: a 37-point
    // square gives 37 / 2 - 2 = 16.5.
    const double radius = std::min(b.width(), b.height()) / 2 - kLineWidth;
    context.setStrokeColor(m_color);
    context.setFillColor(m_color);
    context.setLineWidth(kLineWidth);
    switch (m_style) {
    case ProgressIndicatorStyle::Pie: {
        context.strokePath(BezierPath::ovalInRect(Rect(c.x - radius, c.y - radius, 2 * radius, 2 * radius)));
        if (m_progress > 0) {
            BezierPath pie;
            pie.moveTo(c);
            // The arc starts at -pi/2, the top with y growing downwards, so a progress of 0.25
            // ends at angle 0, a quarter turn on.
            pie.addArc(c, radius - 2, -std::numbers::pi / 2, -std::numbers::pi / 2 + 2 * std::numbers::pi * m_progress,
                true);
            pie.close();
            context.fillPath(pie);
        }
        break;
    }
    case ProgressIndicatorStyle::Ring: {
        context.setStrokeColor(m_color.withAlphaComponent(0.1));
        context.strokePath(BezierPath::ovalInRect(Rect(c.x - radius, c.y - radius, 2 * radius, 2 * radius)));
        if (m_progress > 0) {
            context.setStrokeColor(m_color);
            context.strokePath(BezierPath::arc(c, radius, -std::numbers::pi / 2,
                -std::numbers::pi / 2 + 2 * std::numbers::pi * m_progress, true));
        }
        break;
    }
    case ProgressIndicatorStyle::Bar: {
        // Half a line width in, the stroke stays inside the bounds. A 120 x 10 bar gets an outline
        // of 118 x 8 and an inner area of 114 x 4, so a progress of 0.5 fills 57 points.
        const Rect outline = b.insetBy(kLineWidth / 2, kLineWidth / 2);
        context.strokePath(BezierPath::roundedRect(outline, outline.height() / 2));
        const Rect inner = outline.insetBy(kLineWidth, kLineWidth);
        if (m_progress > 0) {
            const Rect fill(inner.minX(), inner.minY(), inner.width() * m_progress, inner.height());
            context.fillPath(BezierPath::roundedRect(fill, fill.height() / 2));
        }
        break;
    }
    }
}

} // namespace tov
