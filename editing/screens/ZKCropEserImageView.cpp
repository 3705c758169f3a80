/*
 * Keeps two descriptions of one crop rectangle in step: the frame of the area view and the frames
 * of the four corners, which stand cornerMargin() outside it. A corner drag moves the corners
 * first and derives the area from them; edge drags, area drags, pinches and resets set the area
 * first and then place the corners. Both routes pass through setCropArea, which also places the
 * edge handles and cuts the hole in the dimming mask. Frames are in the coordinates of
 * m_imageView, the fitted picture area, except those of the edge handles, which lie inside the
 * area view.
 */
#include "editing/screens/ZKCropEserImageView.h"

#include "editing/screens/CornerView.h"
#include "editing/screens/CropAreaView.h"
#include "editing/screens/MidLineView.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/PinchGestureRecognizer.h"
#include "platform/ui/ShapeLayer.h"

#include <algorithm>
#include <cmath>

using namespace tov;

namespace {

constexpr double kMaskAlpha = 0.3;

// The upper bound is applied last, so crossed bounds give hi: clampTo(5, 10, 8) is 8. std::clamp
// would be undefined there, and the bounds do cross when the smallest crop is larger than the room
// left in the picture.
double clampTo(double v, double lo, double hi)
{
    return std::min(std::max(v, lo), hi);
}

}

// setUp hands out weak pointers obtained through shared_from_this, which works only once a
// shared_ptr owns the view, so it cannot run from the constructor.
std::shared_ptr<ZKCropEserImageView> ZKCropEserImageView::create(const Rect& frame)
{
    auto view = make<ZKCropEserImageView>(frame);
    view->setUp();
    return view;
}

std::shared_ptr<ZKCropEserImageView> ZKCropEserImageView::self()
{
    return std::static_pointer_cast<ZKCropEserImageView>(shared_from_this());
}

void ZKCropEserImageView::setUp()
{
    m_imageView = ImageView::create(bounds());
    m_imageView->setContentMode(ContentMode::ScaleToFill);
    // The area and the corners are subviews of this view, so their gestures depend on it accepting
    // touches.
    m_imageView->userInteractionEnabled = true;
    addSubview(m_imageView);
    m_cropMaskView = View::create(m_imageView->bounds());
    m_cropMaskView->setBackgroundColor(Color::fromRGBA(0, 0, 0, kMaskAlpha));
    m_cropMaskView->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
    m_cropMaskView->userInteractionEnabled = false;
    m_imageView->addSubview(m_cropMaskView);

    m_cropAreaView = CropAreaView::create();
    m_cropAreaView->setBorderWidth(m_cropAreaBorderLineWidth);
    m_cropAreaView->setBorderColor(m_cropAreaBorderLineColor);
    m_cropAreaView->setCrossLineWidth(m_cropAreaCrossLineWidth);
    m_cropAreaView->setCrossLineColor(m_cropAreaCrossLineColor);
    m_imageView->addSubview(m_cropAreaView);

    const Size picture = pictureSize();
    const double cw = m_cropAreaCornerWidth;
    const double ch = m_cropAreaCornerHeight;
    const Rect frames[4] = { { 0, 0, cw, ch }, { picture.width - cw, 0, cw, ch }, { 0, picture.height - ch, cw, ch },
        { picture.width - cw, picture.height - ch, cw, ch } };
    // The flexible margins are on the two far sides, so a corner stays at its own picture corner
    // when the picture area is resized: the top-left one lets its right and bottom margins
    // stretch.
    const uint32_t keep[4] = { AutoresizingFlexibleRightMargin | AutoresizingFlexibleBottomMargin,
        AutoresizingFlexibleLeftMargin | AutoresizingFlexibleBottomMargin, AutoresizingFlexibleRightMargin | AutoresizingFlexibleTopMargin,
        AutoresizingFlexibleLeftMargin | AutoresizingFlexibleTopMargin };
    for (int i = 0; i < 4; ++i) {
        m_corners[i] = CornerView::create(frames[i], m_cropAreaCornerLineColor, m_cropAreaCornerLineWidth);
        m_corners[i]->setCornerPosition(i);
        m_corners[i]->autoresizingMask = keep[i];
    }
    // Same vertical side, same horizontal side.
    const int relX[4] = { 2, 3, 0, 1 };
    // For the top-left corner (0) the partners are bottom-left (2), which shares its x, and
    // top-right (1), which shares its y. handleCornerPan relies on this when it copies one
    // coordinate to each partner and leaves the diagonal corner alone.
    const int relY[4] = { 1, 0, 3, 2 };
    for (int i = 0; i < 4; ++i) {
        m_corners[i]->relativeViewX = m_corners[relX[i]];
        m_corners[i]->relativeViewY = m_corners[relY[i]];
        m_imageView->addSubview(m_corners[i]);
    }
    // Only the corners have real frames at this point, so the area is derived from them and not
    // the other way round.
    resetCropAreaOnCornersFrameChanged();
    m_imageFrameAtLastReset = m_imageView->frame();

    std::weak_ptr<ZKCropEserImageView> weakSelf = self();
    for (const auto& corner : m_corners) {
        // The callback is kept by a recognizer that belongs to this corner; strong pointers in it
        // would let the corner and the view keep themselves alive.
        std::weak_ptr<CornerView> weakCorner = corner;
        corner->addGestureRecognizer(PanGestureRecognizer::create([weakSelf, weakCorner](GestureRecognizer& recognizer) {
            auto view = weakSelf.lock();
            auto target = weakCorner.lock();
            if (view && target && (recognizer.state() == GestureState::Began || recognizer.state() == GestureState::Changed || recognizer.state() == GestureState::Ended))
                view->handleCornerPan(*target, recognizer.locationInView(view->m_imageView.get()));
        }));
    }
    m_cropAreaView->addGestureRecognizer(PanGestureRecognizer::create([weakSelf](GestureRecognizer& recognizer) {
        if (auto view = weakSelf.lock())
            view->handleCropAreaPan(recognizer.state(), static_cast<PanGestureRecognizer&>(recognizer).translationInView(view->m_imageView.get()));
    }));
}

