#pragma once

// A stack of screens under a navigation bar: push and pop (animated or not, the new
// screen sliding in from the right), pop to a screen or to the root, replace the
// stack, an interactive pop gesture from the left edge, and the bar (hidden with or
// without animation, translucent or not). Only the top screen's view is in the
// controller's view; under a translucent bar it reaches under the bar, and its safe
// area starts below it. Screens popped or dropped from the stack are removed for good
// once their transition has ended. A transition still running when another starts is
// finished at once first. Main thread only; the controller holds its screens.

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <vector>

namespace tov {

class NavigationController;
class PanGestureRecognizer;

// Every method is optional. The delegate is told around each change of the top
// screen; it may push or pop from didShow (not from willShow).
class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void navigationControllerWillShowViewController(NavigationController&, ViewController&, bool) { }
    virtual void navigationControllerDidShowViewController(NavigationController&, ViewController&, bool) { }
};

class NavigationController : public ViewController, public GestureRecognizerDelegate {
public:
    static std::shared_ptr<NavigationController> create(std::shared_ptr<ViewController> root = nullptr);
    std::string className() const override { return "NavigationController"; }

    // How long a push or pop slides.
    static constexpr double kTransitionDuration = 0.35;
    // The interactive pop starts within this many points of the left edge.
    static constexpr double kEdgeWidth = 20;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_stack; }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    std::shared_ptr<ViewController> topViewController() const { return m_stack.empty() ? nullptr : m_stack.back(); }
    // The top screen, or what it presents.
    std::shared_ptr<ViewController> visibleViewController() const;

    void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    // The popped screen, or null at the root.
    std::shared_ptr<ViewController> popViewController(bool animated);
    // The popped screens, lowest first (none when the screen is not in the stack).
    std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* controller, bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
    bool isTransitioning() const { return m_transition.has_value(); }

    const std::shared_ptr<NavigationBar>& navigationBar();
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    // Enabled by default; it never starts at the root.
    const std::shared_ptr<PanGestureRecognizer>& interactivePopGestureRecognizer();

    void setDelegate(std::weak_ptr<NavigationControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<NavigationControllerDelegate> delegate() const { return m_delegate.lock(); }

    void loadView() override;
    std::shared_ptr<ViewController> childViewControllerForStatusBarStyle() const override { return topViewController(); }
    std::shared_ptr<ViewController> childViewControllerForStatusBarHidden() const override
    {
        return topViewController();
    }
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;

protected:
    NavigationController() = default;
    std::vector<std::shared_ptr<ViewController>> visibleChildViewControllers() const override;
    void layoutChildViews() override;

private:
    struct Transition {
        std::shared_ptr<ViewController> from;
        std::shared_ptr<ViewController> to;
        std::vector<std::shared_ptr<ViewController>> removed;
        std::vector<std::shared_ptr<ViewController>> added;
        bool push;
        bool animated;
        bool interactive;
    };
    // Moves from the shown screen to the new top, removing the given screens.
    void transition(std::vector<std::shared_ptr<ViewController>> newStack, bool push, bool animated,
        bool interactive = false);
    void finishTransition(bool completed);
    void finishTransitionNow();
    void handlePopGesture(GestureRecognizer& recognizer);
    bool isOnScreen() const;
    void installView(ViewController& controller, bool below);
    void updateBar();
    void updateTabBar();
    double barBottom() const;

    std::vector<std::shared_ptr<ViewController>> m_stack;
    std::shared_ptr<NavigationBar> m_bar;
    std::shared_ptr<PanGestureRecognizer> m_popGesture;
    std::weak_ptr<NavigationControllerDelegate> m_delegate;
    std::optional<Transition> m_transition;
    // The screen whose view is in the controller's view (the top once transitions end).
    std::shared_ptr<ViewController> m_shown;
    bool m_barHidden { false };
    uint64_t m_transitionSerial { 0 };
};

} // namespace tov
