/*
 * Draws a two-state switch and turns touches into changes of its state. Tracking runs begin, then
 * continue, then end or cancel; the first two leave m_on alone and keep a provisional thumb
 * position in m_dragPosition. The drawing prefers that position and falls back to m_on when it is
 * unset. The end of a touch settles the new state and sends the event, while a cancel drops the
 * position and so returns the thumb to m_on.
 */
#include "platform/ui/Switch.h"

#include "platform/ui/Fingerprint.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>

namespace tov {

namespace {

// The platform's green and the off track's grey.
const Color kOnGreen(52.0 / 255, 199.0 / 255, 89.0 / 255);
const Color kOffTrack(233.0 / 255, 233.0 / 255, 234.0 / 255);
// The thumb sits this far inside the track.
constexpr double kThumbInset = 2;
// A finger that moves more than this drags the thumb instead of tapping.
constexpr double kDragThreshold = 4;

}

// Only the origin of the frame counts; the size is replaced by kSize.
std::shared_ptr<Switch> Switch::create(const Rect& frame)
{
    return make<Switch>(Rect(frame.origin, kSize));
}

void Switch::setFrame(const Rect& frame)
{
    // A switch is always its own size, as on the platform.
    Control::setFrame(Rect(frame.origin, kSize));
}

void Switch::setOn(bool on, bool)
{
    // Setting the current state again costs no redraw.
    if (on == m_on)
        return;
    m_on = on;
    setNeedsDisplay();
}

bool Switch::beginTracking(const Touch& touch, const Event&)
{
    m_touchStartX = touch.locationInView(this).x;
    m_moved = false;
    m_dragPosition = m_on ? 1.0 : 0.0;
    setNeedsDisplay();
    return true;
}

bool Switch::continueTracking(const Touch& touch, const Event&)
{
    const double dx = touch.locationInView(this).x - m_touchStartX;
    if (std::abs(dx) > kDragThreshold)
        m_moved = true;
    // Once set, m_moved lasts until the next touch begins, so a finger that returns to its
    // starting point still ends as a drag and not as a tap.
    if (m_moved) {
        const double travel = kSize.width - kSize.height;
        // The thumb travels 51 - 31 = 20 points. Starting from on, a drag of 12 points to the left
        // gives 1 - 12 / 20 = 0.4, which endTracking turns into off because it is below 0.5.
        m_dragPosition = std::clamp((m_on ? 1.0 : 0.0) + dx / travel, 0.0, 1.0);
        setNeedsDisplay();
    }
    return true;
}

void Switch::endTracking(const Touch* touch, const Event*)
{
    // A null touch counts as outside, so without a drag the state stays as it was.
    const bool inside = touch && isInsideWithMargin(touch->locationInView(this));
    bool next = m_on;
    if (m_moved)
        next = m_dragPosition.value_or(0) >= 0.5;
    else if (inside)
        next = !m_on;
    // The position is cleared and m_on updated before the actions are sent, so a handler that
    // reads isOn gets the new state.
    m_dragPosition.reset();
    setNeedsDisplay();
    if (next != m_on) {
        m_on = next;
        sendActionsForControlEvents(ControlEventValueChanged);
    }
}

void Switch::cancelTracking(const Event*)
{
    m_dragPosition.reset();
    setNeedsDisplay();
}

uint64_t Switch::drawingFingerprint() const
{
    // The tints are plain fields whose assignment does not call setNeedsDisplay, so a change to
    // them shows up through this value.
    return Fingerprint().add(onTintColor).add(thumbTintColor).value();
}

void Switch::drawRect(GraphicsContext& context, const Rect&)
{
    const Rect b = bounds();
    const double position = m_dragPosition.value_or(m_on ? 1.0 : 0.0);
    const Color on = onTintColor.value_or(kOnGreen);
    const Color off = kOffTrack;
    // The track's colour follows the thumb while it is dragged.
    const Color track(off.redComponent() + (on.redComponent() - off.redComponent()) * position,
        off.greenComponent() + (on.greenComponent() - off.greenComponent()) * position,
        off.blueComponent() + (on.blueComponent() - off.blueComponent()) * position);
    context.setAlpha(isEnabled() ? 1 : 0.5);
    context.setFillColor(track);
    context.fillPath(BezierPath::roundedRect(b, b.height() / 2));
    const double d = b.height() - 2 * kThumbInset;
    // With a 27-point thumb, x runs from 2 (off) to 22 (on), where the right edge lies at 49,
    // again 2 points inside the track.
    const double x = b.minX() + kThumbInset + (b.width() - b.height()) * position;
    // The saved state confines the shadow to the thumb.
    context.saveGState();
    context.setShadow({ 0, 3 }, 8, Color::fromWhite(0, 0.15));
    context.setFillColor(thumbTintColor.value_or(Color::white()));
    context.fillEllipse(Rect(x, b.minY() + kThumbInset, d, d));
    context.restoreGState();
}

std::string Switch::debugDetails() const
{
    return View::debugDetails() + (m_on ? " on" : " off") + (isEnabled() ? "" : " disabled");
}

} // namespace tov
