#pragma once

// The header row of a bottom sheet: Cancel on the left, the title in the middle (with
// a hidden back chevron before it and any accessory views after it), OK on the right,
// and a hairline along the bottom. The buttons ask the delegate (the sheet) to close
// or to commit. Made in code only. Main thread only; the sheet holds it, and it holds
// its delegates weakly.

#include "compression/sheets/ActionSheetAccessoryViewsDelegate.h"
#include "compression/sheets/ZKOSActionSheetSectionHeaderEmslDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/StackView.h"
#include "platform/ui/View.h"

#include <memory>

class ZKOSActionSheetSectionEmslHeader : public tov::View {
public:
    static std::shared_ptr<ZKOSActionSheetSectionEmslHeader> create(const tov::Rect& frame = {});
    std::string className() const override { return "ZKOSActionSheetSectionEmslHeader"; }

    std::shared_ptr<ZKOSActionSheetSectionHeaderEmslDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ZKOSActionSheetSectionHeaderEmslDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<ActionSheetAccessoryViewsDelegate> accessoryViewsDelegate() const { return m_accessoryViewsDelegate.lock(); }
    // Asks the new delegate for its views at once and appends them.
    void setAccessoryViewsDelegate(std::weak_ptr<ActionSheetAccessoryViewsDelegate> delegate);
    double headerHeight() const { return 50; }

    const std::shared_ptr<tov::StackView>& stackView() const { return m_stackView; }
    const std::shared_ptr<tov::Label>& title() const { return m_title; }
    const std::shared_ptr<tov::View>& separator() const { return m_separator; }
    const std::shared_ptr<tov::Button>& previousButton() const { return m_previousButton; }
    const std::shared_ptr<tov::Button>& cancelButton();
    const std::shared_ptr<tov::Button>& doneButton();

    void cancelButtonDidPress();
    void doneButtonDidPress();
    // Drops every arranged view after the chevron and the title and appends the
    // delegate's current list.
    void reloadAccessoryViews();

    void layoutSubviews() override;

protected:
    friend class View;
    ZKOSActionSheetSectionEmslHeader();

private:
    void appendAccessoryViews();

    std::weak_ptr<ZKOSActionSheetSectionHeaderEmslDelegate> m_delegate;
    std::weak_ptr<ActionSheetAccessoryViewsDelegate> m_accessoryViewsDelegate;
    std::shared_ptr<tov::StackView> m_stackView;
    std::shared_ptr<tov::Label> m_title;
    std::shared_ptr<tov::View> m_separator;
    std::shared_ptr<tov::Button> m_previousButton;
    std::shared_ptr<tov::Button> m_cancelButton;
    std::shared_ptr<tov::Button> m_doneButton;
};
