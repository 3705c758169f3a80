#pragma once

// Screens side by side behind a tab bar (usually each in a navigation controller):
// one is selected and on screen; tapping an item asks the delegate, tells
// tabBarDidSelectItem, switches and tells the delegate; selecting in code only
// switches. The bar hides while the selected navigation controller shows a screen
// that asked for it (hidesBottomBarWhenPushed). Under a translucent bar the selected
// screen reaches under it and its safe area ends above it.
// Main thread only; the controller holds its screens.

#include "platform/ui/TabBar.h"
#include "platform/ui/ViewController.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace tov {

class TabBarController;

// Every method is optional; called for the user's taps only. The delegate may
// select, present or change the tabs from didSelect.
class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool tabBarControllerShouldSelectViewController(TabBarController&, ViewController&) { return true; }
    virtual void tabBarControllerDidSelectViewController(TabBarController&, ViewController&) { }
};

class TabBarController : public ViewController {
public:
    static std::shared_ptr<TabBarController> create();
    std::string className() const override { return "TabBarController"; }

    static constexpr size_t kNoSelection = static_cast<size_t>(-1);

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_tabs; }
    // Screens dropped from the tabs are removed for good.
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    size_t selectedIndex() const { return m_selected; }
    void setSelectedIndex(size_t index);
    std::shared_ptr<ViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<ViewController>& controller);

    const std::shared_ptr<TabBar>& tabBar();
    bool isTabBarHidden() const { return m_barHidden; }

    void setDelegate(std::weak_ptr<TabBarControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<TabBarControllerDelegate> delegate() const { return m_delegate.lock(); }

    // The user tapped an item (before the switch). The base does nothing.
    virtual void tabBarDidSelectItem(TabBar&, TabBarItem&) { }

    // Called by the screens when their items or their stack change.
    void tabBarItemsDidChange();
    void updateTabBarVisibility();

    void loadView() override;

    // Gets the tabs not shown yet ready off screen, one per turn of the main loop from
    // delay seconds on: each is loaded, laid out at the frame it will have (with the
    // window's safe area and traits) and drawn into its layers' kept drawings, so that
    // a first switch to it only puts it on screen. A prepared tab stays out of the
    // window and hears no appearance calls until it is selected. Tabs shown meanwhile
    // are skipped.
    void prepareUnshownTabsWhenIdle(double delay);
    // The tab was loaded and laid out ahead of its first appearance.
    bool wasPreparedOffScreen(const ViewController& tab) const;

protected:
    TabBarController() = default;
    std::vector<std::shared_ptr<ViewController>> visibleChildViewControllers() const override;
    void layoutChildViews() override;

private:
    void select(size_t index);
    void userSelected(TabBarItem& item);
    void prepareNextUnshownTab();
    void prepareOffScreen(ViewController& tab);
    // Gives a screen's view the frame and safe area the selected one has.
    void placeScreenView(View& v) const;

    std::vector<std::shared_ptr<ViewController>> m_tabs;
    size_t m_selected { kNoSelection };
    std::shared_ptr<TabBar> m_bar;
    std::weak_ptr<TabBarControllerDelegate> m_delegate;
    // The screen whose view is in the controller's view.
    std::shared_ptr<ViewController> m_shown;
    bool m_barHidden { false };
    // Tabs laid out ahead (compared by address only, never followed; a tab that leaves
    // the controller leaves this list).
    std::vector<const ViewController*> m_prepared;
};

} // namespace tov
