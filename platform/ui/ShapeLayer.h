#pragma once

// A layer that fills and strokes a path (in its own coordinates): fill and stroke
// colours, line width, cap and join, fill rule (non-zero or even-odd), dash pattern,
// and the stretch of the outline to stroke (strokeStart..strokeEnd, animatable).
// Its fill also serves as a mask when set as another layer's mask. Main thread only.

#include "platform/ui/Layer.h"

namespace tov {

class ShapeLayer : public Layer {
public:
    static std::shared_ptr<ShapeLayer> create();
    std::string className() const override { return "ShapeLayer"; }

    const BezierPath& path() const { return m_path; }
    void setPath(BezierPath path);
    // Opaque black by default, as on the phone platform; clear for none.
    const Color& fillColor() const { return m_fillColor; }
    void setFillColor(const Color& color);
    const Color& strokeColor() const { return m_strokeColor; }
    void setStrokeColor(const Color& color);
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);
    FillRule fillRule() const { return m_fillRule; }
    void setFillRule(FillRule rule);
    LineCap lineCap() const { return m_lineCap; }
    void setLineCap(LineCap cap);
    LineJoin lineJoin() const { return m_lineJoin; }
    void setLineJoin(LineJoin join);
    const std::vector<double>& lineDashPattern() const { return m_dashes; }
    void setLineDashPattern(std::vector<double> dashes);
    double strokeStart() const { return m_strokeStart; }
    void setStrokeStart(double start);
    double strokeEnd() const { return m_strokeEnd; }
    void setStrokeEnd(double end);

    void drawInContext(GraphicsContext& context) override;
    // The path's fill and stroke may reach outside the bounds.
    Rect contentExtents() const override;
    // The stroke ends animate.
    uint64_t contentFingerprint() const override;
    AnimatableValue modelValue(AnimatableProperty property) const override;

private:
    ShapeLayer() = default;

    BezierPath m_path;
    Color m_fillColor { 0, 0, 0, 1 };
    Color m_strokeColor;
    double m_lineWidth { 1 };
    FillRule m_fillRule { FillRule::NonZero };
    LineCap m_lineCap { LineCap::Butt };
    LineJoin m_lineJoin { LineJoin::Miter };
    std::vector<double> m_dashes;
    double m_strokeStart { 0 };
    double m_strokeEnd { 1 };
};

} // namespace tov
