/*
 * Draws the bar as a single stroked line in the middle of a fixed square view. The line width is
 * the length of that path and the line height its stroke thickness, so a new width or type
 * rebuilds the layer, while a new height or colour only changes the existing one.
 */
#include "editing/screens/MidLineView.h"

#include "platform/ui/ShapeLayer.h"

using namespace tov;

std::shared_ptr<MidLineView> MidLineView::create(double lineWidth, double lineHeight, const Color& lineColor)
{
    auto view = make<MidLineView>(Rect { 0, 0, kSize, kSize });
    view->m_lineWidth = lineWidth;
    view->m_lineHeight = lineHeight;
    view->m_lineColor = lineColor;
    view->setBackgroundColor(Color::clear());
    view->redraw();
    return view;
}

void MidLineView::setLineWidth(double width)
{
    m_lineWidth = width;
    redraw();
}

void MidLineView::setLineHeight(double height)
{
    m_lineHeight = height;
    if (m_lineLayer)
        m_lineLayer->setLineWidth(height);
}

void MidLineView::setLineColor(const Color& color)
{
    m_lineColor = color;
    if (m_lineLayer)
        m_lineLayer->setStrokeColor(color);
}

void MidLineView::setType(int64_t type)
{
    m_type = type;
    redraw();
}

void MidLineView::redraw()
{
    if (m_lineLayer)
        m_lineLayer->removeFromSuperlayer();
    m_lineLayer = ShapeLayer::create();
    m_lineLayer->setStrokeColor(m_lineColor);
    m_lineLayer->setLineWidth(m_lineHeight);
    m_lineLayer->setFillColor(Color::clear());
    const double w = bounds().size.width;
    const double h = bounds().size.height;
    BezierPath path;
    // Top and bottom get a horizontal bar, any other type a vertical one. In the 44-point view a
    // width of 20 runs from 12 to 32, at 22 across.
    if (m_type == 0 || m_type == 1) {
        path.moveTo({ (w - m_lineWidth) / 2, h / 2 });
        path.lineTo({ (w + m_lineWidth) / 2, h / 2 });
    } else {
        path.moveTo({ w / 2, (h - m_lineWidth) / 2 });
        path.lineTo({ w / 2, (h + m_lineWidth) / 2 });
    }
    m_lineLayer->setPath(path);
    m_lineLayer->setFrame(bounds());
    layer()->addSublayer(m_lineLayer);
}
