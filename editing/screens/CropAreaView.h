#pragma once

// The crop rectangle of the crop view: its border and, when shown, the rule-of-thirds
// lines, as shape layers. A point on one of its subviews (an edge handle sticking out)
// hits that subview. Main thread only; the crop view owns it.

#include "platform/ui/View.h"

#include <memory>

namespace tov {
class ShapeLayer;
}

class CropAreaView final : public tov::View {
public:
    static std::shared_ptr<CropAreaView> create();
    std::string className() const override { return "CropAreaView"; }

    bool showCrossLines() const { return m_showCrossLines; }
    void setShowCrossLines(bool show);
    const std::shared_ptr<tov::ShapeLayer>& crossLineLayer() const { return m_crossLineLayer; }
    double crossLineWidth() const { return m_crossLineWidth; }
    void setCrossLineWidth(double width);
    const tov::Color& crossLineColor() const { return m_crossLineColor; }
    void setCrossLineColor(const tov::Color& color);
    const tov::Color& borderColor() const { return m_borderColor; }
    void setBorderColor(const tov::Color& color);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width);
    const std::shared_ptr<tov::ShapeLayer>& borderLayer() const { return m_borderLayer; }

    void setFrame(const tov::Rect& frame) override;
    std::shared_ptr<tov::View> hitTest(tov::Point point, const tov::Event* event) override;

private:
    friend class tov::View;
    CropAreaView() = default;
    void resetBorder();
    void drawCrossLines();

    bool m_showCrossLines { false };
    std::shared_ptr<tov::ShapeLayer> m_crossLineLayer;
    double m_crossLineWidth { 2 };
    tov::Color m_crossLineColor { 1, 1, 1, 0.8 };
    tov::Color m_borderColor { 1, 1, 1, 0.8 };
    double m_borderWidth { 2 };
    std::shared_ptr<tov::ShapeLayer> m_borderLayer;
};