Size ZKCropEserImageView::pictureSize() const
{
    return m_imageView->bounds().size;
}

Rect ZKCropEserImageView::cropAreaFrame() const
{
    return m_cropAreaView->frame();
}

// The border is drawn inside the area's frame, so it is taken off on both sides: an area of {10,
// 20, 200, 100} with a border of 2 gives {12, 22, 196, 96}.
Rect ZKCropEserImageView::cropContentFrame() const
{
    const Rect a = cropAreaFrame();
    const double bw = m_cropAreaBorderLineWidth;
    return { a.origin.x + bw, a.origin.y + bw, a.size.width - 2 * bw, a.size.height - 2 * bw };
}

void ZKCropEserImageView::setFrame(const Rect& frame)
{
    View::setFrame(frame);
    // Until setUp has run there is no picture view to lay out, and a frame set by then only
    // reaches the base class.
    if (m_imageView)
        resetImageView();
}

void ZKCropEserImageView::resetImageView()
{
    const Size size = bounds().size;
    const double ir = m_imageAspectRatio;
    Rect picture;
    if (ir > 0 && size.height > 0 && ir > size.width / size.height) {
        m_paddingLeftRight = 0;
        m_paddingTopBottom = std::floor((size.height - size.width / ir) / 2);
        picture = { 0, m_paddingTopBottom, size.width, std::floor(size.width / ir) };
    } else {
        m_paddingTopBottom = 0;
        m_paddingLeftRight = std::floor((size.width - size.height * ir) / 2);
        picture = { m_paddingLeftRight, 0, std::floor(size.height * ir), size.height };
    }
    m_imageView->setFrame(picture);
    // A new picture area drops the crop: it resets to the initial size, centred.
    if (m_imageView->frame() != m_imageFrameAtLastReset) {
        m_imageFrameAtLastReset = m_imageView->frame();
        resetCropAreaByAspectRatio();
    }
}

// resetImageView drops the crop only if the picture frame changed; the second reset makes a new
// ratio start from the initial crop even when the frame comes out the same.
void ZKCropEserImageView::setImageAspectRatio(double ratio)
{
    m_imageAspectRatio = ratio;
    resetImageView();
    resetCropAreaByAspectRatio();
}

// Zero means a free ratio, and negative values are folded into it. The crop restarts from its
// initial size on each call, also when the ratio is the one already set.
void ZKCropEserImageView::setCropAspectRatio(double ratio)
{
    m_cropAspectRatio = ratio < 0 ? 0 : ratio;
    resetCropAreaByAspectRatio();
}

