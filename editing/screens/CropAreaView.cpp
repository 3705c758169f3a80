/*
 * Keeps two shape layers fitted to the view: a border that exists from create() on, and third
 * lines that exist only while they are shown. Setting the frame rebuilds both paths, because they
 * are computed from the bounds. Colours and the cross line width are stored first and then applied
 * to a layer if there is one, so values set while the lines are hidden take effect when they are
 * next drawn.
 */
#include "editing/screens/CropAreaView.h"

#include "platform/ui/ShapeLayer.h"

using namespace tov;

std::shared_ptr<CropAreaView> CropAreaView::create()
{
    auto view = make<CropAreaView>(Rect {});
    view->setBackgroundColor(Color::clear());
    view->m_borderLayer = ShapeLayer::create();
    view->m_borderLayer->setFillColor(Color::clear());
    view->layer()->addSublayer(view->m_borderLayer);
    view->resetBorder();
    return view;
}

void CropAreaView::setFrame(const Rect& frame)
{
    View::setFrame(frame);
    if (m_showCrossLines)
        drawCrossLines();
    resetBorder();
}

void CropAreaView::setShowCrossLines(bool show)
{
    if (show == m_showCrossLines)
        return;
    m_showCrossLines = show;
    if (show) {
        drawCrossLines();
    } else if (m_crossLineLayer) {
        m_crossLineLayer->removeFromSuperlayer();
        m_crossLineLayer.reset();
    }
}

void CropAreaView::setCrossLineWidth(double width)
{
    m_crossLineWidth = width;
    if (m_crossLineLayer)
        m_crossLineLayer->setLineWidth(width);
}

void CropAreaView::setCrossLineColor(const Color& color)
{
    m_crossLineColor = color;
    if (m_crossLineLayer)
        m_crossLineLayer->setStrokeColor(color);
}

void CropAreaView::setBorderColor(const Color& color)
{
    m_borderColor = color;
    if (m_borderLayer)
        m_borderLayer->setStrokeColor(color);
}

// The width also sets how far the path is inset, so the path is rebuilt, not just the stroke.
void CropAreaView::setBorderWidth(double width)
{
    m_borderWidth = width;
    resetBorder();
}

void CropAreaView::resetBorder()
{
    // The layer is missing until create() has made it; a frame set before that draws nothing, and
    // create() draws the border itself.
    if (!m_borderLayer)
        return;
    const Size size = bounds().size;
    const double bw = m_borderWidth;
    m_borderLayer->setFrame(bounds());
    m_borderLayer->setLineWidth(bw);
    m_borderLayer->setStrokeColor(m_borderColor);
    // Inset by half the width to keep the stroke inside: a width of 2 on 300 x 200 gives (1, 1,
    // 298, 198).
    m_borderLayer->setPath(BezierPath::rect({ bw / 2, bw / 2, size.width - bw, size.height - bw }));
}

void CropAreaView::drawCrossLines()
{
    if (!m_crossLineLayer) {
        m_crossLineLayer = ShapeLayer::create();
        m_crossLineLayer->setFillColor(Color::clear());
        // Goes below the border, so the border covers the ends of the lines.
        layer()->insertSublayerBelow(m_crossLineLayer, m_borderLayer.get());
    }
    const Size size = bounds().size;
    BezierPath path;
    // For a width of 300 the vertical lines stand at 100 and 200.
    for (int i = 1; i <= 2; ++i) {
        path.moveTo({ size.width * i / 3, 0 });
        path.lineTo({ size.width * i / 3, size.height });
        path.moveTo({ 0, size.height * i / 3 });
        path.lineTo({ size.width, size.height * i / 3 });
    }
    m_crossLineLayer->setFrame(bounds());
    m_crossLineLayer->setLineWidth(m_crossLineWidth);
    m_crossLineLayer->setStrokeColor(m_crossLineColor);
    m_crossLineLayer->setPath(path);
}

// Subviews are asked before the view's own bounds, so a point outside the area can still hit a
// handle; where handles overlap, the first in the list wins.
std::shared_ptr<View> CropAreaView::hitTest(Point point, const Event*)
{
    if (isHidden() || !userInteractionEnabled)
        return nullptr;
    // Edge handles stick out of the area: their whole frame counts.
    for (const auto& subview : subviews()) {
        if (!subview->isHidden() && subview->frame().contains(point))
            return subview;
    }
    if (bounds().contains(point))
        return shared_from_this();
    return nullptr;
}
