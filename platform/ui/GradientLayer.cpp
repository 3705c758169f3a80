/*
 * Turns unit-coordinate settings into a concrete gradient at draw time. Each setter marks the
 * layer as needing display before storing its value, and drawInContext then works out the
 * user-space end points and one location per colour. The context does the filling.
 */
#include "platform/ui/GradientLayer.h"

#include "platform/ui/GraphicsContext.h"

namespace tov {

std::shared_ptr<GradientLayer> GradientLayer::create()
{
    return std::shared_ptr<GradientLayer>(new GradientLayer());
}

void GradientLayer::setColors(std::vector<Color> colors)
{
    setNeedsDisplay();
    m_colors = std::move(colors);
}

void GradientLayer::setLocations(std::vector<double> locations)
{
    setNeedsDisplay();
    m_locations = std::move(locations);
}

void GradientLayer::setStartPoint(Point p)
{
    setNeedsDisplay();
    m_startPoint = p;
}

void GradientLayer::setEndPoint(Point p)
{
    setNeedsDisplay();
    m_endPoint = p;
}

void GradientLayer::drawInContext(GraphicsContext& context)
{
    if (m_colors.empty())
        return;
    const Rect b = bounds();
    // Unit points scale with the bounds: in a 200 by 100 layer at the origin, (0.5, 1) becomes
    // (100, 100).
    const Point start { b.minX() + m_startPoint.x * b.width(), b.minY() + m_startPoint.y * b.height() };
    const Point end { b.minX() + m_endPoint.x * b.width(), b.minY() + m_endPoint.y * b.height() };
    // Locations that do not match the colours are ignored, as the platform does.
    std::vector<double> locations = m_locations;
    // Three colours spread to 0, 0.5 and 1. A single colour goes to 0, because the division would
    // be by zero.
    if (locations.size() != m_colors.size()) {
        locations.clear();
        for (size_t i = 0; i < m_colors.size(); ++i)
            locations.push_back(m_colors.size() == 1 ? 0.0 : static_cast<double>(i) / static_cast<double>(m_colors.size() - 1));
    }
    context.fillLinearGradient(b, m_colors, locations, start, end);
}

} // namespace tov
