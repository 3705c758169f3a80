#pragma once

// The presentation of a popover: the presented view in a bubble whose arrow points
// at an anchor (a view and a rectangle in it, or a bar button item's view), on the
// side of the anchor where the preferred content size fits (trying the permitted
// arrow directions up, down, left, right in that order, else the side with most
// room), kept inside the window's safe area. In a compact-width window (a phone) it
// adapts to compactAdaptiveStyle or to the style the delegate answers, staying a
// popover only when the delegate answers None; an anchor set there goes unused. A tap
// outside the bubble dismisses it. Main thread only; the presented screen holds it; the
// anchor view and bar item are held weakly.

#include "platform/ui/PopoverBackgroundView.h"
#include "platform/ui/PresentationController.h"

#include <optional>

namespace tov {

class BarButtonItem;

class PopoverPresentationController : public PresentationController {
public:
    static std::shared_ptr<PopoverPresentationController> create(const std::shared_ptr<ViewController>& presented);

    // The content size of a popover whose screen prefers none.
    static constexpr Size kDefaultContentSize { 320, 480 };
    // The bubble keeps this far from the safe area's edges.
    static constexpr double kEdgeMargin = 10;

    std::shared_ptr<View> sourceView() const { return m_sourceView.lock(); }
    void setSourceView(const std::shared_ptr<View>& view) { m_sourceView = view; }
    // In the source view's coordinates; its bounds when unset.
    std::optional<Rect> sourceRect;
    std::shared_ptr<BarButtonItem> barButtonItem() const { return m_barButtonItem.lock(); }
    void setBarButtonItem(const std::shared_ptr<BarButtonItem>& item) { m_barButtonItem = item; }
    uint32_t permittedArrowDirections { PopoverArrowDirectionAny };
    // The direction chosen when it was laid out (unknown before, and when adapted).
    PopoverArrowDirection arrowDirection() const { return m_arrow; }
    std::optional<Color> backgroundColor;
    // What it becomes in a compact-width window when the delegate leaves the choice to
    // the platform: a sheet, unless the presented screen has a compact shape of its own.
    ModalPresentationStyle compactAdaptiveStyle { ModalPresentationStyle::PageSheet };

    // The anchor in the container's coordinates (null rectangle when none is set).
    Rect anchorRect() const;
    // The bubble, arrow included, in the container's coordinates.
    Rect bubbleFrame() const { return m_bubbleFrame; }
    Rect frameOfPresentedView(const Rect& containerBounds) const override;

protected:
    explicit PopoverPresentationController(const std::shared_ptr<ViewController>& presented);
    ModalPresentationStyle resolveStyle(const TraitCollection& traits) override;
    void installPresentedView(View& container, const std::shared_ptr<View>& presentedView) override;
    void layoutInContainer() override;
    std::shared_ptr<View> transitionView() const override;

private:
    struct Placement {
        Rect content;
        Rect bubble;
        PopoverArrowDirection arrow;
        double arrowOffset;
    };
    Placement place(const Rect& containerBounds) const;

    std::weak_ptr<View> m_sourceView;
    std::weak_ptr<BarButtonItem> m_barButtonItem;
    PopoverArrowDirection m_arrow { PopoverArrowDirectionUnknown };
    Rect m_bubbleFrame;
    std::shared_ptr<PopoverBackgroundView> m_bubble;
};

} // namespace tov
