/*
 * Ties a lazily loaded view, a tree of child controllers and a chain of modal presentations
 * together. Appearance changes come in pairs, beginAppearanceTransition then
 * endAppearanceTransition, and reach the visible children after the controller's own hook. Modal
 * links are looked up on the outermost ancestor, so a child presents and dismisses through its
 * root. Hooks may change the tree or drop references, so walks that call them go over copies, and
 * several methods hold a reference to their own controller.
 */
#include "platform/ui/ViewController.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/PresentationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <map>

namespace tov {

std::shared_ptr<ViewController> ViewController::create()
{
    return std::shared_ptr<ViewController>(new ViewController());
}

ViewController::ViewController() = default;

ViewController::~ViewController()
{
    // Others may still hold the view, so its link back is cleared here.
    if (m_view)
        m_view->m_owningController.reset();
}

std::shared_ptr<View> ViewController::view()
{
    TOV_ASSERT_MAIN_THREAD("ViewController::view");
    if (!m_view) {
        // An override of loadView sets the view through setView and must not call view(), which
        // would start loading again while m_view is still null.
        loadView();
        if (!m_view)
            setView(View::create(Screen::main().bounds()));
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(std::shared_ptr<View> view)
{
    if (m_view == view)
        return;
    if (m_view)
        m_view->m_owningController.reset();
    m_view = std::move(view);
    if (m_view)
        m_view->m_owningController = weak_from_this();
}

void ViewController::loadView()
{
    setView(View::create(Screen::main().bounds()));
}

bool ViewController::isViewInWindow() const
{
    return m_view && m_view->window();
}

void ViewController::setTitle(const std::string& title)
{
    // Stored even when no bar item exists yet, since navigationItem() and tabBarItem() start a new
    // item from m_title.
    m_title = title;
    if (m_navigationItem)
        m_navigationItem->setTitle(title);
    if (m_tabBarItem)
        m_tabBarItem->setTitle(title);
}

void ViewController::willLayoutView()
{
    layoutChildViews();
    viewWillLayoutSubviews();
}

void ViewController::didLayoutView()
{
    viewDidLayoutSubviews();
}

void ViewController::viewWillTransitionToSize(Size size, TransitionCoordinator& coordinator)
{
    for (const auto& child : visibleChildViewControllers())
        child->viewWillTransitionToSize(size, coordinator);
    if (m_presented && m_presented->m_presentation) {
        // The presented screen hears the size its presentation gives it within a rectangle of the
        // new size, which can differ from what the children hear.
        const Rect frame = m_presented->m_presentation->frameOfPresentedView(Rect({ 0, 0 }, size));
        m_presented->viewWillTransitionToSize(frame.size, coordinator);
    }
}

void ViewController::didReceiveMemoryWarning()
{
    // A copy, because a handler may add or remove children and so invalidate iterators into
    // m_children.
    for (const auto& child : std::vector(m_children))
        child->didReceiveMemoryWarning();
    if (auto presented = m_presented)
        presented->didReceiveMemoryWarning();
}

std::vector<std::shared_ptr<ViewController>> ViewController::visibleChildViewControllers() const
{
    std::vector<std::shared_ptr<ViewController>> result;
    if (!m_view)
        return result;
    for (const auto& child : m_children) {
        // Reads m_view directly, since view() would load the views of children that were never
        // shown.
        if (child->m_view && child->m_view->isDescendantOf(m_view.get()))
            result.push_back(child);
    }
    return result;
}

// Moves to Appearing or Disappearing and runs the matching "will" hook. Calls that repeat the
// current direction or ask for the settled state return early, but a reversal midway goes through:
// Appearing can turn into Disappearing, and then viewWillDisappear runs with no viewDidAppear
// before it.
void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    const AppearanceState target = appearing ? AppearanceState::Appearing : AppearanceState::Disappearing;
    if (m_appearance == target)
        return;
    if (appearing && m_appearance == AppearanceState::Appeared)
        return;
    if (!appearing && m_appearance == AppearanceState::Disappeared)
        return;
    if (appearing && m_removedForGood)
        logLine("ui: a screen that was removed for good is shown again: " + className());
    std::shared_ptr<ViewController> keep = shared_from_this();
    // Set before the hooks, so that a repeated call from inside one returns at once.
    m_appearance = target;
    m_transitionAnimated = animated;
    if (appearing) {
        view();
        viewWillAppear(animated);
    } else {
        viewWillDisappear(animated);
    }
    for (const auto& child : visibleChildViewControllers())
        child->beginAppearanceTransition(appearing, animated);
}

// Settles what beginAppearanceTransition started and gives the "did" hook the animated flag stored
// there. When nothing is under way it returns without reaching the children.
void ViewController::endAppearanceTransition()
{
    std::shared_ptr<ViewController> keep = shared_from_this();
    if (m_appearance == AppearanceState::Appearing) {
        m_appearance = AppearanceState::Appeared;
        viewDidAppear(m_transitionAnimated);
    } else if (m_appearance == AppearanceState::Disappearing) {
        m_appearance = AppearanceState::Disappeared;
        viewDidDisappear(m_transitionAnimated);
    } else {
        return;
    }
    for (const auto& child : visibleChildViewControllers())
        child->endAppearanceTransition();
}

void ViewController::removeForGood()
{
    if (m_removedForGood)
        return;
    std::shared_ptr<ViewController> keep = shared_from_this();
    // Set before the hook, so a second call made from inside didRemoveForGood does nothing.
    m_removedForGood = true;
    didRemoveForGood();
    for (const auto& child : std::vector(m_children))
        child->removeForGood();
    if (auto presented = m_presented)
        presented->removeForGood();
}

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child)
{
    TOV_ASSERT_MAIN_THREAD("ViewController::addChildViewController");
    if (child->parentViewController().get() == this)
        return;
    if (child->parentViewController())
        child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    m_children.push_back(child);
    child->m_parent = weak_from_this();
}

void ViewController::removeFromParentViewController()
{
    auto parent = m_parent.lock();
    if (!parent)
        return;
    // The parent's list may hold the last reference, and the erase would then destroy this
    // controller before the lines below run.
    std::shared_ptr<ViewController> keep = shared_from_this();
    std::erase(parent->m_children, keep);
    m_parent.reset();
    didMoveToParentViewController(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const
{
    for (auto p = m_parent.lock(); p; p = p->m_parent.lock()) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p))
            return nav;
    }
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const
{
    for (auto p = m_parent.lock(); p; p = p->m_parent.lock()) {
        if (auto tab = std::dynamic_pointer_cast<TabBarController>(p))
            return tab;
    }
    return nullptr;
}

const std::shared_ptr<NavigationItem>& ViewController::navigationItem()
{
    if (!m_navigationItem) {
        m_navigationItem = NavigationItem::create(m_title);
    }
    return m_navigationItem;
}

const std::shared_ptr<TabBarItem>& ViewController::tabBarItem()
{
    if (!m_tabBarItem)
        m_tabBarItem = TabBarItem::create(m_title);
    return m_tabBarItem;
}

void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item)
{
    m_tabBarItem = std::move(item);
    if (auto tab = tabBarController())
        tab->tabBarItemsDidChange();
}

