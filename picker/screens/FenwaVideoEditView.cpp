/*
 * Draws a crop frame over a video strip and lets the user drag either end of it. setCropRect()
 * stores the shared m_cropRect and places the two handles, and drawRect() paints the lines between
 * them. Touches near a handle pass hitTest() and reach panGestureAction(), which works out a new
 * rect, stores it through setCropRect() and tells the delegate. setAllImgWidth() supplies the
 * narrowest width for a drag. The indicator line runs separately and never changes the crop.
 */
#include "picker/screens/FenwaVideoEditView.h"

#include "picker/screens/UIImageMyBundle.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ViewAnimation.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kIndicatorWidth = 2;

}

std::shared_ptr<FenwaVideoEditView> FenwaVideoEditView::create(const tov::Rect& frame)
{
    auto view = make<FenwaVideoEditView>(frame);
    view->initSubViews();
    return view;
}

void FenwaVideoEditView::initSubViews()
{
    setBackgroundColor(tov::Color(0, 0, 0, 0));
    m_beginImgView = tov::ImageView::create();
    m_beginImgView->setImage(MyBundle::fenwa_imageNamedFromMyBundle("leftVideoEdit"));
    m_beginImgView->setContentMode(tov::ContentMode::ScaleToFill);
    addSubview(m_beginImgView);
    m_endImgView = tov::ImageView::create();
    m_endImgView->setImage(MyBundle::fenwa_imageNamedFromMyBundle("rightVideoEdit"));
    m_endImgView->setContentMode(tov::ContentMode::ScaleToFill);
    addSubview(m_endImgView);
    m_indicatorLine = tov::View::create();
    m_indicatorLine->setBackgroundColor(tov::Color(1, 1, 1, 0.7));
    m_indicatorLine->setHidden(true);
    m_indicatorLine->userInteractionEnabled = false;
    addSubview(m_indicatorLine);

    m_pan = tov::PanGestureRecognizer::create();
    // Weak, since the view owns the recognizer and the recognizer its action; a strong pointer
    // would keep the view alive for good.
    std::weak_ptr<tov::View> weak = weak_from_this();
    m_pan->addAction([weak](tov::GestureRecognizer& recognizer) {
        if (auto view = std::static_pointer_cast<FenwaVideoEditView>(weak.lock()))
            view->panGestureAction(recognizer);
    });
    addGestureRecognizer(m_pan);
}

void FenwaVideoEditView::layoutSubviews()
{
    tov::View::layoutSubviews();
    // The default rect leaves kMargin free at both ends. It is set once: a rect given beforehand
    // stays, and later layouts do not touch the crop.
    if (!m_cropRectSet) {
        const tov::Size size = bounds().size;
        setCropRect({ { kMargin, 0 }, { size.width - 2 * kMargin, size.height } });
    }
}

void FenwaVideoEditView::setCropRect(const tov::Rect& cropRect)
{
    m_cropRect = cropRect;
    m_cropRectSet = true;
    const double height = bounds().size.height;
    // The handles sit outside the rect: for a crop from 50 to 250, the begin handle ends at 50 and
    // the end handle starts at 250.
    m_beginImgView->setFrame({ { cropRect.origin.x - kHandleWidth, 0 }, { kHandleWidth, height } });
    m_endImgView->setFrame({ { cropRect.origin.x + cropRect.size.width, 0 }, { kHandleWidth, height } });
    setNeedsDisplay();
}

// videoDuration must be set first, because it is read here. A 300 point strip for 10 seconds gives
// a minimum of 30 points.
void FenwaVideoEditView::setAllImgWidth(double width)
{
    m_allImgWidth = width;
    // One second of the strip; a video that rounds to no second at all keeps the whole width.
    const double seconds = std::round(videoDuration);
    m_minCropRectWidth = seconds > 0 ? width / videoDuration : width;
}

void FenwaVideoEditView::drawRect(tov::GraphicsContext& context, const tov::Rect&)
{
    const double height = bounds().size.height;
    context.setFillColor(tov::Color(1, 1, 1));
    context.fillRect({ { m_cropRect.origin.x, 0 }, { m_cropRect.size.width, kLineThickness } });
    context.fillRect({ { m_cropRect.origin.x, height - kLineThickness }, { m_cropRect.size.width, kLineThickness } });
}

tov::Rect FenwaVideoEditView::handleTouchArea(const tov::View& handle) const
{
    const tov::Rect frame = handle.frame();
    return { { frame.origin.x - kHandleTouchSlop, frame.origin.y }, { frame.size.width + 2 * kHandleTouchSlop, frame.size.height } };
}

