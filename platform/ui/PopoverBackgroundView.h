#pragma once

// The bubble of a popover: a rounded rectangle in the popover's colour with an arrow
// on one side pointing at the anchor, and a soft shadow. The presented view sits in
// its content rectangle (the bubble less the arrow). Main thread only; its popover
// presentation controller holds it.

#include "platform/ui/View.h"

#include <cstdint>

namespace tov {

// Where the arrow points (the popover sits on the other side of its anchor).
enum PopoverArrowDirection : uint32_t {
    PopoverArrowDirectionUnknown = 0,
    PopoverArrowDirectionUp = 1 << 0,
    PopoverArrowDirectionDown = 1 << 1,
    PopoverArrowDirectionLeft = 1 << 2,
    PopoverArrowDirectionRight = 1 << 3,
    PopoverArrowDirectionAny = 0xF,
};

class PopoverBackgroundView : public View {
public:
    static std::shared_ptr<PopoverBackgroundView> create(const Rect& frame = {});
    std::string className() const override { return "PopoverBackgroundView"; }

    static constexpr double kArrowHeight = 13;
    static constexpr double kArrowBase = 28;
    static constexpr double kCornerRadius = 13;

    PopoverArrowDirection arrowDirection() const { return m_direction; }
    // The arrow's tip along its side, in this view's coordinates (x for up and down,
    // y for left and right).
    double arrowOffset() const { return m_offset; }
    void setArrow(PopoverArrowDirection direction, double offset);
    const Color& fillColor() const { return m_fill; }
    void setFillColor(const Color& color);
    // The bubble less the arrow.
    Rect contentRect() const;

    void drawRect(GraphicsContext& context, const Rect& rect) override;

protected:
    friend class View;
    PopoverBackgroundView();

private:
    PopoverArrowDirection m_direction { PopoverArrowDirectionUnknown };
    double m_offset { 0 };
    Color m_fill;
};

} // namespace tov