StatusBarStyle ViewController::resolvedStatusBarStyle() const
{
    const ViewController* current = this;
    while (auto child = current->childViewControllerForStatusBarStyle()) {
        // A controller that names itself decides; without this test the loop would not end.
        if (child.get() == current)
            break;
        current = child.get();
    }
    return current->preferredStatusBarStyle();
}

bool ViewController::resolvedStatusBarHidden() const
{
    const ViewController* current = this;
    while (auto child = current->childViewControllerForStatusBarHidden()) {
        if (child.get() == current)
            break;
        current = child.get();
    }
    return current->prefersStatusBarHidden();
}

// The bits add up to 30 on a pad (2 + 4 + 8 + 16) and to 26 elsewhere, where upside-down portrait
// (4) is left out.
uint32_t ViewController::supportedInterfaceOrientations() const
{
    return traitCollection().idiom == UserInterfaceIdiom::Pad ? InterfaceOrientationMaskAll
                                                              : InterfaceOrientationMaskAllButUpsideDown;
}

// Takes base traits from the outermost ancestor's window or, when there is none, from the
// presenter, the key window or the main screen, in that order, then lays the overrides on top. A
// presenter's answer already includes its own overrides, while a controller in a window starts
// from the window's traits.
TraitCollection ViewController::traitCollection() const
{
    TraitCollection traits;
    const ViewController* context = presentationContext();
    Window* window = nullptr;
    if (context->m_view)
        window = context->m_view->window();
    if (!window) {
        // Not on screen: a presented screen takes its presenter's, others the window's
        // they will be shown in, which is the key window.
        if (auto presenter = context->m_presenting.lock())
            traits = presenter->traitCollection();
        else if (auto key = Application::shared().keyWindow())
            traits = key->traitCollection();
        else
            traits = Window::resolvedTraits(Screen::main().traits(), Screen::main().bounds().size);
    } else {
        traits = window->traitCollection();
    }
    // Collected from this controller outwards and applied in reverse, so the nearest override
    // wins: if the root sets one style and this controller another, the root's is written first
    // and then replaced. Fields left empty keep what the ancestors gave.
    std::vector<const ViewController*> chain;
    for (const ViewController* c = this; c; c = c->m_parent.lock().get())
        chain.push_back(c);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const TraitOverrides& o = (*it)->m_traitOverrides;
        if (o.horizontalSizeClass)
            traits.horizontalSizeClass = *o.horizontalSizeClass;
        if (o.verticalSizeClass)
            traits.verticalSizeClass = *o.verticalSizeClass;
        if (o.style)
            traits.style = *o.style;
    }
    return traits;
}

