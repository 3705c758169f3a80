/*
 * Keeps one alert button's title, style, enabled state and handler, and calls back when the
 * enabled state changes.
 */
#include "platform/ui/AlertAction.h"

namespace tov {

std::shared_ptr<AlertAction> AlertAction::create(const std::string& title, AlertActionStyle style, Handler handler)
{
    std::shared_ptr<AlertAction> action(new AlertAction());
    action->m_title = title;
    action->m_style = style;
    action->m_handler = std::move(handler);
    return action;
}

void AlertAction::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_changed) {
        // A copy, as the call may replace m_changed.
        auto changed = m_changed;
        changed();
    }
}

void AlertAction::perform()
{
    if (!m_handler)
        return;
    // Keeps the action alive until its handler returns.
    std::shared_ptr<AlertAction> keep = shared_from_this();
    auto handler = m_handler;
    handler(*this);
}

} // namespace tov
