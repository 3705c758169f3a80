/*
 * Turns the centre of the tracked fingers into a pan with a translation and a velocity. The first
 * touch fixes the start, moves add timed samples and begin the pan once it has gone far enough,
 * and lifting fingers ends or fails it. The start and the samples are kept in window coordinates
 * and converted to a view only when asked for. When a finger joins or leaves, the start is shifted
 * and the samples begin anew.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include "platform/ui/Event.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace tov {

namespace {

// How far the fingers move before a pan begins, and how much recent movement the
// velocity averages over.
constexpr double kPanHysteresis = 10;
constexpr double kVelocityWindow = 0.1;

}

std::shared_ptr<PanGestureRecognizer> PanGestureRecognizer::create(Action action)
{
    std::shared_ptr<PanGestureRecognizer> r(new PanGestureRecognizer());
    if (action)
        r->addAction(std::move(action));
    return r;
}

Point PanGestureRecognizer::windowPointInView(Point windowPoint, const View* view) const
{
    Window* window = this->view() ? this->view()->window() : nullptr;
    if (!view || !window)
        return windowPoint;
    return view->convertPointFromView(windowPoint, window);
}

Point PanGestureRecognizer::translationInView(const View* view) const
{
    const Point now = locationInView(view);
    const Point start = windowPointInView(m_startInWindow, view);
    return { now.x - start.x, now.y - start.y };
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view)
{
    // Moves the start instead of storing an offset: with the fingers at x 120, a translation of 0
    // puts the start at 120, and a move to 130 then reads 10.
    const Point now = locationInView(view);
    const Point startInView { now.x - translation.x, now.y - translation.y };
    Window* window = this->view() ? this->view()->window() : nullptr;
    m_startInWindow = (view && window) ? view->convertPointToView(startInView, window) : startInView;
}

Point PanGestureRecognizer::velocityInView(const View* view) const
{
    if (m_samples.size() < 2)
        return {};
    const Sample& first = m_samples.front();
    const Sample& last = m_samples.back();
    // From x 100 to 130 in 0.1 seconds is 300 points per second. A single sample or equal times
    // give zero, which avoids dividing by zero.
    const double dt = last.time - first.time;
    if (dt <= 0)
        return {};
    const Point a = windowPointInView(first.location, view);
    const Point b = windowPointInView(last.location, view);
    return { (b.x - a.x) / dt, (b.y - a.y) / dt };
}

void PanGestureRecognizer::sample(double time)
{
    m_samples.push_back({ time, locationInView(nullptr) });
    // Drops the oldest sample only once the second is itself 0.1 seconds old, so the rest still
    // span the window. With samples at 0, 0.05 and 0.16 the first goes, as 0.16 - 0.05 is 0.11.
    // Two samples are kept for the velocity.
    while (m_samples.size() > 2 && time - m_samples[1].time >= kVelocityWindow)
        m_samples.pop_front();
}

// If a second finger moves the centre from 100 to 150, a start of 80 becomes 130 and the
// translation stays 20.
void PanGestureRecognizer::followCentroidJump(Point from, Point to, double time)
{
    // A finger that comes or goes moves the fingers' centre at once; the pan goes
    // on from there without a jump in translation or velocity.
    m_startInWindow.x += to.x - from.x;
    m_startInWindow.y += to.y - from.y;
    m_samples.clear();
    m_samples.push_back({ time, to });
}

void PanGestureRecognizer::touchesBegan(const TouchSet&, const Event& event)
{
    if (!m_started) {
        m_started = true;
        m_startInWindow = locationInView(nullptr);
    } else {
        followCentroidJump(m_lastCentroid, locationInView(nullptr), event.timestamp());
    }
    m_lastCentroid = locationInView(nullptr);
    // Too many fingers fail the pan only before it begins; later ones just shift the centre.
    if (static_cast<int>(numberOfTouches()) > maximumNumberOfTouches && state() == GestureState::Possible)
        return failGesture();
    sample(event.timestamp());
}

void PanGestureRecognizer::touchesMoved(const TouchSet&, const Event& event)
{
    sample(event.timestamp());
    m_lastCentroid = locationInView(nullptr);
    if (state() == GestureState::Possible) {
        const Point t = translationInView(nullptr);
        const int count = static_cast<int>(numberOfTouches());
        // Straight-line distance: 6 across and 8 down make 10 and begin the pan. With a wrong
        // finger count it stays possible, and the next move checks again.
        if (std::hypot(t.x, t.y) >= kPanHysteresis && count >= minimumNumberOfTouches && count <= maximumNumberOfTouches)
            setState(GestureState::Began);
        return;
    }
    if (state() == GestureState::Began || state() == GestureState::Changed)
        setState(GestureState::Changed);
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches, const Event& event)
{
    sample(event.timestamp());
    // The tracked touches still include those being lifted, so they are subtracted here and
    // skipped in the sum below.
    const int remaining = static_cast<int>(numberOfTouches()) - static_cast<int>(touches.size());
    if (remaining > 0) {
        Point sum;
        for (const auto& t : trackedTouches()) {
            if (std::find(touches.begin(), touches.end(), t) != touches.end())
                continue;
            sum.x += t->locationInWindow().x;
            sum.y += t->locationInWindow().y;
        }
        const Point rest { sum.x / remaining, sum.y / remaining };
        followCentroidJump(locationInView(nullptr), rest, event.timestamp());
        m_lastCentroid = rest;
    }
    // Enough fingers remain, so the pan goes on. With a minimum of 2, lifting one of two ends a
    // running pan, but one that has not begun fails only when the last finger lifts.
    if (remaining >= minimumNumberOfTouches && remaining > 0)
        return;
    if (state() == GestureState::Began || state() == GestureState::Changed)
        setState(GestureState::Ended);
    else if (state() == GestureState::Possible && remaining == 0)
        failGesture();
}

void PanGestureRecognizer::touchesCancelled(const TouchSet&, const Event&)
{
    if (state() == GestureState::Began || state() == GestureState::Changed)
        setState(GestureState::Cancelled);
    else
        failGesture();
}

void PanGestureRecognizer::reset()
{
    // The start and last centre need no clearing, since the next first touch overwrites both.
    m_started = false;
    m_samples.clear();
}

} // namespace tov
