/*
 * Draws a rounded rectangle and a triangle in one fill colour and casts a shadow shaped like the
 * rectangle alone. The arrow direction drives everything: contentRect takes a strip off the bounds
 * on that side, and both the shadow path and the drawing start from what is left. Set the frame
 * before calling setArrow, since the shadow path is computed there from the current bounds and is
 * not rebuilt by drawing.
 */
#include "platform/ui/PopoverBackgroundView.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/SystemColor.h"

#include <algorithm>

namespace tov {

std::shared_ptr<PopoverBackgroundView> PopoverBackgroundView::create(const Rect& frame)
{
    return make<PopoverBackgroundView>(frame);
}

PopoverBackgroundView::PopoverBackgroundView()
    : m_fill(SystemColor::systemBackground())
{
    layer()->setShadowOpacity(0.2);
    layer()->setShadowRadius(12);
    layer()->setShadowOffset({ 0, 4 });
}

void PopoverBackgroundView::setArrow(PopoverArrowDirection direction, double offset)
{
    // Stored before contentRect is called below, which reads it to choose the side to cut.
    m_direction = direction;
    m_offset = offset;
    // The shadow follows the bubble, not the whole view with its arrow corner.
    layer()->setShadowPath(BezierPath::roundedRect(contentRect(), kCornerRadius));
    setNeedsDisplay();
}

void PopoverBackgroundView::setFillColor(const Color& color)
{
    m_fill = color;
    setNeedsDisplay();
}

// The strip comes off the side the arrow points to: bounds of 200 x 113 with the arrow up leave
// 200 x 100 starting at y = 13. Unknown, or a mix of directions, leaves the bounds whole.
Rect PopoverBackgroundView::contentRect() const
{
    Rect r = bounds();
    switch (m_direction) {
    case PopoverArrowDirectionUp:
        return r.inset({ kArrowHeight, 0, 0, 0 });
    case PopoverArrowDirectionDown:
        return r.inset({ 0, 0, kArrowHeight, 0 });
    case PopoverArrowDirectionLeft:
        return r.inset({ 0, kArrowHeight, 0, 0 });
    case PopoverArrowDirectionRight:
        return r.inset({ 0, 0, 0, kArrowHeight });
    default:
        return r;
    }
}

void PopoverBackgroundView::drawRect(GraphicsContext& context, const Rect&)
{
    const Rect c = contentRect();
    BezierPath path = BezierPath::roundedRect(c, kCornerRadius);
    const double half = kArrowBase / 2;
    BezierPath arrow;
    switch (m_direction) {
    case PopoverArrowDirectionUp: {
        // Keeps the arrow's base off the rounded corners: its centre stays 13 + 14 = 27 points
        // from either end, so an offset of 5 draws at 27 while arrowOffset still returns 5.
        const double x = std::clamp(m_offset, c.minX() + kCornerRadius + half, c.maxX() - kCornerRadius - half);
        // The base starts one point inside the rectangle so that the two fills overlap and no seam
        // shows between them.
        arrow.moveTo({ x - half, c.minY() + 1 });
        arrow.lineTo({ x, c.minY() - kArrowHeight });
        arrow.lineTo({ x + half, c.minY() + 1 });
        break;
    }
    case PopoverArrowDirectionDown: {
        const double x = std::clamp(m_offset, c.minX() + kCornerRadius + half, c.maxX() - kCornerRadius - half);
        arrow.moveTo({ x - half, c.maxY() - 1 });
        arrow.lineTo({ x, c.maxY() + kArrowHeight });
        arrow.lineTo({ x + half, c.maxY() - 1 });
        break;
    }
    case PopoverArrowDirectionLeft: {
        // As for up and down, but the offset now runs along y.
        const double y = std::clamp(m_offset, c.minY() + kCornerRadius + half, c.maxY() - kCornerRadius - half);
        arrow.moveTo({ c.minX() + 1, y - half });
        arrow.lineTo({ c.minX() - kArrowHeight, y });
        arrow.lineTo({ c.minX() + 1, y + half });
        break;
    }
    case PopoverArrowDirectionRight: {
        const double y = std::clamp(m_offset, c.minY() + kCornerRadius + half, c.maxY() - kCornerRadius - half);
        arrow.moveTo({ c.maxX() - 1, y - half });
        arrow.lineTo({ c.maxX() + kArrowHeight, y });
        arrow.lineTo({ c.maxX() - 1, y + half });
        break;
    }
    default:
        break;
    }
    context.setFillColor(m_fill);
    context.fillPath(path);
    if (m_direction != PopoverArrowDirectionUnknown) {
        arrow.close();
        context.fillPath(arrow);
    }
}

} // namespace tov
