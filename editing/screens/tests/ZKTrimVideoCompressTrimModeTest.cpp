// The trim screen in its trim-range mode, as the compress pages open it: Done closes
// it and tells the delegate, Cancel only closes it.

#include "editing/screens/ZKTrimVideoEserViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace {

// Keeps one start/stop pair per Done call, so a test can check how often it was told as well as
// what it read; an empty list means it was never told.
class Receiver : public ZKTrimVideoEserViewControllerDelegate {
public:
    void trimVideoViewControllerDoneButtonTouched(ZKTrimRangeScreen& screen) override
    {
        ranges.emplace_back(screen.startTime(), screen.stopTime());
    }
    std::vector<std::pair<double, double>> ranges;
};

struct CompressTrimModeTest : ::testing::Test {
    void SetUp() override
    {
        // The shared application outlives a single test, so it is reset before the driver and its
        // window are built.
        tov::Application::shared().reset();
        driver = std::make_unique<tov::UITestDriver>();
        host = tov::ViewController::create();
        driver->window().setRootViewController(host);
        driver->runUntilIdle();
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the driver goes first, then the application state it worked on.
        driver.reset();
        tov::Application::shared().reset();
    }
    // Opens the screen inside a full-screen navigation controller with the mode and delegate
    // already set. No source URL is given, so both tests run without a video.
    std::shared_ptr<ZKTrimVideoEserViewController> present(const std::shared_ptr<Receiver>& receiver)
    {
        auto screen = ZKTrimVideoEserViewController::create();
        screen->setIsCompressTrim(true);
        screen->setDelegate(receiver);
        auto navigation = tov::NavigationController::create(screen);
        navigation->modalPresentationStyle = tov::ModalPresentationStyle::FullScreen;
        // Presented without animation, so running until idle is enough before the tests look at
        // the bar items.
        host->presentViewController(navigation, false);
        driver->runUntilIdle();
        return screen;
    }

    std::unique_ptr<tov::UITestDriver> driver;
    std::shared_ptr<tov::ViewController> host;
};

}

// Comparing the whole list with a single pair also proves that the delegate was told exactly once.
TEST_F(CompressTrimModeTest, DoneClosesTheScreenAndReportsTheUntouchedRange)
{
    auto receiver = std::make_shared<Receiver>();
    auto screen = present(receiver);
    auto done = screen->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->systemItem(), tov::BarButtonSystemItem::Done);
    // The handler is called directly instead of tapping the item; the checks above only cover that
    // the item exists and has the system style.
    screen->onCompressTrimDoneButtonTouched();
    driver->runUntilAnimationsEnd(2);
    EXPECT_FALSE(host->presentedViewController());
    // The range never moved: 0 to 0, which the pages read as "no trim".
    EXPECT_EQ(receiver->ranges, (std::vector<std::pair<double, double>> { { 0, 0 } }));
}

// The receiver is set here too, so the empty list at the end shows that Cancel left a present
// delegate alone.
TEST_F(CompressTrimModeTest, CancelOnlyClosesTheScreen)
{
    auto receiver = std::make_shared<Receiver>();
    auto screen = present(receiver);
    auto cancel = screen->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->systemItem(), tov::BarButtonSystemItem::Cancel);
    screen->onCompressTrimCancelButtonTouched();
    driver->runUntilAnimationsEnd(2);
    EXPECT_FALSE(host->presentedViewController());
    EXPECT_TRUE(receiver->ranges.empty());
}
