#pragma once

// The application delegate: fills the settings hub with the app's values before
// launch (initialize), builds the one window with the root tab bar at launch, starts
// the analytics client, the update-check prompt and the rating component, keeps the
// device awake, names the picker's album, registers the search item, and hands every
// activation to the hub's start-up chain. It is the app shell: the one place that
// links every feature and fills the injected interfaces of the layers below
// (ZKWindowRoot, ZKScreenRouter, the engine's tip presenter). Main thread only; the
// process entry holds the delegate and the application points to it weakly.

#include "frame/hub/ZKAppIdentity.h"
#include "platform/ui/ApplicationDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace tov {
class ViewController;
class Window;
}

class AppDelegate : public tov::ApplicationDelegate, public std::enable_shared_from_this<AppDelegate> {
public:
    // Store identifiers the app opens: its own page and the companion apps'.
    static constexpr const char* kAppStoreIdentifier = "1598327702";
    static constexpr const char* kQuennickStoreIdentifier = ZKAppIdentity::kQuennickStoreIdentifier;
    static constexpr const char* kDunsparrelStoreIdentifier = "1579864021";
    // The search item's identifiers.
    static constexpr const char* kSpotlightUniqueIdentifier = "brimvale.app.keywords";

    static std::shared_ptr<AppDelegate> create();

    // The class set-up: fills the settings hub (its first use creates it with the
    // defaults). Runs once per process; later calls change nothing.
    static void initialize();
    // For tests: the next initialize() runs again (with a fresh hub).
    static void resetInitialization();

    // The root controller of the application delegate's window, else of the key window.
    static std::shared_ptr<tov::ViewController> windowRootViewController();

    std::shared_ptr<tov::Window> window;

    void applicationDidFinishLaunching() override;
    void applicationDidBecomeActive() override;
    void applicationWillEnterForeground() override;

    // The app's end, once the application has terminated: first the window's screens
    // (Window::close: what is presented, an interstitial included, is dismissed, then
    // every screen leaves for good) and the window, then the ad layer (the network
    // controllers with their banners and full-screen ads), then the settings hub with
    // the strategy it holds. The process-wide services these used (photo library,
    // thumbnail generator, players, queues) are still there meanwhile and end after
    // them, with the process. Main thread only; once.
    void tearDown();

    // Fills the screen router with the feature screens the app has, so that a feature
    // opens a neighbour's screen without linking it (at launch).
    static void registerScreenRoutes();
    // Registers the one search item when the index is available.
    void setupSpotlight();
    // The search item's description in the user's language (English by default).
    static std::string spotlightDescriptionForLanguage(const std::string& languageCode);
    static const std::vector<std::string>& spotlightKeywords();

private:
    AppDelegate() = default;
};
