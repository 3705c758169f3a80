#pragma once

// Stand-in for the store's in-app product screen: a toolkit screen presented like
// any other, which loads a product by its numeric store identifier and shows that
// identifier with a Close button. There is no store here: the load takes the device
// settings' store_latency (as StoreProductPage does) and fails offline or for an
// identifier that is not a number. Close tells the delegate, which dismisses it.
// Main thread only; the presenter holds the screen; the delegate is held weakly.

#include "platform/foundation/Error.h"
#include "platform/services/StoreProductViewControllerDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tov {

class StoreProductViewController : public ViewController {
public:
    // result: whether the product loaded; error: why not.
    using LoadCompletion = std::function<void(bool result, std::optional<Error> error)>;

    static std::shared_ptr<StoreProductViewController> create();
    std::string className() const override { return "StoreProductViewController"; }

    void setDelegate(std::weak_ptr<StoreProductViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<StoreProductViewControllerDelegate> delegate() const { return m_delegate.lock(); }

    // Starts loading; the completion (may be empty) runs on the main loop, never
    // inside this call. The screen shows the identifier once it has loaded.
    void loadProductWithParameters(const std::string& identifier, LoadCompletion completion = {});
    const std::string& productIdentifier() const { return m_identifier; }
    bool isLoaded() const { return m_loaded; }

    // What a tap on Close does.
    void closeButtonClick();

    void loadView() override;
    void viewDidLayoutSubviews() override;

protected:
    StoreProductViewController() = default;

private:
    void showState();

    // Main thread only.
    std::weak_ptr<StoreProductViewControllerDelegate> m_delegate;
    std::string m_identifier;
    bool m_loaded { false };
    std::optional<Error> m_loadError;
    uint64_t m_loadSerial { 0 };
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<Label> m_identifierLabel;
    std::shared_ptr<Button> m_closeButton;
};

} // namespace tov
