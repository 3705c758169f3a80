/*
 * Stores a touch's positions in window coordinates and converts them to a view's coordinates only
 * on request, through a weakly held window.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"

namespace tov {

namespace {
uint64_t s_nextIdentifier = 1;
}

std::shared_ptr<Touch> Touch::create(Point locationInWindow, double timestamp, int tapCount)
{
    return std::shared_ptr<Touch>(new Touch(locationInWindow, timestamp, tapCount));
}

Touch::Touch(Point location, double timestamp, int tapCount)
    : m_identifier(s_nextIdentifier++)
    , m_location(location)
    , m_previous(location)
    , m_timestamp(timestamp)
    , m_tapCount(tapCount)
{
}

void Touch::update(Point locationInWindow, TouchPhase phase, double timestamp)
{
    // Must come before m_location is overwritten, or both positions would be equal and the
    // movement lost.
    m_previous = m_location;
    m_location = locationInWindow;
    m_phase = phase;
    m_timestamp = timestamp;
}

Point Touch::locationInView(const View* view) const
{
    // Once the window is gone, or without a view, the window coordinates come back unconverted.
    auto window = m_window.lock();
    if (!view || !window)
        return m_location;
    return view->convertPointFromView(m_location, window.get());
}

Point Touch::previousLocationInView(const View* view) const
{
    auto window = m_window.lock();
    if (!view || !window)
        return m_previous;
    return view->convertPointFromView(m_previous, window.get());
}

} // namespace tov
