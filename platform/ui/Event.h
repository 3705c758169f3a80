#pragma once

// A touch event: the moment and every touch currently down (each with its phase for
// this moment). Handed to views and recognisers for the length of one delivery;
// main thread only.

#include "platform/ui/Touch.h"

#include <memory>
#include <vector>

namespace tov {

class Event {
public:
    Event(double timestamp, std::vector<std::shared_ptr<Touch>> touches)
        : m_timestamp(timestamp)
        , m_touches(std::move(touches))
    {
    }

    double timestamp() const { return m_timestamp; }
    const std::vector<std::shared_ptr<Touch>>& allTouches() const { return m_touches; }
    std::vector<std::shared_ptr<Touch>> touchesForView(const View* view) const;

private:
    double m_timestamp;
    std::vector<std::shared_ptr<Touch>> m_touches;
};

} // namespace tov
