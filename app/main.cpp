// Process entry of the app.

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/SdlHost.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The first screen until the app frame provides its own: a plain view in the app's
// blue, so a window or a screenshot shows that start-up went through.
std::shared_ptr<tov::Window> makeFirstScreen()
{
    auto window = tov::Window::create();
    auto root = tov::ViewController::create();
    root->view()->setBackgroundColor(tov::Color(0x00 / 255.0, 0x66 / 255.0, 0xDD / 255.0));
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    return window;
}

}

int main(int argc, char** argv)
{
    tov::RunLoop::main().bindToCurrentThread();
    tov::logLine("tovanique: starting");

    std::string screenshotPath;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc)
            screenshotPath = argv[++i];
    }

    auto window = makeFirstScreen();
    tov::Application::shared().launch();

    if (!screenshotPath.empty()) {
        // Headless: let start-up work run, draw the first screen, and exit.
        tov::RunLoop::main().runUntilIdle();
        auto written = tov::HeadlessHost::writeKeyWindowPNG(screenshotPath);
        if (written.isError()) {
            tov::logLine("tovanique: screenshot failed: " + written.error().toString());
            return 1;
        }
        tov::logLine("tovanique: screenshot written to " + screenshotPath);
        return 0;
    }

    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) {
        tov::logLine("tovanique: no display; run with --screenshot PATH to render the first screen headless");
        return 1;
    }
    auto host = tov::SdlHost::create(window, {});
    if (host.isError()) {
        tov::logLine("tovanique: " + host.error().toString());
        return 1;
    }
    tov::Application::shared().becomeActive();
    host.value()->run();
    return 0;
}
