#pragma once

// What the store product screen tells the screen that presented it: that the user
// closed it. Called on the main thread, after the Close tap; the delegate usually
// dismisses the screen from the call (it may also release it: the screen keeps
// itself alive for the call). Held weakly by the screen.

namespace tov {

class StoreProductViewController;

class StoreProductViewControllerDelegate {
public:
    virtual ~StoreProductViewControllerDelegate() = default;
    virtual void productViewControllerDidFinish(StoreProductViewController& controller) = 0;
};

} // namespace tov