// Only stored: the area changes at the next resetCropAreaByAspectRatio, so set the factor before
// the call that triggers that reset. The cap of 1 keeps the initial area within the picture.
void ZKCropEserImageView::setInitialScaleFactor(double factor)
{
    m_initialScaleFactor = std::min(factor, 1.0);
}

// Takes effect for the next drag or pinch, but a later reset may lower m_currentMinSpace again to
// suit a small crop.
void ZKCropEserImageView::setMinSpace(double space)
{
    m_minSpace = space;
    m_currentMinSpace = space;
}

void ZKCropEserImageView::setNeedScaleCrop(bool scale)
{
    // Without this check a repeated call would add a second pinch recognizer, and m_pinch would
    // lose track of the first one.
    if (scale == m_needScaleCrop)
        return;
    m_needScaleCrop = scale;
    if (scale) {
        std::weak_ptr<ZKCropEserImageView> weakSelf = self();
        m_pinch = PinchGestureRecognizer::create([weakSelf](GestureRecognizer& recognizer) {
            if (auto view = weakSelf.lock())
                view->handleCropAreaPinch(recognizer.state(), static_cast<PinchGestureRecognizer&>(recognizer).scale());
        });
        m_cropAreaView->addGestureRecognizer(m_pinch);
    } else if (m_pinch) {
        m_cropAreaView->removeGestureRecognizer(m_pinch.get());
        m_pinch.reset();
    }
}

void ZKCropEserImageView::setShowMidLines(bool show)
{
    // While a ratio is held the call is ignored and the flag keeps its value, so
    // resetCropAreaByAspectRatio brings the handles back, or not, by the earlier choice once the
    // ratio is free again.
    if (m_cropAspectRatio != 0 || show == m_showMidLines)
        return;
    m_showMidLines = show;
    if (show)
        makeMidLines();
    else
        removeMidLines();
}

void ZKCropEserImageView::setShowCrossLines(bool show)
{
    m_showCrossLines = show;
    m_cropAreaView->setShowCrossLines(show);
}

void ZKCropEserImageView::setCornerBorderInImage(bool inside)
{
    m_cornerBorderInImage = inside;
    resetCropAreaByAspectRatio();
}

void ZKCropEserImageView::setCropAreaCornerWidth(double width)
{
    m_cropAreaCornerWidth = width;
    for (const auto& corner : m_corners)
        corner->updateSizeWithWidthHeight(width, m_cropAreaCornerHeight);
}

void ZKCropEserImageView::setCropAreaCornerHeight(double height)
{
    m_cropAreaCornerHeight = height;
    for (const auto& corner : m_corners)
        corner->updateSizeWithWidthHeight(m_cropAreaCornerWidth, height);
}

void ZKCropEserImageView::setCropAreaCornerLineColor(const Color& color)
{
    m_cropAreaCornerLineColor = color;
    for (const auto& corner : m_corners)
        corner->setLineColor(color);
}

void ZKCropEserImageView::setCropAreaCornerLineWidth(double width)
{
    m_cropAreaCornerLineWidth = width;
    for (const auto& corner : m_corners)
        corner->setLineWidth(width);
    // The line width is part of cornerMargin(), so the distance between corners and area has
    // changed and both are laid out afresh.
    resetCropAreaByAspectRatio();
}

void ZKCropEserImageView::setCropAreaBorderLineColor(const Color& color)
{
    m_cropAreaBorderLineColor = color;
    m_cropAreaView->setBorderColor(color);
}

void ZKCropEserImageView::setCropAreaBorderLineWidth(double width)
{
    m_cropAreaBorderLineWidth = width;
    m_cropAreaView->setBorderWidth(width);
    // The border width also changes cornerMargin(). Here the corners stay where they are and the
    // area is recomputed between them, which keeps the user's crop apart from that small shift.
    resetCropAreaOnCornersFrameChanged();
}

void ZKCropEserImageView::setCropAreaMidLineWidth(double width)
{
    m_cropAreaMidLineWidth = width;
    for (const auto& line : m_midLines) {
        if (line)
            line->setLineWidth(width);
    }
    if (m_showMidLines)
        resetMidLines();
}