void ViewController::setTraitOverrides(const TraitOverrides& overrides)
{
    // Traits are computed on demand, so the old values must be taken before m_traitOverrides
    // changes. The pointers serve only as keys; a controller with no entry, such as one added by a
    // callback, is skipped.
    std::map<ViewController*, TraitCollection> before;
    forEachInTree([&](ViewController& c) { before[&c] = c.traitCollection(); });
    m_traitOverrides = overrides;
    forEachInTree([&](ViewController& c) {
        auto it = before.find(&c);
        if (it != before.end() && it->second != c.traitCollection())
            c.traitCollectionDidChange(it->second);
    });
}

void ViewController::forEachInTree(const std::function<void(ViewController&)>& visit)
{
    std::shared_ptr<ViewController> keep = shared_from_this();
    visit(*this);
    for (const auto& child : std::vector(m_children))
        child->forEachInTree(visit);
    if (auto presented = m_presented)
        presented->forEachInTree(visit);
}

ViewController* ViewController::presentationContext()
{
    ViewController* c = this;
    while (auto p = c->m_parent.lock())
        c = p.get();
    return c;
}

const ViewController* ViewController::presentationContext() const
{
    const ViewController* c = this;
    while (auto p = c->m_parent.lock())
        c = p.get();
    return c;
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const
{
    return presentationContext()->m_presented;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const
{
    return presentationContext()->m_presenting.lock();
}

std::shared_ptr<PresentationController> ViewController::makePresentationController()
{
    if (modalPresentationStyle == ModalPresentationStyle::Popover)
        return PopoverPresentationController::create(shared_from_this());
    return PresentationController::create(shared_from_this());
}

std::shared_ptr<PresentationController> ViewController::presentationController()
{
    // Only a change between popover and the other styles matters: a popover presentation whose
    // style becomes PageSheet before it is active is remade, while PageSheet to FormSheet keeps
    // the same object. An active presentation is kept whatever the style says.
    const bool wantsPopover = modalPresentationStyle == ModalPresentationStyle::Popover;
    const bool isPopover = std::dynamic_pointer_cast<PopoverPresentationController>(m_presentation) != nullptr;
    // A presentation not yet under way follows the style asked for now.
    if (!m_presentation || (!m_presentation->isActive() && wantsPopover != isPopover))
        m_presentation = makePresentationController();
    return m_presentation;
}

std::shared_ptr<PopoverPresentationController> ViewController::popoverPresentationController()
{
    if (modalPresentationStyle != ModalPresentationStyle::Popover)
        return nullptr;
    // The cast gives null when a presentation of another kind is already active and was kept.
    return std::dynamic_pointer_cast<PopoverPresentationController>(presentationController());
}

bool ViewController::isBeingPresented() const
{
    return m_presentation && m_presentation->isPresenting();
}

bool ViewController::isBeingDismissed() const
{
    return m_presentation && m_presentation->isDismissing();
}

// Checks that the presentation can go ahead, then hands over to the presentation of the new
// controller. On each early return the completion is dropped without being called, so callers
// cannot wait for it to learn of a refusal.
void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
    Completion completion)
{
    TOV_ASSERT_MAIN_THREAD("ViewController::presentViewController");
    std::shared_ptr<ViewController> presenter = presentationContext()->shared_from_this();
    if (!controller || controller.get() == presenter.get())
        return;
    // A dismissal still running would block the new screen, so it is brought to its end first and
    // m_presented is tested again below. isBeingDismissed() is true only when m_presentation is
    // set, so the pointer can be followed here.
    if (presenter->m_presented && presenter->m_presented->isBeingDismissed())
        presenter->m_presented->m_presentation->finishTransitionNow();
    if (presenter->m_presented) {
        logLine(
            "ui: attempt to present " + controller->className() + " on " + presenter->className()
            + ", which is already presenting " + presenter->m_presented->className());
        return;
    }
    if (controller->m_presenting.lock() || controller->parentViewController()) {
        logLine("ui: attempt to present " + controller->className() + ", which is already shown");
        return;
    }
    Window* window = presenter->m_view ? presenter->m_view->window() : nullptr;
    if (!window) {
        logLine(
            "ui: attempt to present " + controller->className() + " on " + presenter->className()
            + ", whose view is not in a window");
        return;
    }
    controller->presentationController()->present(presenter, *window, animated, std::move(completion));
}

// With A presenting B and B presenting C, calls on B and on C both end in B's
// dismissPresentedChain, since C presents nothing and turns to its presenter; a call on A starts
// from A. When the context neither presents nor is presented, nothing happens and the completion
// is not run.
void ViewController::dismissViewController(bool animated, Completion completion)
{
    TOV_ASSERT_MAIN_THREAD("ViewController::dismissViewController");
    ViewController* context = presentationContext();
    if (context->m_presented) {
        context->dismissPresentedChain(animated, std::move(completion));
        return;
    }
    if (auto presenter = context->m_presenting.lock())
        presenter->dismissPresentedChain(animated, std::move(completion));
}

void ViewController::dismissPresentedChain(bool animated, Completion completion)
{
    TOV_ASSERT_MAIN_THREAD("ViewController::dismissPresentedChain");
    PresentationController::dismissChain(*this, animated, std::move(completion));
}

} // namespace tov
