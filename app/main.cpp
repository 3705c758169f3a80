// Process entry of the app: picks the device (its folder and settings), makes the
// folder's layout, says where it is, and runs the application with its delegate: in a
// window, headless for one screenshot, or headless under a drive script.

#include "app/AuditExceptions.h"
#include "app/DriveRunner.h"
#include "app/DriveScript.h"
#include "app/LanguageTexts.h"
#include "frame/hub/ZKServicePromptPresenter.h"
#include "frame/shell/AppDelegate.h"
#include "library/items/ZKFileEoesModel.h"
#include "library/screens/ZKJXFileEoesLibrary.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/StagedFile.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/photos/PhotoLibraryImporter.h"
#include "platform/services/ConfirmationAlert.h"
#include "platform/services/PromptPresenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SdlHost.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage = "usage: tovanique [--home PATH] [--device key=value]... [--screenshot PATH | --drive SCRIPT\n"
                               "                 [--audit] [--screens FOLDER] [--stop-at N]]\n"
                               "       tovanique [--home PATH] [--device key=value]... --import FILE_OR_FOLDER...\n"
                               "       tovanique [OPTIONS]... --open FILE...\n"
                               "  --home PATH          the device folder (default: $TOVANIQUE_HOME, else\n"
                               "                       ${XDG_DATA_HOME:-$HOME/.local/share}/tovanique)\n"
                               "  --device key=value   a device setting; beats TOVANIQUE_DEVICE_<KEY> and\n"
                               "                       the device folder's device.json\n"
                               "  --screenshot PATH    render the first screen headless to a new PNG and exit\n"
                               "  --drive SCRIPT       run the app headless under a script of taps, waits and\n"
                               "                       screenshots (- reads it from standard input); see README\n"
                               "  --audit              with --drive: check every screen the script reaches as a\n"
                               "                       user sees it (reachable controls, whole texts, translations)\n"
                               "  --screens FOLDER     with --drive: photograph every audited screen into FOLDER\n"
                               "  --stop-at N          with --drive: quit the app after the script's Nth step\n"
                               "  --open FILE...       after launch, hand the files to the app as another app\n"
                               "                       would (copied into Documents; Inbox files moved out)\n";

struct Options {
    std::optional<std::string> home;
    std::map<std::string, std::string> deviceSettings;
    std::optional<std::string> screenshotPath;
    std::optional<std::string> drivePath;
    bool audit { false };
    std::optional<std::string> screensFolder;
    int stopAfterStep { 0 };
};

// Accepts "--name value" and "--name=value". Returns false after printing the problem.
bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        std::string name = argument;
        std::optional<std::string> value;
        if (auto equals = argument.find('='); argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        if (name == "--audit") {
            if (value) {
                std::fprintf(stderr, "tovanique: --audit takes no value\n%s", kUsage);
                return false;
            }
            options.audit = true;
            continue;
        }
        if (name != "--home" && name != "--device" && name != "--screenshot" && name != "--drive" && name != "--screens"
            && name != "--stop-at") {
            std::fprintf(stderr, "tovanique: unknown option \"%s\"\n%s", argument.c_str(), kUsage);
            return false;
        }
        if (!value) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tovanique: %s needs a value\n%s", name.c_str(), kUsage);
                return false;
            }
            value = argv[++i];
        }
        if (name == "--home") {
            if (value->empty()) {
                std::fprintf(stderr, "tovanique: --home needs a folder\n");
                return false;
            }
            options.home = *value;
            continue;
        }
        if (name == "--screenshot") {
            options.screenshotPath = *value;
            continue;
        }
        if (name == "--drive") {
            options.drivePath = *value;
            continue;
        }
        if (name == "--screens") {
            if (value->empty()) {
                std::fprintf(stderr, "tovanique: --screens needs a folder\n");
                return false;
            }
            options.screensFolder = *value;
            continue;
        }
        if (name == "--stop-at") {
            int step = 0;
            auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), step);
            if (error != std::errc() || end != value->data() + value->size() || step < 1) {
                std::fprintf(stderr, "tovanique: --stop-at needs a step number from 1, not \"%s\"\n", value->c_str());
                return false;
            }
            options.stopAfterStep = step;
            continue;
        }
        auto assignment = tov::DeviceSettings::parseAssignment(*value);
        if (assignment.isError()) {
            std::fprintf(stderr, "tovanique: %s\n", assignment.error().localizedDescription().c_str());
            return false;
        }
        options.deviceSettings[assignment->first] = assignment->second;
    }
    if (options.screenshotPath && options.drivePath) {
        std::fprintf(stderr, "tovanique: --screenshot and --drive do not go together (a script takes its own screenshots)\n");
        return false;
    }
    if (!options.drivePath && (options.audit || options.screensFolder || options.stopAfterStep)) {
        std::fprintf(stderr, "tovanique: --audit, --screens and --stop-at go with --drive\n");
        return false;
    }
    return true;
}

