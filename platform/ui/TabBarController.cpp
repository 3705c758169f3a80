/*
 * Shows one of several child controllers above a tab bar and switches between them. m_selected is
 * the chosen index, while m_shown is the child whose view is really in place; select brings the
 * second in line with the first once the view is loaded. Taps, code and a new list of tabs all end
 * in select, which also swaps the views and pairs the appearance calls. The bar's visibility
 * follows the selected navigation stack, and layoutChildViews places the bar and the shown screen.
 * Tabs not yet shown can be loaded, laid out and drawn ahead of time, one per main-queue turn.
 */
#include "platform/ui/TabBarController.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerCompositor.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace tov {

std::shared_ptr<TabBarController> TabBarController::create()
{
    return std::shared_ptr<TabBarController>(new TabBarController());
}

void TabBarController::loadView()
{
    setView(View::create(Screen::main().bounds()));
    m_bar = TabBar::create();
    // Weak, because the controller owns the bar and the bar owns this function.
    std::weak_ptr<ViewController> weak = weak_from_this();
    m_bar->onSelect = [weak](TabBarItem& item) {
        if (auto self = std::static_pointer_cast<TabBarController>(weak.lock()))
            self->userSelected(item);
    };
    view()->addSubview(m_bar);
    // The bar must exist by now, since this returns early without it. A selection made before
    // loading was only recorded; the select that follows puts its view in place.
    tabBarItemsDidChange();
    select(m_selected);
}

const std::shared_ptr<TabBar>& TabBarController::tabBar()
{
    // Asking for the view loads it if needed, and loading creates the bar.
    view();
    return m_bar;
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const
{
    return m_selected < m_tabs.size() ? m_tabs[m_selected] : nullptr;
}

std::vector<std::shared_ptr<ViewController>> TabBarController::visibleChildViewControllers() const
{
    if (m_shown)
        return { m_shown };
    return {};
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool)
{
    // The calls below run code of the children, which may let go of the last other reference to
    // this controller.
    std::shared_ptr<ViewController> keep = shared_from_this();
    // Read before m_tabs is replaced, because m_selected is an index into the old list.
    auto previous = selectedViewController();
    std::vector<std::shared_ptr<ViewController>> removed;
    for (const auto& c : m_tabs) {
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end())
            removed.push_back(c);
    }
    for (const auto& c : controllers) {
        if (c->parentViewController().get() != this) {
            addChildViewController(c);
            c->didMoveToParentViewController(this);
        }
    }
    m_tabs = std::move(controllers);
    // A tab that left may be freed, and a new one made at its address.
    std::erase_if(m_prepared, [this](const ViewController* tab) {
        return std::none_of(m_tabs.begin(), m_tabs.end(), [tab](const auto& c) { return c.get() == tab; });
    });
    // The selected tab stays selected if it is still present, even at another index. Otherwise the
    // old index is kept within the new list: with tab 3 of four selected and two new tabs, min(3,
    // 1) gives 1. Without an earlier selection it is 0, and an empty list selects nothing.
    size_t index = kNoSelection;
    if (!m_tabs.empty()) {
        auto it = std::find(m_tabs.begin(), m_tabs.end(), previous);
        if (it != m_tabs.end())
            index = size_t(it - m_tabs.begin());
        else
            index = m_selected == kNoSelection ? 0 : std::min(m_selected, m_tabs.size() - 1);
    }
    // The old index may point at a different tab in the new list, so it is cleared before the
    // bar's items are refreshed; select then sets the right one.
    m_selected = kNoSelection;
    tabBarItemsDidChange();
    select(index);
    // Removed tabs leave only after select has switched away, so one that was on screen gets its
    // disappearance calls while it is still a child.
    for (const auto& c : removed) {
        c->willMoveToParentViewController(nullptr);
        if (c->isViewLoaded() && c->view()->superview() == viewIfLoaded())
            c->view()->removeFromSuperview();
        c->removeFromParentViewController();
    }
    for (const auto& c : removed)
        c->removeForGood();
}

void TabBarController::setSelectedIndex(size_t index)
{
    // An index out of range is ignored here, whereas select would take it as no selection.
    if (index >= m_tabs.size())
        return;
    select(index);
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller)
{
    auto it = std::find(m_tabs.begin(), m_tabs.end(), controller);
    if (it != m_tabs.end())
        select(size_t(it - m_tabs.begin()));
}

