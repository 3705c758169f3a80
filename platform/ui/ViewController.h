#pragma once

// The controller of one screen: creates its view on first use (loadView, then
// viewDidLoad), hears it appear and disappear in the platform's order, lays it out,
// follows size and trait changes, holds child controllers, bar items and status-bar
// wishes, and presents other controllers modally (full screen, sheets, custom,
// popover). When a screen leaves for good (popped, dismissed with its presented
// chain, or replaced as the window's root) didRemoveForGood runs once; a screen
// that is only covered never hears it, and it never depends on when a destructor runs.
// Main thread only. Parents hold their children and presenters hold what they
// present; the links back are weak. Whoever shows a controller holds it.

#include "platform/ui/TraitCollection.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {

class NavigationController;
class NavigationItem;
class PopoverPresentationController;
class PresentationController;
class TabBarController;
class TabBarItem;
class TransitionCoordinator;

enum class ModalPresentationStyle { Automatic,
    FullScreen,
    PageSheet,
    FormSheet,
    OverFullScreen,
    Custom,
    Popover,
    // Only as an adaptation answer: keep the style asked for.
    None };

enum class ModalTransitionStyle { CoverVertical,
    CrossDissolve };

enum class StatusBarStyle { Default,
    LightContent,
    DarkContent };

// Interface orientations as bits, numbered as the platform numbers them.
enum InterfaceOrientationMask : uint32_t {
    InterfaceOrientationMaskPortrait = 1 << 1,
    InterfaceOrientationMaskPortraitUpsideDown = 1 << 2,
    InterfaceOrientationMaskLandscapeRight = 1 << 3,
    InterfaceOrientationMaskLandscapeLeft = 1 << 4,
    InterfaceOrientationMaskLandscape = (1 << 3) | (1 << 4),
    InterfaceOrientationMaskAllButUpsideDown = (1 << 1) | (1 << 3) | (1 << 4),
    InterfaceOrientationMaskAll = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4),
};

// Traits a controller forces on itself and its descendants.
struct TraitOverrides {
    std::optional<UserInterfaceSizeClass> horizontalSizeClass;
    std::optional<UserInterfaceSizeClass> verticalSizeClass;
    std::optional<UserInterfaceStyle> style;
};

enum class AppearanceState { Disappeared,
    Appearing,
    Appeared,
    Disappearing };

