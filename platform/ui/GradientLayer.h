#pragma once

// A layer that fills its bounds with a linear gradient between colours at given
// locations (evenly spread when none are given), from startPoint to endPoint in unit
// coordinates of the bounds (top centre to bottom centre by default). Main thread only.

#include "platform/ui/Layer.h"

namespace tov {

class GradientLayer : public Layer {
public:
    static std::shared_ptr<GradientLayer> create();
    std::string className() const override { return "GradientLayer"; }

    const std::vector<Color>& colors() const { return m_colors; }
    void setColors(std::vector<Color> colors);
    const std::vector<double>& locations() const { return m_locations; }
    void setLocations(std::vector<double> locations);
    Point startPoint() const { return m_startPoint; }
    void setStartPoint(Point p);
    Point endPoint() const { return m_endPoint; }
    void setEndPoint(Point p);

    void drawInContext(GraphicsContext& context) override;

private:
    GradientLayer() = default;

    std::vector<Color> m_colors;
    std::vector<double> m_locations;
    Point m_startPoint { 0.5, 0 };
    Point m_endPoint { 0.5, 1 };
};

} // namespace tov
