#pragma once

// The running application: its delegate, its key window, its life-cycle state and
// the device switches the app may flip (idle timer, status-bar orientation).
// Window hosts and the test driver report the life-cycle events (focus, minimise,
// restore, close); the application keeps the state and tells the delegate once per
// real change (a second "become active" while active says nothing).
// Main thread only; one shared instance. The delegate is held weakly.

#include "platform/ui/ApplicationDelegate.h"

#include <memory>
#include <vector>

namespace tov {

class Window;
class WindowScene;

enum class ApplicationState { NotRunning,
    Inactive,
    Active,
    Background };

// The phone's interface orientations, numbered as the platform numbers them.
enum class InterfaceOrientation { Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4 };

// Posted on the default notification centre right after the delegate hears of each
// change, as the phone platform does, so any object can follow the life cycle.
inline constexpr const char* kApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
inline constexpr const char* kApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* kApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* kApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
inline constexpr const char* kApplicationDidReceiveMemoryWarningNotification = "UIApplicationDidReceiveMemoryWarningNotification";
// Posted by a window scene whose interface orientation changed (object nil).
inline constexpr const char* kApplicationDidChangeStatusBarOrientationNotification = "UIApplicationDidChangeStatusBarOrientationNotification";

class Application {
public:
    static Application& shared();

    void setDelegate(std::weak_ptr<ApplicationDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<ApplicationDelegate> delegate() const { return m_delegate.lock(); }

    std::shared_ptr<Window> keyWindow() const { return m_keyWindow; }
    void setKeyWindow(std::shared_ptr<Window> window);

    // The application's live windows in the order they were shown (a window joins
    // when it is made key or given a scene); held weakly.
    std::vector<std::shared_ptr<Window>> windows() const;
    void addWindow(const std::shared_ptr<Window>& window);
    // Connected scenes, held by the application. A new scene takes the state that
    // matches the application's; life-cycle events move every connected scene.
    const std::vector<std::shared_ptr<WindowScene>>& connectedScenes() const { return m_scenes; }
    void connectScene(const std::shared_ptr<WindowScene>& scene);
    void disconnectScene(const WindowScene* scene);

    ApplicationState state() const { return m_state; }
    // Life-cycle events, as hosts report them.
    void launch();
    void becomeActive();
    void resignActive();
    void enterBackground();
    void enterForeground();
    void terminate();
    // The system is short of memory: the toolkit drops what it can draw again (the
    // layers' kept drawings), then the delegate, the notification's observers and
    // the windows' screens (didReceiveMemoryWarning) hear of it.
    void didReceiveMemoryWarning();

    bool idleTimerDisabled { false };
    InterfaceOrientation statusBarOrientation { InterfaceOrientation::Portrait };
    double statusBarHeight() const;

    // Back to a fresh, not-running application (between tests).
    void reset();

private:
    Application() = default;
    void updateSceneStates();

    std::weak_ptr<ApplicationDelegate> m_delegate;
    std::shared_ptr<Window> m_keyWindow;
    std::vector<std::weak_ptr<Window>> m_windows;
    std::vector<std::shared_ptr<WindowScene>> m_scenes;
    ApplicationState m_state { ApplicationState::NotRunning };
};

} // namespace tov
