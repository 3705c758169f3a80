#pragma once

// One button of an alert or action sheet: a title, a style (default, cancel,
// destructive; drawn in the tint colour, bold, or red) and a handler that runs once
// the alert has been dismissed, so that it may present something else. Main thread
// only; the alert controller holds its actions.

#include <functional>
#include <memory>
#include <string>

namespace tov {

enum class AlertActionStyle { Default,
    Cancel,
    Destructive };

class AlertAction : public std::enable_shared_from_this<AlertAction> {
public:
    using Handler = std::function<void(AlertAction&)>;

    static std::shared_ptr<AlertAction> create(const std::string& title, AlertActionStyle style,
        Handler handler = {});

    const std::string& title() const { return m_title; }
    AlertActionStyle style() const { return m_style; }
    bool isEnabled() const { return m_enabled; }
    // The alert's button follows (the alert sets the change handler; called after
    // each change).
    void setEnabled(bool enabled);
    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }
    // Runs the handler (the alert does this after it has gone).
    void perform();

private:
    AlertAction() = default;

    std::string m_title;
    AlertActionStyle m_style { AlertActionStyle::Default };
    bool m_enabled { true };
    Handler m_handler;
    std::function<void()> m_changed;
};

} // namespace tov