void ZKCropEserImageView::setCropAreaMidLineHeight(double height)
{
    m_cropAreaMidLineHeight = height;
    for (const auto& line : m_midLines) {
        if (line)
            line->setLineHeight(height);
    }
    if (m_showMidLines)
        resetMidLines();
}

void ZKCropEserImageView::setCropAreaMidLineColor(const Color& color)
{
    m_cropAreaMidLineColor = color;
    for (const auto& line : m_midLines) {
        if (line)
            line->setLineColor(color);
    }
}

void ZKCropEserImageView::setCropAreaCrossLineWidth(double width)
{
    m_cropAreaCrossLineWidth = width;
    m_cropAreaView->setCrossLineWidth(width);
}

void ZKCropEserImageView::setCropAreaCrossLineColor(const Color& color)
{
    m_cropAreaCrossLineColor = color;
    m_cropAreaView->setCrossLineColor(color);
}

// Leaves the corners untouched. A caller that starts from the area has to call
// resetCornersOnCropAreaFrameChanged afterwards, or the next corner drag would work from stale
// corner frames.
void ZKCropEserImageView::setCropArea(const Rect& area)
{
    m_cropAreaView->setFrame(area);
    if (m_showMidLines)
        resetMidLines();
    resetCropTransparentArea();
}

// Centres the initial area, with the side that is tighter in the picture leading. For a 320 x 180
// picture, a crop ratio of 1, a factor of 0.8 and mm() of 0, the height is 144, the width follows
// as 144, and the area is {88, 18, 144, 144}. Edge handles would break a held ratio, so they are
// removed in that case.
void ZKCropEserImageView::resetCropAreaByAspectRatio()
{
    if (m_imageAspectRatio == 0)
        return;
    const Size picture = pictureSize();
    const double f = m_initialScaleFactor;
    const double s = m_cropAspectRatio;
    double w = 0;
    double h = 0;
    if (s == 0) {
        w = (picture.width - 2 * mm()) * f;
        h = (picture.height - 2 * mm()) * f;
        if (m_showMidLines)
            makeMidLines();
    } else {
        removeMidLines();
        if (m_imageAspectRatio > s) {
            h = (picture.height - 2 * mm()) * f;
            w = h * s;
        } else {
            w = (picture.width - 2 * mm()) * f;
            h = w / s;
        }
    }
    setCropArea({ (picture.width - w) / 2, (picture.height - h) / 2, w, h });
    resetCornersOnCropAreaFrameChanged();
    const double m = cornerMargin();
    // Lowers the minimum if the initial area is smaller than m_minSpace would allow. Put into
    // minWidth(), the second term gives back exactly w, and the third does the same for the
    // height, so the smallest permitted crop is never larger than the initial one.
    m_currentMinSpace = std::min({ m_minSpace, w - 2 * m_cropAreaCornerWidth + 2 * m, h - 2 * m_cropAreaCornerHeight + 2 * m });
}

// Places the corners so that their outer edges lie m outside the area. This is the inverse of
// resetCropAreaOnCornersFrameChanged; the two must use the same margin or the crop would creep
// with each gesture.
void ZKCropEserImageView::resetCornersOnCropAreaFrameChanged()
{
    const Rect a = cropAreaFrame();
    const double m = cornerMargin();
    const double cw = m_cropAreaCornerWidth;
    const double ch = m_cropAreaCornerHeight;
    m_corners[0]->setFrame({ a.origin.x - m, a.origin.y - m, cw, ch });
    m_corners[1]->setFrame({ a.maxX() - cw + m, a.origin.y - m, cw, ch });
    m_corners[2]->setFrame({ a.origin.x - m, a.maxY() - ch + m, cw, ch });
    m_corners[3]->setFrame({ a.maxX() - cw + m, a.maxY() - ch + m, cw, ch });
    resetCropTransparentArea();
}

// Three corners are enough to fix the rectangle, so the partners must already be aligned. Corners
// spanning 0 to 320 with a margin of 2 give an area from 2 to 318, which is 316 wide.
void ZKCropEserImageView::resetCropAreaOnCornersFrameChanged()
{
    const double m = cornerMargin();
    const Rect tl = m_corners[0]->frame();
    const Rect tr = m_corners[1]->frame();
    const Rect bl = m_corners[2]->frame();
    setCropArea({ tl.origin.x + m, tl.origin.y + m, tr.maxX() - tl.origin.x - 2 * m, bl.maxY() - tl.origin.y - 2 * m });
}

