/*
 * Checks how the shared application object moves through its states and whom it tells. A recording
 * delegate writes down each call as a word, so a test compares one list of words with the expected
 * sequence. Notification observers read the last word of that list, which shows whether the
 * delegate was told before them. The application is one shared object, so the tests reset it
 * before they start and again when they end; otherwise state and delegate would leak into the next
 * test.
 */
#include "platform/ui/Application.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/BackingStoreCache.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace tov;

namespace {

// Keeps the calls in the order they came, one word for each, so a missing, doubled or misplaced
// call shows up as a different list.
class RecordingDelegate : public ApplicationDelegate {
public:
    std::vector<std::string> calls;
    void applicationDidFinishLaunching() override { calls.push_back("launch"); }
    void applicationDidBecomeActive() override { calls.push_back("active"); }
    void applicationWillResignActive() override { calls.push_back("resign"); }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    void applicationWillTerminate() override { calls.push_back("terminate"); }
    void applicationDidReceiveMemoryWarning() override { calls.push_back("memory warning"); }
};

}

TEST(Application, TellsTheDelegateOnceForEachRealChange)
{
    Application& app = Application::shared();
    app.reset();
    auto delegate = std::make_shared<RecordingDelegate>();
    app.setDelegate(delegate);
    app.launch();
    app.becomeActive();
    // The second call finds the application already active and must add no word: the list below
    // has a single "active" before "resign".
    app.becomeActive();
    // One call makes two steps from the active state, "resign" and then "background". The way back
    // is likewise two, "foreground" and then "active".
    app.enterBackground();
    app.becomeActive();
    // Ending from the active state gives "terminate" alone, with no "resign" before it.
    app.terminate();
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "launch", "active", "resign", "background", "foreground", "active", "terminate" }));
    EXPECT_EQ(app.state(), ApplicationState::NotRunning);
    app.reset();
}

TEST(Application, PostsEachLifeCycleChangeAfterTheDelegateHeardIt)
{
    Application& app = Application::shared();
    app.reset();
    auto delegate = std::make_shared<RecordingDelegate>();
    app.setDelegate(delegate);
    std::vector<std::string> posted;
    std::vector<ObserverToken> tokens;
    for (const char* name : { kApplicationDidFinishLaunchingNotification, kApplicationDidBecomeActiveNotification,
             kApplicationWillResignActiveNotification, kApplicationDidEnterBackgroundNotification,
             kApplicationWillEnterForegroundNotification, kApplicationWillTerminateNotification }) {
        // The name is captured by value because the loop variable is gone after each pass, while
        // the lists captured by reference live as long as the test. Reading back() needs at least
        // one recorded call, so it relies on the delegate being told first.
        tokens.push_back(NotificationCenter::defaultCenter()->addObserverForName(name, nullptr, [&, name](const Notification&) {
            posted.push_back(std::string(name) + " after " + delegate->calls.back());
        }));
    }
    app.launch();
    app.becomeActive();
    app.enterBackground();
    app.becomeActive();
    app.terminate();
    // Were a notification posted before its delegate call, its entry would carry the word of the
    // step before, such as "DidEnterBackground after resign".
    EXPECT_EQ(posted, (std::vector<std::string> {
                          "UIApplicationDidFinishLaunchingNotification after launch",
                          "UIApplicationDidBecomeActiveNotification after active",
                          "UIApplicationWillResignActiveNotification after resign",
                          "UIApplicationDidEnterBackgroundNotification after background",
                          "UIApplicationWillEnterForegroundNotification after foreground",
                          "UIApplicationDidBecomeActiveNotification after active",
                          "UIApplicationWillTerminateNotification after terminate",
                      }));
    app.reset();
}

TEST(Application, KeyWindowIsTheOneMadeKeyLast)
{
    Application::shared().reset();
    auto first = Window::create();
    auto second = Window::create();
    first->makeKeyAndVisible();
    second->makeKeyAndVisible();
    EXPECT_TRUE(second->isKeyWindow());
    EXPECT_FALSE(first->isKeyWindow());
    // A window made without a frame gets this size and these insets, 47 at the top and 34 at the
    // bottom.
    EXPECT_EQ(first->bounds(), Rect(0, 0, 390, 844));
    EXPECT_EQ(first->safeAreaInsets(), (EdgeInsets { 47, 0, 34, 0 }));
    Application::shared().reset();
}

namespace {

class CountingScreen : public ViewController {
public:
    static std::shared_ptr<CountingScreen> create() { return std::shared_ptr<CountingScreen>(new CountingScreen()); }
    void didReceiveMemoryWarning() override
    {
        // The base class handles the warning first, so counting does not replace its work.
        ViewController::didReceiveMemoryWarning();
        ++warnings;
    }
    int warnings { 0 };
};

}

TEST(Application, AMemoryWarningDropsTheKeptDrawingsThenTellsTheDelegateObserversAndScreens)
{
    Application& app = Application::shared();
    app.reset();
    auto delegate = std::make_shared<RecordingDelegate>();
    app.setDelegate(delegate);
    auto window = Window::create(Rect(0, 0, 100, 100));
    auto screen = CountingScreen::create();
    // The application is never handed the screen itself; the screen is known to it only as the
    // root of this window.
    window->setRootViewController(screen);
    auto label = Label::create(Rect(10, 10, 80, 30));
    label->setText("Kept");
    screen->view()->addSubview(label);
    window->makeKeyAndVisible();
    ASSERT_FALSE(HeadlessHost::render(*window, 2).isError());
    // Something must be kept before the warning, or the check for zero bytes afterwards would
    // prove nothing.
    ASSERT_GT(BackingStoreCache::shared().bytesInUse(), 0u);
    std::vector<std::string> heard;
    auto token = NotificationCenter::defaultCenter()->addObserverForName(kApplicationDidReceiveMemoryWarningNotification, nullptr,
        [&](const Notification&) { heard.push_back("posted after " + delegate->calls.back()); });
    app.didReceiveMemoryWarning();
    EXPECT_EQ(BackingStoreCache::shared().bytesInUse(), 0u);
    EXPECT_EQ(heard, std::vector<std::string> { "posted after memory warning" });
    EXPECT_EQ(screen->warnings, 1);
    // What was dropped is drawn again when next shown.
    const uint64_t before = label->layer()->displayCount();
    ASSERT_FALSE(HeadlessHost::render(*window, 2).isError());
    // Exactly one more drawing: the label had to be drawn anew, and one render does it once.
    EXPECT_EQ(label->layer()->displayCount(), before + 1);
    app.reset();
}
