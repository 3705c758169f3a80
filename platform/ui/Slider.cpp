/*
 * Turns a horizontal drag into a value and draws the track and thumb that show it. Drawing and the
 * start of a touch use the same track and thumb rectangles, so the thumb is held where it is seen.
 * beginTracking records the finger and the value, continueTracking works out each new value from
 * that record, and endTracking reports the change if it was not reported on the way. The setters
 * keep the minimum at or below the maximum and the value between them.
 */
#include "platform/ui/Slider.h"

#include "platform/ui/Fingerprint.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Touch.h"

#include <algorithm>

namespace tov {

namespace {

// The platform's metrics: a 4-point track, a 28-point thumb, and a thumb that
// answers touches a little beyond its edge.
constexpr double kTrackHeight = 4;
constexpr double kThumbDiameter = 28;
constexpr double kThumbTouchSlop = 10;
const Color kMaximumTrack(0.9, 0.9, 0.92);

}

std::shared_ptr<Slider> Slider::create(const Rect& frame)
{
    return make<Slider>(frame);
}

void Slider::setValue(float value, bool)
{
    // std::clamp needs its upper bound not to be below the lower one, which std::max ensures.
    value = std::clamp(value, m_minimum, std::max(m_minimum, m_maximum));
    if (value == m_value)
        return;
    m_value = value;
    setNeedsDisplay();
}

void Slider::setMinimumValue(float value)
{
    m_minimum = value;
    // Pushes the maximum up rather than leaving a reversed range. With 0..1 and a value of 0.5, a
    // new minimum of 2 gives the range 2..2 and the value 2.
    if (m_maximum < value)
        m_maximum = value;
    setValue(m_value);
    // Needed even when setValue changes nothing, because the same value now lies elsewhere on the
    // track.
    setNeedsDisplay();
}

void Slider::setMaximumValue(float value)
{
    m_maximum = value;
    if (m_minimum > value)
        m_minimum = value;
    setValue(m_value);
    setNeedsDisplay();
}

void Slider::setThumbImage(std::shared_ptr<Image> image, ControlStates state)
{
    // A null image removes the entry, so the state falls back to the normal image, or to the drawn
    // disc if there is none.
    if (image)
        m_thumbImages[state] = std::move(image);
    else
        m_thumbImages.erase(state);
    setNeedsDisplay();
}

std::shared_ptr<Image> Slider::thumbImageForState(ControlStates state) const
{
    // Focus does not take part in the lookup, so a focused slider shows the same thumb as an
    // unfocused one.
    state &= ~ControlStateFocused;
    if (auto it = m_thumbImages.find(state); it != m_thumbImages.end())
        return it->second;
    if (auto it = m_thumbImages.find(ControlStateNormal); it != m_thumbImages.end())
        return it->second;
    return nullptr;
}

Size Slider::thumbSize() const
{
    if (auto image = currentThumbImage())
        return image->size();
    return { kThumbDiameter, kThumbDiameter };
}

Rect Slider::trackRectForBounds(const Rect& b) const
{
    return Rect(b.minX(), b.midY() - kTrackHeight / 2, b.width(), kTrackHeight);
}

// The thumb stays inside the track at both ends, so it travels the track's width less its own. On
// a track from 0 to 200 a 28-point thumb has 172 to travel; halfway its left edge is at 86 and its
// centre at 100. An empty range puts it at the left end instead of dividing by zero.
Rect Slider::thumbRectForBounds(const Rect&, const Rect& track, float value) const
{
    const Size thumb = thumbSize();
    const double range = m_maximum - m_minimum;
    const double fraction = range > 0 ? (value - m_minimum) / range : 0;
    const double x = track.minX() + (track.width() - thumb.width) * fraction;
    return Rect(x, track.midY() - thumb.height / 2, thumb.width, thumb.height);
}

Size Slider::intrinsicContentSize() const
{
    return { kNoIntrinsicMetric, std::max(31.0, thumbSize().height) };
}

bool Slider::beginTracking(const Touch& touch, const Event&)
{
    const Rect track = trackRectForBounds(bounds());
    const Rect thumb = thumbRectForBounds(bounds(), track, m_value);
    const Point p = touch.locationInView(this);
    m_changedDuringDrag = false;
    // The negative inset enlarges the target: a 28-point thumb answers within 48 by 48 points.
    if (!thumb.insetBy(-kThumbTouchSlop, -kThumbTouchSlop).contains(p))
        return false;
    m_grabX = p.x;
    m_grabValue = m_value;
    return true;
}

bool Slider::continueTracking(const Touch& touch, const Event&)
{
    const Rect track = trackRectForBounds(bounds());
    const double usable = track.width() - thumbSize().width;
    if (usable <= 0)
        return true;
    // Measured from where the finger took hold, so the thumb does not jump to the finger and
    // rounding does not add up. With 172 points of travel, a range of 0..1 and a grab at 0.5,
    // moving 43 points right gives 0.75.
    const double dx = touch.locationInView(this).x - m_grabX;
    const float next = std::clamp(static_cast<float>(m_grabValue + dx / usable * (m_maximum - m_minimum)), m_minimum, m_maximum);
    if (next != m_value) {
        // Stored before the action is sent, so that a handler reading value() gets the new one.
        m_value = next;
        m_changedDuringDrag = true;
        setNeedsDisplay();
        if (continuous)
            sendActionsForControlEvents(ControlEventValueChanged);
    }
    return true;
}

void Slider::endTracking(const Touch*, const Event*)
{
    // The flag stays set even if the finger brought the value back to where it began.
    if (!continuous && m_changedDuringDrag)
        sendActionsForControlEvents(ControlEventValueChanged);
}

uint64_t Slider::drawingFingerprint() const
{
    // The tints are public fields without setters that could ask for a redraw, so they are hashed
    // here. The minimum tint is resolved as in drawRect, which lets a change of tintColor() count
    // too.
    return Fingerprint().add(minimumTrackTintColor.value_or(tintColor())).add(maximumTrackTintColor).add(thumbTintColor).value();
}

void Slider::drawRect(GraphicsContext& context, const Rect&)
{
    const Rect b = bounds();
    const Rect track = trackRectForBounds(b);
    const Rect thumb = thumbRectForBounds(b, track, m_value);
    context.setAlpha(isEnabled() ? 1 : 0.5);
    const double split = thumb.midX();
    context.setFillColor(maximumTrackTintColor.value_or(kMaximumTrack));
    context.fillPath(BezierPath::roundedRect(track, track.height() / 2));
    context.saveGState();
    // The full track is already painted in the maximum tint. Clipping the same rounded shape at
    // the thumb's centre keeps the left end round and puts the straight cut under the thumb. The
    // width is held at zero in case an overridden thumb rectangle lies left of the track.
    context.clipToRect(Rect(track.minX(), track.minY(), std::max(0.0, split - track.minX()), track.height()));
    context.setFillColor(minimumTrackTintColor.value_or(tintColor()));
    context.fillPath(BezierPath::roundedRect(track, track.height() / 2));
    context.restoreGState();
    if (auto image = currentThumbImage()) {
        context.drawImage(*image, thumb);
        return;
    }
    // The saved state confines the shadow to the disc; a thumb image is drawn without it.
    context.saveGState();
    context.setShadow({ 0, 2 }, 6, Color::fromWhite(0, 0.25));
    context.setFillColor(thumbTintColor.value_or(Color::white()));
    context.fillEllipse(thumb);
    context.restoreGState();
}

std::string Slider::debugDetails() const
{
    char text[32];
    std::snprintf(text, sizeof text, " value=%g", static_cast<double>(m_value));
    return View::debugDetails() + text;
}

} // namespace tov
