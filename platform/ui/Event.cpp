/*
 * Picks an event's touches by view, keeping their order; a null view matches touches that have
 * none.
 */
#include "platform/ui/Event.h"

#include "platform/ui/View.h"

namespace tov {

std::vector<std::shared_ptr<Touch>> Event::touchesForView(const View* view) const
{
    std::vector<std::shared_ptr<Touch>> out;
    for (const auto& touch : m_touches) {
        if (touch->view().get() == view)
            out.push_back(touch);
    }
    return out;
}

} // namespace tov
