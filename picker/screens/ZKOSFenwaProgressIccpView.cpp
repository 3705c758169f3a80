/*
 * Draws a progress ring as one stroked shape layer whose path is rebuilt from the view's bounds
 * and the stored progress. Both setProgress and layoutSubviews end in updateRing, so a new value
 * and a new size go through the same drawing step. The constructor sets the stroke and shadow
 * once; after that updateRing changes just the layer's frame and path.
 */
#include "picker/screens/ZKOSFenwaProgressIccpView.h"

#include "platform/ui/BezierPath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr double kLineWidth = 5;

}

std::shared_ptr<ZKOSFenwaProgressIccpView> ZKOSFenwaProgressIccpView::create(const tov::Rect& frame)
{
    return make<ZKOSFenwaProgressIccpView>(frame);
}

ZKOSFenwaProgressIccpView::ZKOSFenwaProgressIccpView()
    : m_progressLayer(tov::ShapeLayer::create())
{
    setBackgroundColor(tov::Color::clear());
    m_progressLayer->setFillColor(tov::Color::clear());
    m_progressLayer->setStrokeColor(tov::Color::white());
    m_progressLayer->setOpacity(1);
    m_progressLayer->setLineCap(tov::LineCap::Round);
    m_progressLayer->setLineWidth(kLineWidth);
    m_progressLayer->setShadowColor(tov::Color::black());
    m_progressLayer->setShadowOffset({ 1, 1 });
    m_progressLayer->setShadowOpacity(0.5);
    m_progressLayer->setShadowRadius(2);
    layer()->addSublayer(m_progressLayer);
}

void ZKOSFenwaProgressIccpView::setProgress(double progress)
{
    m_progress = std::clamp(progress, 0.0, 1.0);
    updateRing();
}

void ZKOSFenwaProgressIccpView::layoutSubviews()
{
    View::layoutSubviews();
    updateRing();
}

void ZKOSFenwaProgressIccpView::updateRing()
{
    const tov::Rect b = bounds();
    m_progressLayer->setFrame(b);
    const double start = -std::numbers::pi / 2;
    // Clockwise from twelve o'clock: progress 0.25 adds pi/2 to -pi/2 and ends at angle 0, which
    // is three o'clock.
    const double end = start + 2 * std::numbers::pi * m_progress;
    if (m_progress <= 0) {
        // An empty path removes the arc left by an earlier value.
        m_progressLayer->setPath(tov::BezierPath());
        return;
    }
    m_progressLayer->setPath(tov::BezierPath::arc({ b.width() / 2, b.height() / 2 }, b.width() / 2, start, end, true));
}

std::string ZKOSFenwaProgressIccpView::debugDetails() const
{
    char text[32];
    std::snprintf(text, sizeof text, " progress=%.2f", m_progress);
    return View::debugDetails() + text;
}