void TabBarController::select(size_t index)
{
    std::shared_ptr<ViewController> keep = shared_from_this();
    m_selected = index < m_tabs.size() ? index : kNoSelection;
    auto to = selectedViewController();
    if (m_bar)
        m_bar->setSelectedItem(to ? to->tabBarItem() : nullptr);
    // Without a loaded view only the index and the bar's item change. Choosing the tab already
    // shown swaps nothing, but its navigation stack may still call for the bar to hide or return.
    if (!isViewLoaded() || to == m_shown) {
        updateTabBarVisibility();
        return;
    }
    auto from = m_shown;
    // The new screen's view loads before anyone hears of the switch.
    if (to)
        to->view();
    // Settled once, before the children's code runs, so that each begin call below has its
    // matching end call.
    const bool onScreen
        = appearanceState() == AppearanceState::Appeared || appearanceState() == AppearanceState::Appearing;
    if (onScreen) {
        if (from)
            from->beginAppearanceTransition(false, false);
        if (to)
            to->beginAppearanceTransition(true, false);
    }
    if (to) {
        auto v = to->view();
        v->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
        // Below the bar, so that the bar stays on top of a screen reaching under it. The old view
        // is removed only after the new one is in.
        view()->insertSubviewBelow(v, m_bar.get());
    }
    if (from && from->isViewLoaded())
        from->view()->removeFromSuperview();
    // Must precede layoutChildViews, which sizes the view of m_shown.
    m_shown = to;
    updateTabBarVisibility();
    layoutChildViews();
    if (onScreen) {
        if (from)
            from->endAppearanceTransition();
        if (to)
            to->endAppearanceTransition();
    }
}

// A tap asks the delegate first, and a refusal leaves everything unchanged. Otherwise
// tabBarDidSelectItem runs, then the switch, and the delegate hears last. Tapping the selected tab
// again goes through the same calls.
void TabBarController::userSelected(TabBarItem& item)
{
    auto it = std::find_if(m_tabs.begin(), m_tabs.end(), [&](const auto& c) { return c->tabBarItem().get() == &item; });
    if (it == m_tabs.end())
        return;
    std::shared_ptr<ViewController> keep = shared_from_this();
    std::shared_ptr<ViewController> target = *it;
    if (auto d = delegate()) {
        if (!d->tabBarControllerShouldSelectViewController(*this, *target))
            return;
    }
    // The item came in as a plain reference, and the calls below may replace the bar's items.
    std::shared_ptr<TabBarItem> keepItem = item.shared_from_this();
    tabBarDidSelectItem(*m_bar, item);
    // The target is looked up again and not selected by its earlier index, as the calls before may
    // have changed the tabs.
    setSelectedViewController(target);
    if (auto d = delegate())
        d->tabBarControllerDidSelectViewController(*this, *target);
}

void TabBarController::tabBarItemsDidChange()
{
    if (!m_bar)
        return;
    std::vector<std::shared_ptr<TabBarItem>> items;
    for (const auto& c : m_tabs)
        items.push_back(c->tabBarItem());
    m_bar->setItems(std::move(items));
    auto selected = selectedViewController();
    // The bar drops its selection when the selected item is not in the new list, for instance
    // after a controller got a new item, so it is set again.
    m_bar->setSelectedItem(selected ? selected->tabBarItem() : nullptr);
}

void TabBarController::updateTabBarVisibility()
{
    bool hidden = false;
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(selectedViewController())) {
        const auto& stack = nav->viewControllers();
        // The first controller was not pushed, so its flag is skipped. Any later one hides the
        // bar, not just the top: with root, a hiding detail and a plain page above it, the bar
        // stays hidden until the detail is popped. The check for an empty stack keeps the start
        // from passing the end.
        hidden = std::any_of(stack.begin() + (stack.empty() ? 0 : 1), stack.end(),
            [](const auto& c) { return c->hidesBottomBarWhenPushed; });
    }
    if (hidden == m_barHidden)
        return;
    m_barHidden = hidden;
    if (m_bar) {
        m_bar->setHidden(hidden);
        layoutChildViews();
    }
}