void ZKCropEserImageView::resetCropTransparentArea()
{
    BezierPath path = BezierPath::rect(m_cropMaskView->bounds());
    // The inner rectangle runs the opposite way round, so the windings cancel and leave a hole:
    // the mask shows the dimming outside the crop and hides it inside.
    path.append(BezierPath::rect(cropAreaFrame()).reversed());
    if (!m_maskLayer) {
        m_maskLayer = ShapeLayer::create();
        m_cropMaskView->layer()->setMask(m_maskLayer);
    }
    m_maskLayer->setFrame(m_cropMaskView->bounds());
    m_maskLayer->setPath(path);
}

void ZKCropEserImageView::makeMidLines()
{
    // A full set is reused and only repositioned, which keeps a handle and its recognizer alive
    // when a reset comes during use.
    if (std::all_of(m_midLines.begin(), m_midLines.end(), [](const auto& line) { return line != nullptr; })) {
        resetMidLines();
        return;
    }
    removeMidLines();
    std::weak_ptr<ZKCropEserImageView> weakSelf = self();
    for (int type = 0; type < 4; ++type) {
        auto line = MidLineView::create(m_cropAreaMidLineWidth, m_cropAreaMidLineHeight, m_cropAreaMidLineColor);
        line->setType(type);
        std::weak_ptr<MidLineView> weakLine = line;
        line->addGestureRecognizer(PanGestureRecognizer::create([weakSelf, weakLine](GestureRecognizer& recognizer) {
            auto view = weakSelf.lock();
            auto handle = weakLine.lock();
            if (view && handle)
                view->handleMidPan(*handle, recognizer.state(), static_cast<PanGestureRecognizer&>(recognizer).translationInView(view->m_cropAreaView.get()));
        }));
        m_cropAreaView->addSubview(line);
        m_midLines[type] = line;
    }
    resetMidLines();
}

void ZKCropEserImageView::removeMidLines()
{
    for (auto& line : m_midLines) {
        if (line)
            line->removeFromSuperview();
        line.reset();
    }
}

void ZKCropEserImageView::resetMidLines()
{
    if (!m_midLines[0])
        return;
    // Shifts the handle so that a line centred in it ends level with the inner edge of the border.
    // With a border of 2, a line of height 4 gives a = 0 and covers -2 to 2 at the top; one of
    // height 2 gives a = -1 and covers 0 to 2.
    const double a = m_cropAreaMidLineHeight / 2 - m_cropAreaBorderLineWidth;
    const Size c = m_cropAreaView->bounds().size;
    const double half = MidLineView::kSize / 2;
    const Point origins[4] = { { (c.width - MidLineView::kSize) / 2, -half - a }, { (c.width - MidLineView::kSize) / 2, c.height - half + a },
        { -half - a, (c.height - MidLineView::kSize) / 2 }, { c.width - half + a, (c.height - MidLineView::kSize) / 2 } };
    for (int i = 0; i < 4; ++i)
        m_midLines[i]->setFrame({ origins[i], { MidLineView::kSize, MidLineView::kSize } });
}

