/*
 * Checks with GoogleTest how the shared router answers for set, missing and cleared factories,
 * which screen class the app shell's registration yields for a table of routes, and which window
 * supplies the root controller. The router tests share one process-wide router, so their fixture
 * empties it after each test. The window test moves through its states in a fixed order, each step
 * adding what the next check needs.
 */
#include "frame/screen/ZKScreenRouter.h"

#include "compression/screens/ZKBatchCompressImageViewController.h"
#include "compression/screens/ZKCompressVideoEmslViewController.h"
#include "compression/screens/ZKDefaultExportFormatViewController.h"
#include "compression/screens/ZKSingleCompressImageViewController.h"
#include "editing/screens/ZKCropVideoEserViewController.h"
#include "editing/screens/ZKOSSplitVideoViewController.h"
#include "editing/screens/ZKSpeedVideoViewController.h"
#include "editing/screens/ZKTrimVideoEserViewController.h"
#include "frame/shell/AppDelegate.h"
#include "frame/ui/ZKWindowRoot.h"
#include "platform/ui/Application.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "settings/shared/ZKQuestionOneEsmoViewController.h"
#include "settings/shared/ZKQuestionThreeEsmoViewController.h"

#include <gtest/gtest.h>

namespace {

struct ScreenRouterTest : testing::Test {
    // The router outlives a single test, so a factory left behind would make canRoute() true for a
    // later test that expects the route to be empty.
    void TearDown() override { ZKScreenRouter::shared().reset(); }
};

}

TEST_F(ScreenRouterTest, AnswersTheScreenOfTheFactoryForItsRouteAndNullWithoutOne)
{
    auto& router = ZKScreenRouter::shared();
    std::any handedOver;
    // The factory writes to a local variable by reference, so it must not be called after this
    // test returns.
    router.setFactory(ZKScreenRouter::Route::TrimVideo, [&](const ZKScreenRouter::Request& request) {
        handedOver = request.subject;
        return tov::ViewController::create();
    });

    EXPECT_TRUE(router.canRoute(ZKScreenRouter::Route::TrimVideo));
    EXPECT_NE(router.screenForRoute(ZKScreenRouter::Route::TrimVideo, { std::string("clip.mp4") }), nullptr);
    // Stops the test if the subject did not arrive, because the std::any_cast below throws on an
    // empty std::any.
    ASSERT_TRUE(handedOver.has_value());
    EXPECT_EQ(std::any_cast<std::string>(handedOver), "clip.mp4");

    EXPECT_FALSE(router.canRoute(ZKScreenRouter::Route::HelpPage));
    EXPECT_EQ(router.screenForRoute(ZKScreenRouter::Route::HelpPage), nullptr);

    router.setFactory(ZKScreenRouter::Route::TrimVideo, nullptr);
    EXPECT_FALSE(router.canRoute(ZKScreenRouter::Route::TrimVideo));
}

template <typename Screen>
bool isA(const std::shared_ptr<tov::ViewController>& screen)
{
    // A null screen and a screen of another class both give a null cast, so a route that answers
    // nothing fails the check too.
    return std::dynamic_pointer_cast<Screen>(screen) != nullptr;
}

TEST_F(ScreenRouterTest, TheShellRoutesEveryFeatureScreenTheAppHas)
{
    AppDelegate::registerScreenRoutes();
    using Route = ZKScreenRouter::Route;
    const struct {
        Route route;
        const char* name;
        // A plain function pointer takes both the isA instances and the lambdas, as those capture
        // nothing. A row without a request keeps the empty default.
        bool (*expected)(const std::shared_ptr<tov::ViewController>&);
        ZKScreenRouter::Request request {};
    } cases[] = {
        { Route::CompressVideo, "compress video", isA<ZKCompressVideoEmslViewController> },
        { Route::SingleCompressImage, "single image", isA<ZKSingleCompressImageViewController> },
        { Route::BatchCompressImage, "batch images", isA<ZKBatchCompressImageViewController> },
        { Route::TrimVideo, "trim", isA<ZKTrimVideoEserViewController> },
        { Route::CropVideo, "crop", isA<ZKCropVideoEserViewController> },
        { Route::SpeedVideo, "speed", isA<ZKSpeedVideoViewController> },
        { Route::SplitVideo, "split", isA<ZKOSSplitVideoViewController> },
        { Route::DefaultExportFormat, "default export format", isA<ZKDefaultExportFormatViewController> },
        { Route::HelpPage, "help page 1", isA<ZKQuestionOneEsmoViewController>, { int64_t { 1 } } },
        { Route::HelpPage, "help page 3", isA<ZKQuestionThreeEsmoViewController>, { int64_t { 3 } } },
        { Route::HelpPage, "no help page 2", [](const auto& screen) { return screen == nullptr; }, { int64_t { 2 } } },
        { Route::HelpPage, "no page number", [](const auto& screen) { return screen == nullptr; } },
    };
    // The help rows wrap their number in int64_t because the factory's std::any_cast matches the
    // exact type: a plain int 1 would count as no page number at all.
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_TRUE(entry.expected(ZKScreenRouter::shared().screenForRoute(entry.route, entry.request)));
    }
}

TEST(WindowRoot, PrefersTheDelegatesWindowAndFallsBackToTheKeyWindow)
{
    tov::UITestDriver driver;
    auto keyRoot = tov::ViewController::create();
    driver.window().setRootViewController(keyRoot);

    // No application delegate of the app: the key window's root.
    EXPECT_EQ(ZKWindowRoot::rootViewController(), keyRoot);

    auto delegate = AppDelegate::create();
    tov::Application::shared().setDelegate(delegate);
    // The app's delegate without a window yet: still the key window.
    EXPECT_EQ(ZKWindowRoot::rootViewController(), keyRoot);

    // This window is not made key here, so the checks below show that the delegate's window wins
    // over the key window that still holds keyRoot.
    delegate->window = tov::Window::create();
    auto delegateRoot = tov::ViewController::create();
    delegate->window->setRootViewController(delegateRoot);
    EXPECT_EQ(ZKWindowRoot::rootViewController(), delegateRoot);
    EXPECT_EQ(AppDelegate::windowRootViewController(), delegateRoot);
}
