#pragma once

// What a screen shows in the navigation bar while it is on top: a title (or a title
// view), left and right bar button items, and the back button (hidden, or titled
// for the screens pushed above it). The bar that shows the item hears its changes
// through one change handler, called after each change (the handler may change the
// item again). Main thread only; each view controller holds its item.

#include "platform/ui/BarButtonItem.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {

class NavigationItem : public std::enable_shared_from_this<NavigationItem> {
public:
    using Items = std::vector<std::shared_ptr<BarButtonItem>>;

    static std::shared_ptr<NavigationItem> create(const std::string& title = {});

    const std::string& title() const { return m_title; }
    void setTitle(const std::string& title);
    const std::shared_ptr<View>& titleView() const { return m_titleView; }
    void setTitleView(std::shared_ptr<View> view);

    // The first item is the outermost (left: at the left edge; right: at the right).
    const Items& leftBarButtonItems() const { return m_left; }
    void setLeftBarButtonItems(Items items, bool animated = false);
    std::shared_ptr<BarButtonItem> leftBarButtonItem() const { return m_left.empty() ? nullptr : m_left.front(); }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    const Items& rightBarButtonItems() const { return m_right; }
    void setRightBarButtonItems(Items items, bool animated = false);
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const { return m_right.empty() ? nullptr : m_right.front(); }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);

    bool hidesBackButton() const { return m_hidesBackButton; }
    void setHidesBackButton(bool hides, bool animated = false);
    // Whether the back button shows even when there are left items (off by default).
    bool leftItemsSupplementBackButton { false };
    // The text of the back button that leads back to this screen (else its title,
    // else "Back").
    std::optional<std::string> backButtonTitle;

    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

private:
    NavigationItem() = default;
    void changed();

    std::string m_title;
    std::shared_ptr<View> m_titleView;
    Items m_left;
    Items m_right;
    bool m_hidesBackButton { false };
    std::function<void()> m_changed;
};

} // namespace tov
