/*
 * Shows a view controller in a bubble beside an anchor, or hands over to the base class when the
 * resolved style is not a popover. The geometry comes from place, which finds the anchor, picks a
 * side with room and returns the frames of bubble and content in the container's coordinates.
 * Installing builds the view tree once and then runs the layout, which can be repeated whenever
 * the container changes because it recomputes everything from the current anchor and bounds.
 */
#include "platform/ui/PopoverPresentationController.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <array>

namespace tov {

std::shared_ptr<PopoverPresentationController> PopoverPresentationController::create(
    const std::shared_ptr<ViewController>& presented)
{
    return std::shared_ptr<PopoverPresentationController>(new PopoverPresentationController(presented));
}

PopoverPresentationController::PopoverPresentationController(const std::shared_ptr<ViewController>& presented)
    : PresentationController(presented)
{
}

// Outside compact width the delegate is not asked. In compact width its answer decides: None and
// Popover both keep the popover, while Automatic, which also stands for having no delegate, falls
// back to compactAdaptiveStyle.
ModalPresentationStyle PopoverPresentationController::resolveStyle(const TraitCollection& traits)
{
    if (traits.horizontalSizeClass != UserInterfaceSizeClass::Compact)
        return ModalPresentationStyle::Popover;
    ModalPresentationStyle adapted = ModalPresentationStyle::Automatic;
    if (auto d = delegate())
        adapted = d->adaptivePresentationStyleForPresentationController(*this, traits);
    if (adapted == ModalPresentationStyle::None || adapted == ModalPresentationStyle::Popover)
        return ModalPresentationStyle::Popover;
    if (adapted == ModalPresentationStyle::Automatic)
        return compactAdaptiveStyle;
    return adapted;
}

// The result is in the container's coordinates, or the window's while there is no container. A bar
// button item goes before the source view, but one without a shown view falls through to it; null
// means there is nothing to point at.
Rect PopoverPresentationController::anchorRect() const
{
    std::shared_ptr<View> target = containerView();
    if (!target)
        target = window();
    if (!target)
        return Rect::null();
    if (auto item = barButtonItem()) {
        if (auto v = item->viewIfShown())
            return v->convertRectToView(v->bounds(), target.get());
    }
    if (auto v = sourceView()) {
        if (v->window())
            return v->convertRectToView(sourceRect.value_or(v->bounds()), target.get());
    }
    return Rect::null();
}

PopoverPresentationController::Placement PopoverPresentationController::place(const Rect& bounds) const
{
    const EdgeInsets safe = windowSafeArea();
    Rect area = bounds.inset(safe).insetBy(kEdgeMargin, kEdgeMargin);
    // When the insets and margins leave nothing, the whole bounds serve instead.
    if (area.isNull())
        area = bounds;
    auto presented = presentedViewController();
    Size want = presented ? presented->preferredContentSize : Size {};
    // One missing dimension replaces both: a preferred size of 300 x 0 gives the full default
    // size, not 300 points of width.
    if (want.width <= 0 || want.height <= 0)
        want = kDefaultContentSize;
    want.width = std::min(want.width, area.width());
    want.height = std::min(want.height, area.height());

    const double a = PopoverBackgroundView::kArrowHeight;
    Rect anchor = anchorRect();
    if (anchor.isNull()) {
        // Without an anchor the popover stands in the middle, without an arrow.
        const Rect content(area.midX() - want.width / 2, area.midY() - want.height / 2, want.width, want.height);
        return { content, content, PopoverArrowDirectionUnknown, 0 };
    }
    // The room is what lies between the anchor and the area's edge once the arrow is taken off,
    // and is negative when the anchor sits too close to that edge. The need is the content's size
    // along the same axis.
    struct Option {
        PopoverArrowDirection direction;
        double room;
        double need;
    };
    // The order is the order of preference. An arrow pointing up means a popover below the anchor:
    // with the area ending at 790 and the anchor at 100, its room is 790 - 100 - 13 = 677.
    const std::array<Option, 4> options { {
        { PopoverArrowDirectionUp, area.maxY() - anchor.maxY() - a, want.height },
        { PopoverArrowDirectionDown, anchor.minY() - area.minY() - a, want.height },
        { PopoverArrowDirectionLeft, area.maxX() - anchor.maxX() - a, want.width },
        { PopoverArrowDirectionRight, anchor.minX() - area.minX() - a, want.width },
    } };
    const Option* chosen = nullptr;
    for (const auto& o : options) {
        if ((permittedArrowDirections & o.direction) && o.room >= o.need) {
            chosen = &o;
            break;
        }
    }
    // No permitted side holds the whole content, so the one that shows the largest share of it
    // wins: 150 of 300 points beats 80 of 200. A tie keeps the earlier side.
    if (!chosen) {
        for (const auto& o : options) {
            if ((permittedArrowDirections & o.direction) && (!chosen || o.room / o.need > chosen->room / chosen->need))
                chosen = &o;
        }
    }
    // Reached when permittedArrowDirections allows none of the four.
    if (!chosen)
        chosen = &options[0];
    const double room = std::max(0.0, chosen->room);
    Placement p;
    p.arrow = chosen->direction;
    if (p.arrow == PopoverArrowDirectionUp || p.arrow == PopoverArrowDirectionDown) {
        const double w = want.width, h = std::min(want.height, room);
        // Centred on the anchor, then pushed back into the area. With an area from 10 to 390, a
        // width of 300 and the anchor's middle at 360, 210 becomes 90 and the arrow offset 270.
        // The inner max keeps the upper bound from dropping below the lower one, which std::clamp
        // requires.
        const double x = std::clamp(anchor.midX() - w / 2, area.minX(), std::max(area.minX(), area.maxX() - w));
        const double y = p.arrow == PopoverArrowDirectionUp ? anchor.maxY() + a : anchor.minY() - a - h;
        p.content = Rect(x, y, w, h);
        // The bubble is the content grown by the arrow's height towards the anchor, so the tip
        // touches the anchor's edge.
        p.bubble = p.arrow == PopoverArrowDirectionUp ? Rect(x, anchor.maxY(), w, h + a) : Rect(x, y, w, h + a);
        p.arrowOffset = anchor.midX() - x;
    } else {
        // Here the width gives way to the room; the height was already limited to the area.
        const double w = std::min(want.width, room), h = want.height;
        const double y = std::clamp(anchor.midY() - h / 2, area.minY(), std::max(area.minY(), area.maxY() - h));
        const double x = p.arrow == PopoverArrowDirectionLeft ? anchor.maxX() + a : anchor.minX() - a - w;
        p.content = Rect(x, y, w, h);
        p.bubble = p.arrow == PopoverArrowDirectionLeft ? Rect(anchor.maxX(), y, w + a, h) : Rect(x, y, w + a, h);
        p.arrowOffset = anchor.midY() - y;
    }
    return p;
}

Rect PopoverPresentationController::frameOfPresentedView(const Rect& bounds) const
{
    if (m_style != ModalPresentationStyle::Popover)
        return PresentationController::frameOfPresentedView(bounds);
    // In the container's coordinates; the view itself sits inside the bubble, where
    // layoutInContainer gives it the bubble's own content rectangle.
    return place(bounds).content;
}

void PopoverPresentationController::installPresentedView(View& container, const std::shared_ptr<View>& presentedView)
{
    if (m_style != ModalPresentationStyle::Popover) {
        PresentationController::installPresentedView(container, presentedView);
        return;
    }
    // Added before the bubble so that it lies beneath it; being clear, it darkens nothing.
    addDimmingView(container, Color::clear());
    m_bubble = PopoverBackgroundView::create();
    if (backgroundColor)
        m_bubble->setFillColor(*backgroundColor);
    container.addSubview(m_bubble);
    presentedView->setTransform(AffineTransform::identity());
    presentedView->layer()->setCornerRadius(PopoverBackgroundView::kCornerRadius);
    // Clips the content to the bubble's rounded corners. The shadow belongs to the bubble's layer,
    // so this does not cut it off.
    presentedView->setClipsToBounds(true);
    m_bubble->addSubview(presentedView);
    layoutInContainer();
}

void PopoverPresentationController::layoutInContainer()
{
    if (m_style != ModalPresentationStyle::Popover) {
        PresentationController::layoutInContainer();
        return;
    }
    const auto& container = containerView();
    // A layout may arrive before the bubble is installed; installPresentedView runs it again.
    if (!container || !m_bubble)
        return;
    if (dimmingView())
        dimmingView()->setFrame(container->bounds());
    const Placement p = place(container->bounds());
    m_arrow = p.arrow;
    m_bubbleFrame = p.bubble;
    // The frame goes first, because setArrow derives the shadow from the bounds, and contentRect
    // below needs both the new bounds and the new direction.
    m_bubble->setFrame(p.bubble);
    m_bubble->setArrow(p.arrow, p.arrowOffset);
    if (auto presented = presentedViewController(); presented && presented->isViewLoaded())
        presented->view()->setFrame(m_bubble->contentRect());
}

// Returning the bubble makes a transition carry the arrow and shadow along with the content.
std::shared_ptr<View> PopoverPresentationController::transitionView() const
{
    if (m_style == ModalPresentationStyle::Popover && m_bubble)
        return m_bubble;
    return PresentationController::transitionView();
}

} // namespace tov
