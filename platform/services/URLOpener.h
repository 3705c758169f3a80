#pragma once

// Opens URLs for the app as the system does. Store links (itms-apps:// and the store's
// web addresses with "id<number>") open the store page stand-in (StoreProductPage);
// web and mail links (http, https, mailto) are handed to the desktop's opener, the
// device settings' url_open_command (default "xdg-open"; empty turns opening off), run
// with posix_spawnp and an argument vector, never through a shell, so a URL is always
// exactly one argument whatever it contains. Other schemes and URLs with control
// characters are refused. The app-settings URL shows the device's settings page for
// the app (its wireless data access, read from the device's network) through the
// prompt presenter. Tests install a launcher that records instead of running.
// Main thread only; one instance per device. Completions run on the main loop.

#include "platform/services/PromptPresenter.h"
#include "platform/services/StoreProductPage.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {

class URLOpener : public std::enable_shared_from_this<URLOpener> {
public:
    using Completion = std::function<void(bool opened)>;
    // Runs arguments[0] with the arguments and calls finished (on any thread) with
    // whether it succeeded.
    using Launcher = std::function<void(const std::vector<std::string>& arguments, std::function<void(bool)> finished)>;

    static constexpr const char* kCommandKey = "url_open_command";
    // The URL that opens the app's own page of the device settings.
    static constexpr const char* kOpenSettingsURLString = "app-settings:";

    struct StoreLink {
        std::string identifier;
        StorePageKind kind;
    };

    static std::shared_ptr<URLOpener> shared();

    bool canOpenURL(const std::string& url) const;
    // A null completion is allowed.
    void openURL(const std::string& url, Completion completion);

    // nullptr restores the spawning launcher.
    void setLauncher(Launcher launcher) { m_launcher = std::move(launcher); }

    static std::optional<StoreLink> storeLink(const std::string& url);
    // "itms-apps://itunes.apple.com/app/id<identifier>", with "?action=write-review"
    // for the review page.
    static std::string storeURL(const std::string& identifier, StorePageKind kind);
    // posix_spawnp, then waits for the program's exit on a global queue: success is
    // exit status 0.
    static void spawn(const std::vector<std::string>& arguments, std::function<void(bool)> finished);
    // The presenter for the settings page; null uses the default presenter.
    void setSettingsPresenter(std::shared_ptr<PromptPresenter> presenter) { m_settingsPresenter = std::move(presenter); }

private:
    URLOpener() = default;

    // Main thread only.
    Launcher m_launcher;
    std::shared_ptr<PromptPresenter> m_settingsPresenter;
};

} // namespace tov
