/*
 * Shows progress as a fill layer laid over the view's own background, which serves as the track.
 * Colours and fill width are both worked out in layoutSubviews, so setProgress stores the clamped
 * value and runs that method directly, inside an animation block or with animation turned off.
 */
#include "platform/ui/ProgressView.h"

#include "platform/ui/ViewAnimation.h"

#include <algorithm>
#include <cstdio>

namespace tov {

namespace {

// The platform's bar: 4 points high, rounded, on a light grey track.
constexpr double kBarHeight = 4;
constexpr double kAnimationDuration = 0.25;
const Color kTrack(0.9, 0.9, 0.92);

}

std::shared_ptr<ProgressView> ProgressView::create(ProgressViewStyle style, const Rect& frame)
{
    return make<ProgressView>(frame, style);
}

ProgressView::ProgressView(ProgressViewStyle style)
    : m_style(style)
    , m_fill(Layer::create())
{
    layer()->addSublayer(m_fill);
    setClipsToBounds(true);
    if (style == ProgressViewStyle::Default) {
        layer()->setCornerRadius(kBarHeight / 2);
        m_fill->setCornerRadius(kBarHeight / 2);
    }
    // With the anchor in the top-left corner, the position set at layout is that corner, and a new
    // width moves only the right edge.
    m_fill->setAnchorPoint({ 0, 0 });
    updateColors();
}

void ProgressView::updateColors()
{
    setBackgroundColor(trackTintColor.value_or(m_style == ProgressViewStyle::Bar ? Color::clear() : kTrack));
    m_fill->setBackgroundColor(progressTintColor.value_or(tintColor()));
}

void ProgressView::setProgress(float progress, bool animated)
{
    m_progress = std::clamp(progress, 0.0f, 1.0f);
    if (animated) {
        ViewAnimation::animate(kAnimationDuration, [&] { layoutSubviews(); });
        return;
    }
    // Turning animation off keeps the change immediate even when the caller is inside an animation
    // block of its own.
    ViewAnimation::performWithoutAnimation([&] { layoutSubviews(); });
}

void ProgressView::layoutSubviews()
{
    // The tints are plain public fields with no setter to react to a change, so each layout reads
    // them again.
    updateColors();
    const Rect b = bounds();
    m_fill->setBounds(Rect(0, 0, b.width() * m_progress, b.height()));
    m_fill->setPosition({ b.minX(), b.minY() });
}

Size ProgressView::intrinsicContentSize() const
{
    return { kNoIntrinsicMetric, kBarHeight };
}

Size ProgressView::sizeThatFits(Size size) const
{
    return { size.width > 0 ? size.width : bounds().width(), kBarHeight };
}

std::string ProgressView::debugDetails() const
{
    char text[32];
    std::snprintf(text, sizeof text, " progress=%g", static_cast<double>(m_progress));
    return View::debugDetails() + text;
}

} // namespace tov