std::shared_ptr<tov::View> FenwaVideoEditView::hitTest(tov::Point point, const tov::Event*)
{
    if (isHidden() || !userInteractionEnabled)
        return nullptr;
    // Returns this view and not the handle image, so the pan recognizer attached here gets the
    // touch.
    if (handleTouchArea(*m_beginImgView).contains(point) || handleTouchArea(*m_endImgView).contains(point))
        return shared_from_this();
    // Everything else belongs to the strip underneath.
    return nullptr;
}

void FenwaVideoEditView::panGestureAction(tov::GestureRecognizer& recognizer)
{
    auto& pan = static_cast<tov::PanGestureRecognizer&>(recognizer);
    auto keep = shared_from_this();
    switch (pan.state()) {
    case tov::GestureState::Began: {
        const tov::Point start = pan.locationInView(this);
        const tov::Point moved = pan.translationInView(this);
        // The pan may have travelled already when it begins, so the translation is taken off to
        // find where the finger landed: at 58 after moving 8, the touch was at 50.
        const tov::Point touch { start.x - moved.x, start.y - moved.y };
        const double toBegin = std::abs(touch.x - m_beginImgView->center().x);
        const double toEnd = std::abs(touch.x - m_endImgView->center().x);
        // On a narrow crop the two touch areas can overlap; the nearer handle then wins, and the
        // begin handle on a tie.
        if (handleTouchArea(*m_beginImgView).contains(touch) && (toBegin <= toEnd || !handleTouchArea(*m_endImgView).contains(touch)))
            m_dragging = Handle::Begin;
        else if (handleTouchArea(*m_endImgView).contains(touch))
            m_dragging = Handle::End;
        else
            m_dragging = Handle::None;
        m_rectAtDragStart = m_cropRect;
        [[fallthrough]];
    }
    case tov::GestureState::Changed: {
        if (m_dragging == Handle::None)
            return;
        // The translation counts from the start of the gesture, so it is added to the rect saved
        // then; adding it to the current rect would count earlier movement again.
        const double dx = pan.translationInView(this).x;
        const double right = m_rectAtDragStart.origin.x + m_rectAtDragStart.size.width;
        tov::Rect rect = m_rectAtDragStart;
        if (m_dragging == Handle::Begin) {
            // The right edge stays put. With it at 200 and a minimum of 30, left stops at 170;
            // std::max keeps the upper bound from falling below kMargin, as std::clamp requires.
            const double left = std::clamp(m_rectAtDragStart.origin.x + dx, kMargin, std::max(kMargin, right - m_minCropRectWidth));
            rect.origin.x = left;
            rect.size.width = right - left;
        } else {
            const double limit = bounds().size.width - kMargin;
            const double newRight = std::clamp(right + dx, std::min(limit, rect.origin.x + m_minCropRectWidth), limit);
            rect.size.width = newRight - rect.origin.x;
        }
        setCropRect(rect);
        if (auto listener = delegate.lock())
            listener->editViewCropRectBeginChange();
        return;
    }
    case tov::GestureState::Ended:
    case tov::GestureState::Cancelled:
        if (m_dragging == Handle::None)
            return;
        m_dragging = Handle::None;
        if (auto listener = delegate.lock())
            listener->editViewCropRectEndChange();
        return;
    default:
        return;
    }
}

void FenwaVideoEditView::indicatorLineAnimateWithDurationCropRect(double duration, const tov::Rect& cropRect)
{
    const double height = bounds().size.height;
    m_indicatorLine->layer()->removeAllAnimations();
    m_indicatorLine->setHidden(false);
    m_indicatorLine->setFrame({ { cropRect.origin.x, kLineThickness }, { kIndicatorWidth, height - 2 * kLineThickness } });
    auto line = m_indicatorLine;
    tov::ViewAnimation::animate(duration, 0, tov::TimingCurve::linear(), [line, cropRect] {
        tov::Rect end = line->frame();
        // The line's own width is taken off, so for a crop from 50 to 250 it runs from 50 to 248
        // and ends flush with the right edge.
        end.origin.x = cropRect.origin.x + cropRect.size.width - kIndicatorWidth;
        line->setFrame(end);
    });
}

// Uses the view's own m_cropRect, whereas the animation runs over the rect its caller passed.
void FenwaVideoEditView::resetIndicatorLine()
{
    m_indicatorLine->layer()->removeAllAnimations();
    m_indicatorLine->setHidden(true);
    m_indicatorLine->setFrame({ { m_cropRect.origin.x, kLineThickness }, { kIndicatorWidth, bounds().size.height - 2 * kLineThickness } });
}