void TabBarController::layoutChildViews()
{
    const auto& container = viewIfLoaded();
    if (!container || !m_bar)
        return;
    const Rect b = container->bounds();
    // The container's own additional insets are taken off, leaving the inset that comes from
    // outside. With 34 left, the bar is 49 + 34 = 83 high, and in a container of 844 it starts at
    // 761. A hidden bar is parked at 844, just below the edge.
    const double bottom = container->safeAreaInsets().bottom - container->additionalSafeAreaInsets().bottom;
    const double barHeight = TabBar::kHeight + std::max(0.0, bottom);
    m_bar->setContentBottomInset(std::max(0.0, bottom));
    m_bar->setFrame(Rect(0, b.height() - (m_barHidden ? 0 : barHeight), b.width(), barHeight));
    if (!m_shown || !m_shown->isViewLoaded())
        return;
    placeScreenView(*m_shown->view());
}

// Under a translucent or hidden bar the screen fills the container; above an opaque one it ends at
// the bar's top. When it lies under a visible bar, its safe area grows by 49 and not by the bar's
// full height, because the remainder is the container's own bottom inset.
void TabBarController::placeScreenView(View& v) const
{
    const auto& container = viewIfLoaded();
    if (!container || !m_bar)
        return;
    const Rect b = container->bounds();
    const double bottom = container->safeAreaInsets().bottom - container->additionalSafeAreaInsets().bottom;
    const double barHeight = TabBar::kHeight + std::max(0.0, bottom);
    const bool under = m_barHidden || m_bar->isTranslucent();
    v.setFrame(under ? b : Rect(0, 0, b.width(), std::max(0.0, b.height() - barHeight)));
    v.setAdditionalSafeAreaInsets({ 0, 0, (!m_barHidden && under) ? TabBar::kHeight : 0, 0 });
}

void TabBarController::prepareUnshownTabsWhenIdle(double delay)
{
    // A waiting turn does not keep the controller alive; if it is gone by then, nothing happens.
    std::weak_ptr<ViewController> weak = weak_from_this();
    DispatchQueue::main()->after(delay, [weak] {
        if (auto self = std::static_pointer_cast<TabBarController>(weak.lock()))
            self->prepareNextUnshownTab();
    });
}

// Compares addresses only, which is why setViewControllers must drop the entries of tabs that
// left.
bool TabBarController::wasPreparedOffScreen(const ViewController& tab) const
{
    return std::find(m_prepared.begin(), m_prepared.end(), &tab) != m_prepared.end();
}

// One tab per turn, so that touches and frames get the main thread in between.
void TabBarController::prepareNextUnshownTab()
{
    if (!isViewLoaded())
        return;
    for (const auto& tab : m_tabs) {
        // A tab whose view is loaded was shown, or is shown now: it has been laid out.
        if (tab == m_shown || wasPreparedOffScreen(*tab) || tab->isViewLoaded())
            continue;
        // Recorded before the work starts, so the tab is not picked a second time if its loading
        // leads back here.
        m_prepared.push_back(tab.get());
        prepareOffScreen(*tab);
        // The next tab gets a turn of its own. The return also ends the loop at once, since the
        // tab's code may have changed m_tabs; the chain stops when no tab is left to prepare.
        prepareUnshownTabsWhenIdle(0);
        return;
    }
}

void TabBarController::prepareOffScreen(ViewController& tab)
{
    std::shared_ptr<ViewController> keep = tab.shared_from_this();
    auto v = tab.view();
    v->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
    // In the window, hidden, for as long as the layout takes: the screen is measured
    // with the safe area and the traits it will be shown with.
    v->setHidden(true);
    view()->insertSubviewBelow(v, m_bar.get());
    placeScreenView(*v);
    v->layoutIfNeeded();
    v->removeFromSuperview();
    // Shown again only after leaving the window, so it never appears there, and select can later
    // insert it as it is.
    v->setHidden(false);
    // Its text and pictures drawn now, into the drawings its layers keep, at the
    // screen's scale.
    const double scale = Screen::main().scale();
    const Rect frame = v->frame();
    // Rounded up so that a partial pixel at the edge is still covered; an empty frame leaves
    // nothing to draw.
    const int width = static_cast<int>(std::ceil(frame.width() * scale));
    const int height = static_cast<int>(std::ceil(frame.height() * scale));
    if (width <= 0 || height <= 0)
        return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    // Moves the frame's corner to the surface's origin, since the view may not sit at 0, 0.
    cairo_translate(cr, -frame.minX(), -frame.minY());
    LayerCompositor::render(cr, *v->layer());
    cairo_destroy(cr);
    // The pixels are thrown away; what lasts are the drawings the layers kept while rendering.
    cairo_surface_destroy(surface);
}

} // namespace tov