// Reads and checks the whole script before anything runs; prints every bad line.
std::optional<DriveScript> loadDriveScript(const std::string& path)
{
    std::string text;
    if (path == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), {});
    } else {
        std::error_code error;
        std::ifstream in(path, std::ios::binary);
        if (!in || std::filesystem::is_directory(path, error)) {
            std::fprintf(stderr, "tovanique: cannot read the drive script %s\n", path.c_str());
            return std::nullopt;
        }
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    DriveScript script = DriveScript::parse(text);
    if (script.isValid())
        return script;
    for (const auto& problem : script.problems())
        std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), problem.line, problem.message.c_str());
    std::fprintf(stderr, "tovanique: the drive script has %zu bad line(s); nothing was run\n", script.problems().size());
    return std::nullopt;
}

// The app as a user drives it, headless, on the main loop's virtual clock (set
// before launch, so every timer the app starts follows it).
int runDriveScript(const DriveScript& script, const std::shared_ptr<tov::Window>& window, const Options& options)
{
    // Scripts are written in English; in another language their texts also find
    // the translations, and the audit looks for English that should not show.
    auto texts = std::make_shared<LanguageTexts>(LanguageTexts::load(tov::Bundle::main()->bundlePath()));
    DriveRunner::Options run;
    run.auditEachScreen = options.audit;
    run.audit.untranslatedTexts = texts->translatedEnglishTexts();
    run.audit.isAccepted = AuditExceptions::accepts;
    run.screensFolder = options.screensFolder.value_or(std::string());
    run.stopAfterStep = options.stopAfterStep;
    run.textVariants = [texts](const std::string& text) { return texts->translationsOf(text); };
    if (!run.screensFolder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(run.screensFolder, error);
        if (error) {
            std::fprintf(stderr, "tovanique: cannot make the folder %s: %s\n", run.screensFolder.c_str(), error.message().c_str());
            return 1;
        }
    }

    tov::UITestDriver driver(window);
    driver.becomeActive();
    DriveRunner runner(driver, std::cout, std::cerr, run);
    const bool passed = runner.run(script);
    driver.terminate();
    return passed ? 0 : 1;
}