// Treats the touch location as the new centre of the dragged corner and measures the area from the
// opposite corners, which stay fixed. It needs no snapshot from the start of the gesture, since
// the location is absolute.
void ZKCropEserImageView::handleCornerPan(CornerView& p, Point location)
{
    auto rx = p.relativeViewX.lock();
    auto ry = p.relativeViewY.lock();
    if (!rx || !ry)
        return;
    const Size picture = pictureSize();
    const double m = cornerMargin();
    const double cw = m_cropAreaCornerWidth;
    const double ch = m_cropAreaCornerHeight;
    const Rect pf = p.frame();
    const Rect rxf = rx->frame();
    const Rect ryf = ry->frame();
    const bool left = ryf.origin.x > pf.origin.x;
    const bool top = rxf.origin.y > pf.origin.y;
    const double sx = left ? -1 : 1;
    const double sy = top ? -1 : 1;
    // The free space beside the area on P's side, across over along; 0/0 is NaN and
    // compares false, so the height leads then, as it does for an infinite ratio.
    const double freeX = left ? pf.origin.x + m : picture.width - pf.maxX() + m;
    const double freeY = top ? pf.origin.y + m : picture.height - pf.maxY() + m;
    const double g = freeX / freeY;

    const double ryCenterX = ryf.origin.x + ryf.size.width / 2;
    const double rxCenterY = rxf.origin.y + rxf.size.height / 2;
    const double extra = m_cornerBorderInImage ? 0 : m;
    // The furthest the area can reach on this side. With the corners kept inside, their outer edge
    // stops at the picture's edge; otherwise the extra m lets the area itself touch the edge while
    // the corner sticks out.
    const double maxW = (left ? ryCenterX : picture.width - ryCenterX) + cw / 2 - 2 * m + extra;
    const double maxH = (top ? rxCenterY : picture.height - rxCenterY) + ch / 2 - 2 * m + extra;
    // Two corner centres d apart enclose an area of d + cw - 2 * m: 200 apart with corners of 44
    // and a margin of 2 gives 240. The maximum is applied last, so the picture limit wins over the
    // minimum size.
    double w = std::min(std::max((location.x - ryCenterX) * sx + cw - 2 * m, minWidth()), maxW);
    double h = std::min(std::max((location.y - rxCenterY) * sy + ch - 2 * m, minHeight()), maxH);
    const double s = m_cropAspectRatio;
    if (s > 0) {
        // The side with less free space, relative to the ratio, leads and the other follows. With
        // 30 free across and 60 along, g is 0.5, so at a ratio of 1 the width leads.
        if (s >= g) {
            h = std::max(w / s, minHeight());
            w = s * h;
        } else {
            w = std::max(h * s, minWidth());
            h = w / s;
        }
        // Kept inside the picture at the same ratio.
        if (w > maxW || h > maxH) {
            const double shrink = std::min(maxW / w, maxH / h);
            w *= shrink;
            h *= shrink;
        }
    }
    // Turns the limited size back into a corner centre by undoing the d + cw - 2 * m sum, so the
    // corner stops at a limit even if the finger goes on.
    const Point center { ryCenterX + sx * (w - cw + 2 * m), rxCenterY + sy * (h - ch + 2 * m) };
    p.setFrame({ center.x - pf.size.width / 2, center.y - pf.size.height / 2, pf.size.width, pf.size.height });
    rx->setFrame({ p.frame().origin.x, rxf.origin.y, rxf.size.width, rxf.size.height });
    ry->setFrame({ ryf.origin.x, p.frame().origin.y, ryf.size.width, ryf.size.height });
    resetCropAreaOnCornersFrameChanged();
}

// Translations are cumulative, so each step starts from the frame saved at Began; adding them to
// the live frame would count earlier movement again. No ratio is applied, as the handles exist
// only while the ratio is free.
void ZKCropEserImageView::handleMidPan(const MidLineView& handle, GestureState state, Point t)
{
    if (state == GestureState::Began) {
        m_cropAreaOriFrame = cropAreaFrame();
        return;
    }
    if (state != GestureState::Changed)
        return;
    const Rect f = m_cropAreaOriFrame;
    const Size picture = pictureSize();
    Rect a = f;
    switch (handle.type()) {
    case 0: {
        const double h = clampTo(f.size.height - t.y, minHeight(), f.maxY() - mm());
        // The origin moves by as much as the height grows, so the bottom edge stays put: y 100 and
        // height 200 dragged by -30 become y 70 and height 230, with the bottom still at 300.
        a = { f.origin.x, f.origin.y - (h - f.size.height), f.size.width, h };
        break;
    }
    case 1:
        a.size.height = clampTo(f.size.height + t.y, minHeight(), picture.height - f.origin.y - mm());
        break;
    case 2: {
        const double w = clampTo(f.size.width - t.x, minWidth(), f.maxX() - mm());
        a = { f.origin.x - (w - f.size.width), f.origin.y, w, f.size.height };
        break;
    }
    default:
        a.size.width = clampTo(f.size.width + t.x, minWidth(), picture.width - f.origin.x - mm());
        break;
    }
    setCropArea(a);
    resetCornersOnCropAreaFrameChanged();
}

