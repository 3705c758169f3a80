/*
 * Holds what a screen shows in the bar and reports stored changes through one handler: the title
 * and back button setters skip equal values, while the list and title view setters report even
 * when nothing differs.
 */
#include "platform/ui/NavigationItem.h"

namespace tov {

std::shared_ptr<NavigationItem> NavigationItem::create(const std::string& title)
{
    std::shared_ptr<NavigationItem> item(new NavigationItem());
    item->m_title = title;
    return item;
}

void NavigationItem::setTitle(const std::string& title)
{
    if (title == m_title)
        return;
    m_title = title;
    changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view)
{
    m_titleView = std::move(view);
    changed();
}

void NavigationItem::setLeftBarButtonItems(Items items, bool)
{
    m_left = std::move(items);
    changed();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated)
{
    // A null item becomes an empty list, so the getter for the first item reads null again and no
    // null entry is stored.
    setLeftBarButtonItems(item ? Items { std::move(item) } : Items {}, animated);
}

void NavigationItem::setRightBarButtonItems(Items items, bool)
{
    m_right = std::move(items);
    changed();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated)
{
    setRightBarButtonItems(item ? Items { std::move(item) } : Items {}, animated);
}

void NavigationItem::setHidesBackButton(bool hides, bool)
{
    if (hides == m_hidesBackButton)
        return;
    m_hidesBackButton = hides;
    changed();
}

void NavigationItem::changed()
{
    if (m_changed) {
        // Calls a copy, so a handler that replaces or clears m_changed does not destroy the
        // function while it runs.
        auto handler = m_changed;
        handler();
    }
}

} // namespace tov