// The launched app until it ends: under a script, for one screenshot, or in a window.
int runLaunchedApp(const Options& options, const std::optional<DriveScript>& script, const std::shared_ptr<tov::Window>& window)
{
    if (script)
        return runDriveScript(*script, window, options);

    if (options.screenshotPath) {
        // Headless: let start-up work run, draw the first screen, and exit.
        tov::RunLoop::main().runUntilIdle();
        auto written = tov::HeadlessHost::writeKeyWindowPNG(*options.screenshotPath);
        if (written.isError()) {
            tov::logLine("tovanique: screenshot failed: " + written.error().toString());
            return 1;
        }
        tov::logLine("tovanique: screenshot written to " + *options.screenshotPath);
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

// Hands each file to the library as another app would; a file that does not come in
// is reported on the console (the app shows its own tip).
void openFilesFromOtherApp(const std::vector<std::string>& paths)
{
    for (const auto& path : paths) {
        std::error_code error;
        auto absolute = std::filesystem::absolute(path, error);
        std::string url = ZKFileEoesModel::fileURLForPath((error ? std::filesystem::path(path) : absolute).lexically_normal().string());
        if (!ZKJXFileEoesLibrary::handleOpenAppFromOtherAppForFile(url))
            std::fprintf(stderr, "tovanique: could not open %s\n", path.c_str());
    }
}

int runApp(int argc, char** argv)
{
    // Photo import: everything after --import is a file or folder to copy into the
    // device's photo library; the options before it choose the device. Likewise
    // everything after --open is a file handed over by another app.
    int importAt = argc;
    int openAt = argc;
    for (int i = 1; i < argc && importAt == argc && openAt == argc; ++i) {
        if (std::string(argv[i]) == "--import")
            importAt = i;
        else if (std::string(argv[i]) == "--open")
            openAt = i;
    }
    std::vector<std::string> openPaths(argv + std::min(openAt + 1, argc), argv + argc);
    if (openAt < argc && openPaths.empty()) {
        std::fprintf(stderr, "tovanique: --open needs a file\n%s", kUsage);
        return 2;
    }

    Options options;
    if (!parseOptions(std::min(importAt, openAt), argv, options))
        return 2;
    std::optional<DriveScript> script;
    if (options.drivePath) {
        if (importAt < argc) {
            std::fprintf(stderr, "tovanique: --drive and --import do not go together\n");
            return 2;
        }
        script = loadDriveScript(*options.drivePath);
        if (!script)
            return 2;
        tov::RunLoop::main().setClock(std::make_shared<tov::VirtualClock>());
    }

    if (options.home)
        tov::Sandbox::setHome(*options.home);
    auto sandbox = tov::Sandbox::current();
    if (auto created = sandbox->createFolders(); created.isError()) {
        std::fprintf(stderr, "tovanique: cannot make the device folder %s: %s\n", sandbox->home().c_str(),
            created.error().localizedDescription().c_str());
        return 1;
    }
    // Outputs a killed run was still writing (hidden staging files of processes that
    // are gone) go before anything lists or writes these folders.
    tov::StagedFile::sweepStale(sandbox->appHome(), true);
    tov::StagedFile::sweepStale(sandbox->groupContainerDirectory(), true);

    auto settings = tov::DeviceSettings::load(sandbox->deviceSettingsFile(), tov::DeviceSettings::processEnvironment(), options.deviceSettings);
    if (settings.isError()) {
        std::fprintf(stderr, "tovanique: %s\n", settings.error().localizedDescription().c_str());
        return 1;
    }
    tov::DeviceSettings::setCurrent(settings.releaseValue());
    auto device = tov::Device::current();
    if (!device.preferredLanguages.empty())
        tov::Locale::setPreferredLanguagesOverride(device.preferredLanguages);
    if (!device.region.empty())
        tov::Locale::setRegionOverride(device.region);
    if (auto identifier = tov::Bundle::main()->bundleIdentifier(); !identifier.empty())
        tov::UserDefaults::setStandardDomainName(identifier);

    if (importAt < argc)
        return tov::PhotoLibraryImporter::runCommand(std::vector<std::string>(argv + importAt + 1, argv + argc));

    std::printf("Device folder: %s\n", sandbox->home().c_str());
    std::printf("Device: %s, %gx%g points at scale %g, system %s, model %s, language %s\n",
        device.idiom == tov::DeviceIdiom::Tablet ? "tablet" : "phone", device.screenWidth, device.screenHeight,
        device.scale, device.systemVersion.c_str(), device.model.c_str(), tov::Locale::current().localeIdentifier().c_str());
    std::printf("Preferences: %s\n", tov::UserDefaults::standard()->file().c_str());
    std::fflush(stdout);

    // The app as the system starts it: the screen of the device's idiom, the bundle's
    // images, the services' screens shown with the toolkit, the delegate's class
    // set-up before launch, then launch (which builds the window and the tabs).
    tov::Screen::main().configure(device.idiom == tov::DeviceIdiom::Tablet ? tov::Screen::tablet() : tov::Screen::phone());
    tov::ImageResources::setResourceRoot(tov::Bundle::main()->bundlePath());
    tov::PromptPresenter::setDefaultPresenter(ZKServicePromptPresenter::create());
    // The photo library asks the user before it deletes, as the system does.
    auto deletionConfirmation = tov::ConfirmationAlert::create();
    if (auto library = tov::PhotoLibrary::sharedPhotoLibrary())
        library->setConfirmationPrompt(deletionConfirmation);
    AppDelegate::initialize();
    auto delegate = AppDelegate::create();
    tov::Application::shared().setDelegate(delegate);
    tov::Application::shared().launch();
    openFilesFromOtherApp(openPaths);

    const int status = runLaunchedApp(options, script, delegate->window);

    // The end, users before what they use (docs/ARCHITECTURE.md, "Shutdown"): the app
    // hears it terminates, its screens and ad layer go, then the system's prompts.
    tov::Application::shared().terminate();
    delegate->tearDown();
    tov::PromptPresenter::setDefaultPresenter(nullptr);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    tov::RunLoop::main().bindToCurrentThread();
    const int status = runApp(argc, argv);
    // Nothing timed runs any more; whatever the app left on its worker queues (a
    // listing, a write, an export) ends, the main loop still serving their hops to it;
    // then what the main loop still holds goes, before the process's globals.
    tov::RunLoop::main().cancelAllTimers();
    const int finished = tov::DispatchQueue::finishWorkBeforeExit(status);
    // An output still being written then (a compression under way when the app was
    // closed) never will be: its hidden staging file goes now, not at the next start.
    tov::StagedFile::removeStagingFilesOfThisProcess();
    tov::RunLoop::main().reset();
    return finished;
}
