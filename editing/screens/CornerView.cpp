/*
 * Draws the handle by throwing its shape layer away and building a new one whenever the width,
 * position or size changes; a new colour is set on the layer in place. The position decides both
 * which way the L points and which corner stays fixed on resizing, so it has to be set before
 * updateSizeWithWidthHeight.
 */
#include "editing/screens/CornerView.h"

#include "platform/ui/ShapeLayer.h"

using namespace tov;

std::shared_ptr<CornerView> CornerView::create(const Rect& frame, const Color& lineColor, double lineWidth)
{
    auto view = make<CornerView>(frame);
    view->m_lineColor = lineColor;
    view->m_lineWidth = lineWidth;
    view->setBackgroundColor(Color::clear());
    view->redraw();
    return view;
}

void CornerView::setLineWidth(double width)
{
    m_lineWidth = width;
    redraw();
}

void CornerView::setLineColor(const Color& color)
{
    m_lineColor = color;
    if (m_cornerShapeLayer)
        m_cornerShapeLayer->setStrokeColor(color);
}

void CornerView::setCornerPosition(int64_t position)
{
    m_cornerPosition = position;
    redraw();
}

void CornerView::updateSizeWithWidthHeight(double width, double height)
{
    // With position 3 and a frame of (100, 100, 50, 50), a new size of 30 x 30 moves the origin to
    // (120, 120), and the corner at (150, 150) stays.
    const Rect f = frame();
    const double x = isLeft() ? f.origin.x : f.maxX() - width;
    const double y = isTop() ? f.origin.y : f.maxY() - height;
    setFrame({ x, y, width, height });
    redraw();
}

void CornerView::redraw()
{
    if (m_cornerShapeLayer)
        m_cornerShapeLayer->removeFromSuperlayer();
    m_cornerShapeLayer = ShapeLayer::create();
    m_cornerShapeLayer->setLineWidth(m_lineWidth);
    m_cornerShapeLayer->setStrokeColor(m_lineColor);
    m_cornerShapeLayer->setFillColor(Color::clear());
    // A stroke is centred on its path, so the path is set in by half the width: 4 points wide, it
    // runs at 2 and covers 0 to 4.
    const double b = m_lineWidth / 2;
    const double w = bounds().size.width;
    const double h = bounds().size.height;
    BezierPath path;
    switch (m_cornerPosition) {
    case 0:
        path.moveTo({ w, b });
        path.lineTo({ b, b });
        path.lineTo({ b, h });
        break;
    case 1:
        path.moveTo({ 0, b });
        path.lineTo({ w - b, b });
        path.lineTo({ w - b, h });
        break;
    case 2:
        path.moveTo({ b, 0 });
        path.lineTo({ b, h - b });
        path.lineTo({ w, h - b });
        break;
    default:
        path.moveTo({ w - b, 0 });
        path.lineTo({ w - b, h - b });
        path.lineTo({ 0, h - b });
        break;
    }
    m_cornerShapeLayer->setPath(path);
    m_cornerShapeLayer->setFrame(bounds());
    layer()->addSublayer(m_cornerShapeLayer);
}
