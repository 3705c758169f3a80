#pragma once

// A modal dialog around a content view of the caller's: the content on top, a row
// of buttons under it (equal widths, indices from 0 in the order given), over a dim
// that covers the key window. A button tells the delegate and the block (either may
// be unset); with neither, it closes the dialog. show() fades it in, close() fades
// it out and removes it. Device motion does not exist here, so useMotionEffects
// changes nothing. Main thread only; the window holds the dialog while it shows.

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tov {

class CustomAlertView;

// Called for every button; it may close the dialog or drop it.
class CustomAlertViewDelegate {
public:
    virtual ~CustomAlertViewDelegate() = default;
    virtual void customAlertViewButtonTouchUpInside(CustomAlertView&, int) { }
};

class CustomAlertView : public View {
public:
    static std::shared_ptr<CustomAlertView> create();
    std::string className() const override { return "CustomAlertView"; }

    static constexpr double kButtonHeight = 50;
    static constexpr double kCornerRadius = 7;
    static constexpr double kAnimationDuration = 0.2;

    const std::shared_ptr<View>& containerView() const { return m_container; }
    void setContainerView(std::shared_ptr<View> view);
    std::vector<std::string> buttonTitles;
    void setDelegate(std::weak_ptr<CustomAlertViewDelegate> delegate) { m_delegate = std::move(delegate); }
    std::function<void(CustomAlertView&, int)> onButtonTouchUpInside;
    bool useMotionEffects { false };

    // Adds the dialog to the key window (null when there is none) and fades it in.
    void show();
    void close();
    // The button with the index, once shown.
    std::shared_ptr<Button> buttonAtIndex(int index) const;
    const std::shared_ptr<View>& dialogView() const { return m_dialog; }

    void layoutSubviews() override;

protected:
    friend class View;
    CustomAlertView();

private:
    void buttonTapped(int index);

    std::shared_ptr<View> m_container;
    std::shared_ptr<View> m_dialog;
    std::vector<std::shared_ptr<Button>> m_buttons;
    std::vector<std::shared_ptr<View>> m_lines;
    std::weak_ptr<CustomAlertViewDelegate> m_delegate;
    bool m_closing { false };
};

} // namespace tov