void ZKCropEserImageView::handleCropAreaPan(GestureState state, Point t)
{
    const Rect a = cropAreaFrame();
    if (state == GestureState::Began) {
        m_cropAreaOriCenter = { a.origin.x + a.size.width / 2, a.origin.y + a.size.height / 2 };
        return;
    }
    if (state != GestureState::Changed)
        return;
    const Size picture = pictureSize();
    const double w = a.size.width;
    const double h = a.size.height;
    // The centre may come no closer to an edge than half the area plus mm(), so the area slides
    // along the edge and keeps its size.
    const double cx = clampTo(m_cropAreaOriCenter.x + t.x, w / 2 + mm(), picture.width - w / 2 - mm());
    const double cy = clampTo(m_cropAreaOriCenter.y + t.y, h / 2 + mm(), picture.height - h / 2 - mm());
    setCropArea({ cx - w / 2, cy - h / 2, w, h });
    resetCornersOnCropAreaFrameChanged();
}

void ZKCropEserImageView::handleCropAreaPinch(GestureState state, double scale)
{
    if (state == GestureState::Began) {
        // Only the size is saved. The centre is read from the live frame at each step, so a shift
        // made at a picture edge carries on into the next step.
        m_pinchOriSize = cropAreaFrame().size;
        return;
    }
    if (state == GestureState::Changed)
        resetCropAreaByScaleFactor(scale);
}

// Scales the size saved at the start of the pinch about the current centre. If the area meets an
// edge it is moved inwards first, and shrunk only when the picture itself is too small for it.
void ZKCropEserImageView::resetCropAreaByScaleFactor(double scale)
{
    const Rect a = cropAreaFrame();
    const Size picture = pictureSize();
    const double s = m_cropAspectRatio;
    const double margin = mm();
    double cx = a.origin.x + a.size.width / 2;
    double cy = a.origin.y + a.size.height / 2;
    const double wanted = m_pinchOriSize.width * scale;
    const double wantedH = m_pinchOriSize.height * scale;
    const double q = m_currentMinSpace + 2 * m_cropAreaCornerWidth - 2 * margin;
    const double roomX = 2 * std::min(picture.width - cx - margin, cx - margin);
    const double roomY = 2 * std::min(picture.height - cy - margin, cy - margin);
    auto place = [&](double w, double h) {
        setCropArea({ cx - w / 2, cy - h / 2, w, h });
        resetCornersOnCropAreaFrameChanged();
    };
    // At the minimum the shorter side is set to q and the other follows: with a ratio of 16:9 and
    // q of 118 the area becomes about 209.8 x 118.
    if (s > 1 && wantedH <= q) {
        place(q * s, q);
        return;
    }
    if (s <= 1 && wanted <= q) {
        place(q, s == 0 ? q : q / s);
        return;
    }
    // Rests the area against the nearer edge. In a picture 320 wide with no margin and the centre
    // at 220, roomX is 200; a width of 240 moves the centre to 200, so the right edge lies at 320.
    // The side that follows from the ratio passes false, because capping it alone would break the
    // ratio.
    auto fitX = [&](double& w, bool shrink) {
        if (shrink)
            w = std::min(w, picture.width - 2 * margin);
        cx = cx > picture.width / 2 ? picture.width - w / 2 - margin : margin + w / 2;
    };
    auto fitY = [&](double& h, bool shrink) {
        if (shrink)
            h = std::min(h, picture.height - 2 * margin);
        cy = cy > picture.height / 2 ? picture.height - h / 2 - margin : margin + h / 2;
    };
    double w = wanted;
    double h = wantedH;
    if (s == 0) {
        if (w >= roomX)
            fitX(w, true);
        if (h > roomY)
            fitY(h, true);
    } else if (m_imageAspectRatio > s) {
        if (h >= roomY)
            fitY(h, true);
        w = h * s;
        if (w > roomX)
            fitX(w, false);
    } else {
        if (w >= roomX)
            fitX(w, true);
        h = w / s;
        if (h > roomY)
            fitY(h, false);
    }
    // Kept inside the picture at the same ratio.
    const double maxW = picture.width - 2 * margin;
    const double maxH = picture.height - 2 * margin;
    if (w > maxW || h > maxH) {
        const double shrink = std::min(maxW / w, maxH / h);
        w *= shrink;
        h *= shrink;
    }
    // The shrink above may have changed the size after the centre was chosen, so the centre is
    // checked again with the final one.
    cx = clampTo(cx, w / 2 + margin, picture.width - w / 2 - margin);
    cy = clampTo(cy, h / 2 + margin, picture.height - h / 2 - margin);
    place(w, h);
}
