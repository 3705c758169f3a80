#pragma once

// Walks of a controller tree to the screen on top, in the two orders callers use:
// following presented controllers first, or navigation and tab containers first with
// presented controllers only when the caller accepts them. Main thread only.

#include <functional>
#include <memory>

namespace tov {

class ViewController;

class ViewControllerHierarchy {
public:
    using Accepts = std::function<bool(const std::shared_ptr<ViewController>&)>;

    // From root: a presented controller (whatever it is) first, then a navigation
    // controller's top controller, then a tab bar controller's selected one.
    static std::shared_ptr<ViewController> topMostPresentedFirst(std::shared_ptr<ViewController> root);
    // From root: a navigation controller's top controller, then a tab bar controller's
    // selected one, then a presented controller that acceptsPresented takes.
    static std::shared_ptr<ViewController> topMostContainersFirst(std::shared_ptr<ViewController> root, const Accepts& acceptsPresented);
};

} // namespace tov
