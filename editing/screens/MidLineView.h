#pragma once

// A 44-point edge handle of the crop view: a short bar across the middle of an edge.
// Types: 0 top, 1 bottom, 2 left, 3 right. Main thread only; held by the crop area.

#include "platform/ui/View.h"

#include <cstdint>
#include <memory>

namespace tov {
class ShapeLayer;
}

class MidLineView final : public tov::View {
public:
    static constexpr double kSize = 44;
    static std::shared_ptr<MidLineView> create(double lineWidth, double lineHeight, const tov::Color& lineColor);
    std::string className() const override { return "MidLineView"; }

    const std::shared_ptr<tov::ShapeLayer>& lineLayer() const { return m_lineLayer; }
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);
    double lineHeight() const { return m_lineHeight; }
    void setLineHeight(double height);
    const tov::Color& lineColor() const { return m_lineColor; }
    void setLineColor(const tov::Color& color);
    int64_t type() const { return m_type; }
    void setType(int64_t type);

private:
    friend class tov::View;
    MidLineView() = default;
    void redraw();

    std::shared_ptr<tov::ShapeLayer> m_lineLayer;
    double m_lineWidth { 0 };
    double m_lineHeight { 0 };
    tov::Color m_lineColor;
    int64_t m_type { 0 };
};
