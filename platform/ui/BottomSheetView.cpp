/*
 * Builds, sizes and animates the sheet. The setters store content and ask for a layout;
 * layoutSubviews then derives the frames from the bounds, the metrics and the safe area, leaving
 * the panel's transform alone. That transform belongs to the animations and the drag, which move
 * the panel relative to its laid-out place. Taps and drags end in closeRequestHandler; an owner
 * that answers with closePresentation gets animateOut followed by a dismissal through the
 * presenter.
 */
#include "platform/ui/BottomSheetView.h"

#include "platform/ui/BezierPath.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewController.h"

#include <algorithm>

namespace tov {

// The recognizers are made here and not in the constructor because their callbacks need a weak
// pointer to a sheet that a shared_ptr already owns. The sheet holds the recognizers, so a strong
// capture would form a cycle and keep it alive for good.
std::shared_ptr<BottomSheetView> BottomSheetView::create(const Rect& frame, const Metrics& metrics)
{
    auto sheet = View::make<BottomSheetView>(frame, metrics);
    std::weak_ptr<BottomSheetView> weak = sheet;
    sheet->m_dimming->addGestureRecognizer(TapGestureRecognizer::create([weak](GestureRecognizer& tap) {
        auto self = weak.lock();
        if (self && tap.state() == GestureState::Ended && self->closeRequestHandler)
            self->closeRequestHandler();
    }));
    sheet->m_drag = PanGestureRecognizer::create([weak](GestureRecognizer&) {
        if (auto self = weak.lock())
            self->handleDrag();
    });
    sheet->m_panel->addGestureRecognizer(sheet->m_drag);
    return sheet;
}

BottomSheetView::BottomSheetView(const Metrics& metrics)
    : m_metrics(metrics)
    , m_dimming(View::create())
    , m_panel(View::create())
    , m_header(View::create())
    , m_body(View::create())
{
    autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
    // The colour carries the metric's alpha while the view's own alpha runs from 0 to 1, so a
    // dimmingAlpha of 0.6 shows as 0.3 when the view's alpha is 0.5.
    m_dimming->setBackgroundColor(Color::black().withAlphaComponent(metrics.dimmingAlpha));
    m_dimming->setAlpha(0);
    m_dimming->accessibilityIdentifier = "sheet.dimming";
    addSubview(m_dimming);
    m_panel->accessibilityIdentifier = "sheet.panel";
    m_panel->addSubview(m_header);
    m_panel->addSubview(m_body);
    addSubview(m_panel);
}

void BottomSheetView::setHeaderView(std::shared_ptr<View> header)
{
    if (m_header)
        m_header->removeFromSuperview();
    // An empty view stands in for null, since the layout and the mask use m_header unchecked.
    m_header = header ? std::move(header) : View::create();
    m_panel->addSubview(m_header);
    setNeedsLayout();
}

void BottomSheetView::setListView(std::shared_ptr<View> list)
{
    if (m_list)
        m_list->removeFromSuperview();
    m_list = std::move(list);
    if (m_list)
        m_body->addSubview(m_list);
    setNeedsLayout();
}

void BottomSheetView::setAccessoryView(std::shared_ptr<View> accessory, double height, double horizontalInset)
{
    if (m_accessory)
        m_accessory->removeFromSuperview();
    m_accessory = std::move(accessory);
    // Without an accessory the height is 0, so panelHeight can add it unconditionally.
    m_accessoryHeight = m_accessory ? height : 0;
    m_accessoryInset = horizontalInset;
    if (m_accessory)
        m_body->addSubview(m_accessory);
    setNeedsLayout();
}

void BottomSheetView::setListContentHeight(double height)
{
    m_listContentHeight = std::max(0.0, height);
    setNeedsLayout();
}

// With the default metrics a view 800 high allows 800 - 50 - 200 = 550; one 300 high would allow
// only 50, so the minimum of 66 applies.
double BottomSheetView::maximumListHeight() const
{
    return std::max(bounds().height() - m_metrics.headerHeight - m_metrics.reservedHeight, m_metrics.minimumListHeight);
}

double BottomSheetView::listHeight() const
{
    return std::min(m_listContentHeight, maximumListHeight());
}

double BottomSheetView::panelHeight() const
{
    return m_metrics.headerHeight + listHeight() + m_accessoryHeight + safeAreaInsets().bottom;
}

void BottomSheetView::layoutSubviews()
{
    const Rect area = bounds();
    m_dimming->setFrame(area);
    // Bounds and centre rather than the frame: a drag or the entry moves the panel
    // by its transform, which a layout must leave alone.
    const double height = panelHeight();
    m_panel->setBounds({ 0, 0, area.width(), height });
    // The panel's bottom edge rests on the view's. In a view 800 high, a header of 50, a list of
    // 300, an accessory of 60 and a safe area of 34 give a height of 444 and a centre at 800 - 222
    // = 578.
    m_panel->setCenter({ area.midX(), area.maxY() - height / 2 });
    m_header->setFrame({ 0, 0, area.width(), m_metrics.headerHeight });
    m_body->setFrame({ 0, m_metrics.headerHeight, area.width(), height - m_metrics.headerHeight });
    if (m_list)
        m_list->setFrame({ 0, 0, area.width(), listHeight() });
    if (m_accessory) {
        m_accessory->setFrame({ m_accessoryInset, listHeight(), std::max(0.0, area.width() - 2 * m_accessoryInset),
            m_accessoryHeight });
    }
    maskHeaderCorners();
}

// Reads the header's bounds, so the header's frame must be set first. It replaces whatever mask
// the header's layer had.
void BottomSheetView::maskHeaderCorners()
{
    auto mask = ShapeLayer::create();
    mask->setFrame(m_header->bounds());
    const double r = m_metrics.headerCornerRadius;
    mask->setPath(BezierPath::roundedRect(m_header->bounds(), RectCornerTopLeft | RectCornerTopRight, { r, r }));
    m_header->layer()->setMask(mask);
}

void BottomSheetView::hidePanelForEntry()
{
    m_panel->setHidden(true);
}

void BottomSheetView::animateIn()
{
    m_panel->setHidden(false);
    // The start offset is the panel's own height, so the layout must be current before that is
    // read. Setting the offset outside the animation makes it the starting point.
    layoutIfNeeded();
    m_panel->setTransform(AffineTransform::makeTranslation(0, m_panel->bounds().height()));
    const Spring& s = m_metrics.entrySpring;
    ViewAnimation::animateWithSpring(s.duration, 0, s.dampingRatio, s.initialVelocity, [this] {
        m_panel->setTransform(AffineTransform::identity());
        m_dimming->setAlpha(1);
    });
}

void BottomSheetView::animateOut(std::function<void()> completion)
{
    std::weak_ptr<View> weak = weak_from_this();
    const Spring& s = m_metrics.exitSpring;
    ViewAnimation::animateWithSpring(
        s.duration, 0, s.dampingRatio, s.initialVelocity,
        [this] {
            m_panel->setTransform(AffineTransform::makeTranslation(0, m_panel->bounds().height()));
            m_dimming->setAlpha(0);
        },
        [weak, completion = std::move(completion)](bool) {
            if (auto self = std::static_pointer_cast<BottomSheetView>(weak.lock())) {
                // Hidden before the transform is reset, or the panel would show again in its open
                // place.
                self->m_panel->setHidden(true);
                self->m_panel->setTransform(AffineTransform::identity());
            }
            // Runs even when the sheet itself is already gone.
            if (completion)
                completion();
        });
}

void BottomSheetView::closePresentation(ViewController& presented)
{
    if (m_closing)
        return;
    m_closing = true;
    presented.view()->userInteractionEnabled = false;
    std::weak_ptr<ViewController> presenter = presented.presentingViewController();
    animateOut([presenter] {
        if (auto from = presenter.lock())
            from->dismissViewController(false);
    });
}

void BottomSheetView::handleDrag()
{
    const Spring& s = m_metrics.dragSpring;
    switch (m_drag->state()) {
    case GestureState::Changed: {
        // Stored before the upward check so that the release judges the latest position: a drag
        // 250 down and then back to 5 above its start ends at -5 and springs back.
        m_dragTranslation = m_drag->translationInView(this);
        if (m_dragTranslation.y < 0)
            return;
        const double y = m_dragTranslation.y;
        ViewAnimation::animateWithSpring(s.duration, 0, s.dampingRatio, s.initialVelocity,
            [this, y] { m_panel->setTransform(AffineTransform::makeTranslation(0, y)); });
        return;
    }
    case GestureState::Ended:
        // A panel 444 high with a closeFraction of 0.5 asks to close from 222 on. Its transform
        // stays as the drag left it, so animateOut carries on from there.
        if (m_dragTranslation.y >= m_panel->bounds().height() * m_metrics.closeFraction) {
            if (closeRequestHandler)
                closeRequestHandler();
            return;
        }
        ViewAnimation::animateWithSpring(s.duration, 0, s.dampingRatio, s.initialVelocity,
            [this] { m_panel->setTransform(AffineTransform::identity()); });
        return;
    default:
        return;
    }
}

} // namespace tov