class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    using Completion = std::function<void()>;

    static std::shared_ptr<ViewController> create();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The class name, for dumps and for kind tests by name (ad screens carry theirs).
    virtual std::string className() const { return "ViewController"; }
    virtual bool isAlertController() const { return false; }
    virtual bool isActivityViewController() const { return false; }
    // True for the screens an ad network shows its full-screen ads on, so that code
    // above the networks can tell an ad is on top without knowing the network.
    virtual bool isFullScreenAdController() const { return false; }

    // The view. view() loads it first if needed.
    std::shared_ptr<View> view();
    const std::shared_ptr<View>& viewIfLoaded() const { return m_view; }
    bool isViewLoaded() const { return m_view != nullptr; }
    void setView(std::shared_ptr<View> view);
    void loadViewIfNeeded() { view(); }
    // Loaded and inside a window.
    bool isViewInWindow() const;

    const std::string& title() const { return m_title; }
    // Also the title of the navigation and tab bar items.
    void setTitle(const std::string& title);

    // Life cycle, in the platform's order. Overrides call the base first.
    // The default makes a plain view the size of the main screen.
    virtual void loadView();
    virtual void viewDidLoad() { }
    virtual void viewWillAppear(bool) { }
    virtual void viewDidAppear(bool) { }
    virtual void viewWillDisappear(bool) { }
    virtual void viewDidDisappear(bool) { }
    virtual void viewWillLayoutSubviews() { }
    virtual void viewDidLayoutSubviews() { }
    // The base passes the change on to the visible children and the presented
    // controller; overrides call it, then may add animations to the coordinator.
    virtual void viewWillTransitionToSize(Size size, TransitionCoordinator& coordinator);
    virtual void traitCollectionDidChange(const TraitCollection&) { }
    // The base passes the warning on to every child and the presented controller.
    virtual void didReceiveMemoryWarning();
    // Runs once when the screen leaves for good (see the class comment): the place
    // for what a screen does when it is destroyed (stop observing, cancel work).
    virtual void didRemoveForGood() { }

    AppearanceState appearanceState() const { return m_appearance; }
    // Containers and presentations drive these; a call that changes nothing (appear
    // while appeared) is ignored, so each hook runs once per real change.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

    // Runs didRemoveForGood here, then in the children and the presented chain, each
    // once in its life. Containers and presentations call it.
    void removeForGood();
    bool isRemovedForGood() const { return m_removedForGood; }

    // Children.
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return m_children; }
    std::shared_ptr<ViewController> parentViewController() const { return m_parent.lock(); }
    // Calls willMoveToParentViewController on the child; the caller adds its view
    // and then calls didMoveToParentViewController.
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    // Calls didMoveToParentViewController(null); the caller calls
    // willMoveToParentViewController(null) and removes the view first.
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController*) { }
    virtual void didMoveToParentViewController(ViewController*) { }
    // The nearest ancestor of that kind (this one excluded).
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // Bar items (made on first use; their titles follow setTitle until set).
    const std::shared_ptr<NavigationItem>& navigationItem();
    const std::shared_ptr<TabBarItem>& tabBarItem();
    void setTabBarItem(std::shared_ptr<TabBarItem> item);
    bool hidesBottomBarWhenPushed { false };

    // Status bar and orientation wishes (the hosts draw no status bar; the app and
    // tests read the resolved values).
    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual std::shared_ptr<ViewController> childViewControllerForStatusBarStyle() const { return nullptr; }
    virtual std::shared_ptr<ViewController> childViewControllerForStatusBarHidden() const { return nullptr; }
    // Follows the child forwarding to the controller that decides.
    StatusBarStyle resolvedStatusBarStyle() const;
    bool resolvedStatusBarHidden() const;
    virtual uint32_t supportedInterfaceOrientations() const;
    virtual bool shouldAutorotate() const { return true; }

    // Traits: the window's (size classes resolved) under every ancestor's overrides.
    TraitCollection traitCollection() const;
    const TraitOverrides& traitOverrides() const { return m_traitOverrides; }
    void setTraitOverrides(const TraitOverrides& overrides);

    // Modal presentation.
    ModalPresentationStyle modalPresentationStyle { ModalPresentationStyle::Automatic };
    ModalTransitionStyle modalTransitionStyle { ModalTransitionStyle::CoverVertical };
    // A presented screen that asks for it is not dismissed by a tap outside.
    bool modalInPresentation { false };
    Size preferredContentSize;
    // What this controller (or, for a child, its outermost ancestor) presents.
    std::shared_ptr<ViewController> presentedViewController() const;
    // Who presented this controller (or its outermost ancestor).
    std::shared_ptr<ViewController> presentingViewController() const;
    // The presentation this controller is shown by (made on first use for its style).
    std::shared_ptr<PresentationController> presentationController();
    // Non-null only while the style is popover (set the anchor before presenting).
    std::shared_ptr<PopoverPresentationController> popoverPresentationController();
    bool isBeingPresented() const;
    bool isBeingDismissed() const;
    // A child presents through its outermost ancestor, which must be in a window and
    // present nothing else yet (otherwise a warning is logged and nothing happens).
    // The completion runs when the presented screen has appeared.
    void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
        Completion completion = {});
    // Dismisses what this controller (or its outermost ancestor) presents, with
    // everything above it; when it presents nothing, asks its presenter to dismiss it.
    void dismissViewController(bool animated, Completion completion = {});

    // Every controller reachable from this one: itself, its children (depth first)
    // and presented chains, parents before children.
    void forEachInTree(const std::function<void(ViewController&)>& visit);

protected:
    ViewController();
    // The children that hear this controller's appearance and size changes. The
    // default is every child whose view is inside this view; containers narrow it to
    // the child on screen.
    virtual std::vector<std::shared_ptr<ViewController>> visibleChildViewControllers() const;
    // Containers place their bars and children's views here, before
    // viewWillLayoutSubviews.
    virtual void layoutChildViews() { }
    // Which presentation this controller wants for its style.
    virtual std::shared_ptr<PresentationController> makePresentationController();
    // This presented screen went away because the user tapped outside it (after the
    // dismissal; before the presentation delegate hears of it).
    virtual void didDismissByTapOutside() { }

private:
    friend class View;
    friend class PresentationController;
    void willLayoutView();
    void didLayoutView();
    // The outermost ancestor (the controller that presents for this one).
    ViewController* presentationContext();
    const ViewController* presentationContext() const;
    void dismissPresentedChain(bool animated, Completion completion);

    std::shared_ptr<View> m_view;
    std::string m_title;
    AppearanceState m_appearance { AppearanceState::Disappeared };
    bool m_transitionAnimated { false };
    bool m_removedForGood { false };
    std::weak_ptr<ViewController> m_parent;
    std::vector<std::shared_ptr<ViewController>> m_children;
    std::shared_ptr<NavigationItem> m_navigationItem;
    std::shared_ptr<TabBarItem> m_tabBarItem;
    TraitOverrides m_traitOverrides;
    // Presentation: the presenter holds what it presents and the presented screen
    // holds the presentation that shows it.
    std::shared_ptr<ViewController> m_presented;
    std::weak_ptr<ViewController> m_presenting;
    std::shared_ptr<PresentationController> m_presentation;
};

} // namespace tov
