/*
 * Walks from a root controller down to the one on top, in one of two orders. topMostPresentedFirst
 * follows a presented controller before a container's visible child; topMostContainersFirst goes
 * down through the containers and follows a presented controller only where no visible child is
 * left and the caller accepts it.
 */
#include "platform/ui/ViewControllerHierarchy.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"

namespace tov {

namespace {

// The container's visible child: a navigation controller's top, a tab bar
// controller's selected controller; null for anything else.
std::shared_ptr<ViewController> visibleChild(const std::shared_ptr<ViewController>& current)
{
    // An empty container falls through to null, so that step of the walk finds no child in it.
    if (auto navigation = std::dynamic_pointer_cast<NavigationController>(current); navigation && navigation->topViewController())
        return navigation->topViewController();
    if (auto tabs = std::dynamic_pointer_cast<TabBarController>(current); tabs && tabs->selectedViewController())
        return tabs->selectedViewController();
    return nullptr;
}

} // namespace

std::shared_ptr<ViewController> ViewControllerHierarchy::topMostPresentedFirst(std::shared_ptr<ViewController> root)
{
    auto current = std::move(root);
    while (current) {
        auto next = current->presentedViewController();
        if (!next)
            next = visibleChild(current);
        if (!next)
            break;
        current = std::move(next);
    }
    return current;
}

std::shared_ptr<ViewController> ViewControllerHierarchy::topMostContainersFirst(std::shared_ptr<ViewController> root, const Accepts& acceptsPresented)
{
    auto current = std::move(root);
    while (current) {
        auto next = visibleChild(current);
        if (!next) {
            // The test also runs when nothing is presented, so acceptsPresented must cope with
            // null; accepting null just ends the walk.
            if (auto presented = current->presentedViewController(); acceptsPresented(presented))
                next = std::move(presented);
        }
        if (!next)
            break;
        current = std::move(next);
    }
    return current;
}

} // namespace tov
