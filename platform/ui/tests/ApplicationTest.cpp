#include "platform/ui/Application.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace tov;

namespace {

class RecordingDelegate : public ApplicationDelegate {
public:
    std::vector<std::string> calls;
    void applicationDidFinishLaunching() override { calls.push_back("launch"); }
    void applicationDidBecomeActive() override { calls.push_back("active"); }
    void applicationWillResignActive() override { calls.push_back("resign"); }
    void applicationDidEnterBackground() override { calls.push_back("background"); }
    void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    void applicationWillTerminate() override { calls.push_back("terminate"); }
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
    app.becomeActive();
    app.enterBackground();
    app.becomeActive();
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
        tokens.push_back(NotificationCenter::defaultCenter()->addObserverForName(name, nullptr, [&, name](const Notification&) {
            posted.push_back(std::string(name) + " after " + delegate->calls.back());
        }));
    }
    app.launch();
    app.becomeActive();
    app.enterBackground();
    app.becomeActive();
    app.terminate();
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
    EXPECT_EQ(first->bounds(), Rect(0, 0, 390, 844));
    EXPECT_EQ(first->safeAreaInsets(), (EdgeInsets { 47, 0, 34, 0 }));
    Application::shared().reset();
}
