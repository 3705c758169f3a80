/*
 * Decides which URLs the app may open and sends each to one of three places: a settings prompt,
 * the store product page or an external command. A single check refuses everything else first, and
 * the later branches rely on it. Settings and store links are recognised before the command is
 * considered, so a web address of the store never reaches the desktop opener. The command runs as
 * a child process whose exit status becomes the result, posted back to the main queue.
 */
#include "platform/services/URLOpener.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SystemText.h"
#include "platform/services/DeviceScopedInstance.h"
#include "platform/services/Reachability.h"
#include "platform/services/StoreProductPage.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace tov {

namespace {

// Longer URLs than any browser takes are refused rather than handed on.
constexpr size_t kMaximumURLLength = 32768;

DeviceScopedInstance<URLOpener>& instances()
{
    static DeviceScopedInstance<URLOpener> holder;
    return holder;
}

std::string lowercased(std::string text)
{
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 0x7f have where char is signed.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The scheme before ":", lower-cased; empty when the text does not start with one.
std::string schemeOf(const std::string& url)
{
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
        return {};
    for (size_t i = 0; i < colon; ++i) {
        char c = url[i];
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
            return {};
    }
    return lowercased(url.substr(0, colon));
}

bool hasControlCharacters(const std::string& url)
{
    // Compared as unsigned, so the bytes of UTF-8 text above 0x7f are not mistaken for control
    // characters.
    return std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

bool isDesktopScheme(const std::string& scheme)
{
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

bool isSettingsURL(const std::string& url)
{
    // The whole URL must match, whatever its case: "APP-SETTINGS:" does, "app-settings:more" does
    // not.
    return lowercased(url) == URLOpener::kOpenSettingsURLString;
}

// What the settings page says about the app's network: the device decides it, the app
// can only send the user there.
std::string wirelessDataText()
{
    switch (Reachability::deviceStatus()) {
    case NetworkReachability::ViaWiFi:
        return SystemText::localized("Wireless Data: WLAN");
    case NetworkReachability::ViaCellular:
        return SystemText::localized("Wireless Data: WLAN & Cellular Data");
    case NetworkReachability::NotReachable:
        break;
    }
    return SystemText::localized("Wireless Data: Off");
}

} // namespace

std::shared_ptr<URLOpener> URLOpener::shared()
{
    return instances().get([] { return std::shared_ptr<URLOpener>(new URLOpener); });
}

std::optional<URLOpener::StoreLink> URLOpener::storeLink(const std::string& url)
{
    std::string scheme = schemeOf(url);
    if (scheme != "itms-apps" && scheme != "itms-appss" && scheme != "https" && scheme != "http")
        return std::nullopt;
    // The scheme was cut at the first colon, so one character past its length starts the
    // remainder.
    std::string rest = url.substr(scheme.size() + 1);
    if (rest.rfind("//", 0) != 0)
        return std::nullopt;
    // The search starts at 2 to step over the leading "//"; the host runs to the first "/", "?" or
    // "#".
    size_t hostEnd = rest.find_first_of("/?#", 2);
    std::string host = lowercased(rest.substr(2, hostEnd == std::string::npos ? std::string::npos : hostEnd - 2));
    if (host != "apps.apple.com" && host != "itunes.apple.com")
        return std::nullopt;
    if (hostEnd == std::string::npos)
        return std::nullopt;
    std::string path = rest.substr(hostEnd);
    size_t queryStart = path.find_first_of("?#");
    std::string query = queryStart == std::string::npos ? "" : path.substr(queryStart);
    // With no query the position is npos, and substr then keeps the whole path.
    path = path.substr(0, queryStart);
    // The identifier is the last path segment "id<digits>".
    size_t segmentStart = path.find_last_of('/');
    std::string segment = segmentStart == std::string::npos ? path : path.substr(segmentStart + 1);
    // Three characters are the least that hold "id" and one digit. A path ending in "/" has an
    // empty last segment and is refused here.
    if (segment.size() < 3 || segment.rfind("id", 0) != 0 || !StoreProductPage::isValidIdentifier(segment.substr(2)))
        return std::nullopt;
    StoreLink link { segment.substr(2), StorePageKind::Product };
    if (query.find("action=write-review") != std::string::npos)
        link.kind = StorePageKind::WriteReview;
    return link;
}

std::string URLOpener::storeURL(const std::string& identifier, StorePageKind kind)
{
    return "itms-apps://itunes.apple.com/app/id" + identifier + (kind == StorePageKind::WriteReview ? "?action=write-review" : "");
}

bool URLOpener::canOpenURL(const std::string& url) const
{
    if (url.empty() || url.size() > kMaximumURLLength || hasControlCharacters(url))
        return false;
    return isSettingsURL(url) || storeLink(url) || isDesktopScheme(schemeOf(url));
}

void URLOpener::openURL(const std::string& url, Completion completion)
{
    // Posts to the main queue because a launcher may finish on another thread, and so that the
    // caller never gets its answer inside openURL.
    auto reply = [completion](bool opened) {
        if (completion)
            DispatchQueue::main()->async([completion, opened] { completion(opened); });
    };
    if (!canOpenURL(url)) {
        logLine("URLOpener: refused to open a URL that is not a settings, store, web or mail link");
        return reply(false);
    }
    if (isSettingsURL(url)) {
        PromptRequest request;
        request.kind = PromptRequest::Kind::FullScreen;
        request.service = "settings";
        std::string appName = Bundle::main()->displayName();
        request.title = appName.empty() ? SystemText::localized("Settings") : appName;
        request.message = wirelessDataText();
        request.buttons = { { SystemText::localized("Done"), PromptButton::Style::Cancel } };
        auto shown = PromptPresenter::presentWith(m_settingsPresenter, request, nullptr, [](size_t) {});
        if (shown.isError())
            logLine("URLOpener: the settings page could not be shown: " + shown.error().localizedDescription());
        // Reports whether the page was shown, without waiting for the user to close it.
        return reply(!shown.isError());
    }
    // Tested before the desktop command, since http and https store links would pass for ordinary
    // web pages.
    if (auto link = storeLink(url)) {
        StoreProductPage::shared()->presentProduct(link->identifier, link->kind, nullptr, [completion](std::optional<Error> error) {
            if (error)
                logLine("URLOpener: " + error->toString());
            if (completion)
                completion(!error);
        });
        return;
    }
    std::string command = DeviceSettings::current()->string(kCommandKey, "xdg-open");
    if (command.empty()) {
        logLine("URLOpener: opening links is turned off on this device (" + std::string(kCommandKey) + " is empty)");
        return reply(false);
    }
    auto launcher = m_launcher ? m_launcher : Launcher(spawn);
    launcher({ command, url }, [reply](bool opened) { reply(opened); });
}

// The callback runs at once on the calling thread when nothing could be started, and on a global
// queue thread otherwise.
void URLOpener::spawn(const std::vector<std::string>& arguments, std::function<void(bool)> finished)
{
    if (arguments.empty()) {
        finished(false);
        return;
    }
    // These pointers borrow the strings in arguments, which outlive the spawn call. The list must
    // end with a null pointer.
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Searches PATH for the program. The error is the return value, not errno, hence strerror on
    // the result.
    int spawned = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (spawned != 0) {
        logLine("URLOpener: cannot run " + arguments[0] + ": " + std::strerror(spawned));
        finished(false);
        return;
    }
    // The desktop opener returns once it has handed the URL on; its exit is reaped off
    // the main thread so a slow one never holds the loop.
    DispatchQueue::global()->async([pid, finished = std::move(finished)] {
        int status = 0;
        pid_t waited;
        // A signal can interrupt the wait; without the retry the child would be left unreaped and
        // reported as failed.
        do {
            waited = waitpid(pid, &status, 0);
        } while (waited < 0 && errno == EINTR);
        // A program killed by a signal counts as failed, as does a nonzero exit status.
        finished(waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    });
}

} // namespace tov
