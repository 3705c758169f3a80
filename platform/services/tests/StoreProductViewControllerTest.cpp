/*
 * Puts the store product page on a simulated phone screen and checks loading, failure and closing.
 * Each test presents the page from a host controller, then moves the driver's clock, because
 * results arrive later and not inside the load call.
 */
#include "platform/services/StoreProductViewController.h"
#include "platform/services/StoreProductPage.h"
#include "platform/services/tests/ServicesTestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace {

using namespace tov;

// Dismisses the page as the picker's album list does, and may drop it in the call.
class ClosingDelegate : public StoreProductViewControllerDelegate {
public:
    void productViewControllerDidFinish(StoreProductViewController& controller) override
    {
        // The order matters: dropping held may destroy the controller, so the reference is not
        // used after that.
        ++finished;
        controller.dismissViewController(false);
        held.reset();
    }
    int finished { 0 };
    std::shared_ptr<StoreProductViewController> held;
};

class StoreProductScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application is reset and the screen configured before the driver, whose window the
        // host goes into, is made.
        Application::shared().reset();
        Screen::main().configure(Screen::phone());
        driver = std::make_unique<UITestDriver>();
        host = ViewController::create();
        driver->window().setRootViewController(host);
    }
    void TearDown() override
    {
        // The driver goes first, so that it is not left holding a window when the application is
        // reset.
        driver.reset();
        Application::shared().reset();
    }
    std::unique_ptr<UITestDriver> driver;
    std::shared_ptr<ViewController> host;
};

TEST_F(StoreProductScreen, ItLoadsANumericIdentifierAfterTheStoreLatencyAndShowsIt)
{
    test::setDeviceSettings({ { "store_latency", "0.5" } });
    auto page = StoreProductViewController::create();
    host->presentViewController(page, false);
    // Stays empty until the completion runs, which keeps "not called yet" apart from a result of
    // false.
    std::optional<bool> loaded;
    page->loadProductWithParameters("1234567", [&](bool result, std::optional<Error> error) {
        loaded = result;
        EXPECT_FALSE(error);
    });
    EXPECT_FALSE(loaded) << "never inside the call";
    EXPECT_EQ(driver->findByIdentifier("store.identifier")->visibleText(), "Loading...");
    // Short of the 0.5 second latency; the next step brings the total to 0.6.
    driver->advance(0.4);
    EXPECT_FALSE(loaded);
    driver->advance(0.2);
    EXPECT_EQ(loaded, true);
    EXPECT_EQ(driver->findByIdentifier("store.identifier")->visibleText(), "App 1234567");
}

TEST_F(StoreProductScreen, AnIdentifierThatIsNotANumberFailsToLoad)
{
    auto page = StoreProductViewController::create();
    host->presentViewController(page, false);
    std::optional<Error> failure;
    page->loadProductWithParameters("../evil", [&](bool result, std::optional<Error> error) {
        EXPECT_FALSE(result);
        failure = error;
    });
    driver->advance(1);
    // Also proves that the completion ran, since the variable is filled nowhere else.
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->domain, kStoreErrorDomain);
    EXPECT_FALSE(page->isLoaded());
}

TEST_F(StoreProductScreen, CloseTellsTheDelegateWhichMayDismissAndReleaseTheScreenInTheCall)
{
    auto delegate = std::make_shared<ClosingDelegate>();
    auto page = StoreProductViewController::create();
    page->setDelegate(delegate);
    host->presentViewController(page, false);
    // The delegate takes over the test's reference, so that its reset() inside the callback gives
    // up the last one held on this side.
    delegate->held = page;
    std::weak_ptr<StoreProductViewController> weak = page;
    page.reset();
    driver->tap(*driver->findByIdentifier("store.close"));
    driver->advance(1);
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_EQ(host->presentedViewController(), nullptr);
    EXPECT_TRUE(weak.expired()) << "nothing keeps the closed page";
}

}
