#pragma once

// An alert (a box in the middle of a dimmed screen) or an action sheet (a column of
// buttons at the bottom, with the cancel button apart; on a tablet a popover that
// must be anchored, whose cancel button is a tap outside it): a title and a message
// (either may be empty), actions in the default, cancel and destructive styles, and
// text fields read by the handlers. A tap on a button dismisses the alert, then runs
// the action's handler. Two actions stand side by side, the cancel one on the left;
// more are stacked, a cancel one last.
// Main thread only; present it like any screen (the presenter holds it).

#include "platform/ui/AlertAction.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <vector>

namespace tov {

class TextField;

enum class AlertControllerStyle { ActionSheet,
    Alert };

class AlertController : public ViewController {
public:
    static std::shared_ptr<AlertController> create(const std::string& title, const std::string& message,
        AlertControllerStyle style);
    std::string className() const override { return "AlertController"; }
    bool isAlertController() const override { return true; }

    static constexpr double kAlertWidth = 270;
    static constexpr double kButtonHeight = 44;
    static constexpr double kSheetButtonHeight = 57;
    // The dim behind an alert or a phone action sheet.
    static constexpr double kDimmingAlpha = 0.2;

    AlertControllerStyle preferredStyle() const { return m_style; }
    const std::string& message() const { return m_message; }
    void setMessage(const std::string& message);

    void addAction(const std::shared_ptr<AlertAction>& action);
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return m_actions; }
    // Drawn bold (the cancel action is bold when none is preferred).
    std::shared_ptr<AlertAction> preferredAction;

    // Alerts only: a text field, set up by the block at once (placeholder, text,
    // secure entry, clear button, keyboard kind...).
    void addTextField(std::function<void(TextField&)> configure = {});
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return m_textFields; }

    // The button that shows the action (null before the view loads, and for the
    // cancel action of a popover, which has none).
    std::shared_ptr<Button> buttonForAction(const AlertAction& action) const;
    // What a tap on the action's button does: dismiss, then run the handler.
    void selectAction(const std::shared_ptr<AlertAction>& action);

    void loadView() override;
    void viewWillAppear(bool animated) override;
    // The first text field takes the focus; the alert stands above the keyboard.
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    AlertController() = default;
    void layoutChildViews() override;
    void didDismissByTapOutside() override;

private:
    bool isPopover() const;
    bool isSideBySide() const;
    std::shared_ptr<AlertAction> cancelAction() const;
    void buildContent();
    std::shared_ptr<Button> makeButton(const std::shared_ptr<AlertAction>& action, bool sheet);
    // Lays the box out at the width and returns its height.
    double layoutAlertBox(double width);
    double layoutSheetGroup(double width);

    AlertControllerStyle m_style { AlertControllerStyle::Alert };
    std::string m_message;
    std::vector<std::shared_ptr<AlertAction>> m_actions;
    std::vector<std::shared_ptr<TextField>> m_textFields;
    bool m_selecting { false };

    std::shared_ptr<View> m_dimming;
    std::shared_ptr<View> m_box;
    std::shared_ptr<View> m_cancelBox;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<Label> m_messageLabel;
    std::vector<std::pair<std::shared_ptr<AlertAction>, std::shared_ptr<Button>>> m_buttons;
    std::vector<std::shared_ptr<View>> m_separators;
};

} // namespace tov
