#pragma once

// An L-shaped corner handle of the crop view, drawn with a shape layer; it keeps its
// outer corner when resized. Positions: 0 top-left, 1 top-right, 2 bottom-left,
// 3 bottom-right. Main thread only; the crop view owns it, the relations are weak.

#include "platform/ui/View.h"

#include <cstdint>
#include <memory>

namespace tov {
class ShapeLayer;
}

class CornerView final : public tov::View {
public:
    static std::shared_ptr<CornerView> create(const tov::Rect& frame, const tov::Color& lineColor, double lineWidth);
    std::string className() const override { return "CornerView"; }

    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);
    const tov::Color& lineColor() const { return m_lineColor; }
    void setLineColor(const tov::Color& color);
    int64_t cornerPosition() const { return m_cornerPosition; }
    void setCornerPosition(int64_t position);
    // The corner on the same vertical side, and the one on the same horizontal side.
    std::weak_ptr<CornerView> relativeViewX;
    std::weak_ptr<CornerView> relativeViewY;
    const std::shared_ptr<tov::ShapeLayer>& cornerShapeLayer() const { return m_cornerShapeLayer; }

    void updateSizeWithWidthHeight(double width, double height);
    bool isLeft() const { return m_cornerPosition == 0 || m_cornerPosition == 2; }
    bool isTop() const { return m_cornerPosition == 0 || m_cornerPosition == 1; }

private:
    friend class tov::View;
    CornerView() = default;
    void redraw();

    double m_lineWidth { 0 };
    tov::Color m_lineColor;
    int64_t m_cornerPosition { 0 };
    std::shared_ptr<tov::ShapeLayer> m_cornerShapeLayer;
};
