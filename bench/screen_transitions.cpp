// The app's tabs and a push: the launched app (home, library and settings tabs),
// a finger switching from tab to tab, then a screen pushed onto the home tab with its
// slide and popped again, frame by frame (one frame per 1/60 s of the loop's clock;
// like a host, a frame is drawn only when something changed). Reports every frame's
// time, the worst above all (goal: 16 ms), the launched app's first frame apart, and
// the process's peak memory. Frames over 16 ms are listed with their phases.
//
//   screen_transitions WORK_FOLDER [ROUNDS]

#include "FramePresenter.h"
#include "FrameStats.h"
#include "frame/shell/AppDelegate.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"
#include "settings/screens/ZKSettingsEorsViewController.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

constexpr double kFrame = 1.0 / 60;

class Session {
public:
    Session(tov::UITestDriver& driver)
        : m_driver(driver)
        , m_presenter(driver.window())
    {
    }

    // One frame: the work (a touch, a push), the loop's ready work, and a redraw
    // when anything changed.
    void frame(const std::function<void()>& work)
    {
        const benchsupport::Stopwatch watch;
        work();
        const double worked = watch.wallMilliseconds();
        m_driver.runUntilIdle();
        const double looped = watch.wallMilliseconds();
        uint64_t displays = 0;
        if (tov::Layer::changeCount() != m_lastChange || tov::Layer::activeAnimationCount() > 0 || m_presenter.needsAnotherFrame()) {
            m_presenter.present();
            displays = m_presenter.stats().displays;
            m_lastChange = tov::Layer::changeCount();
        }
        m_frames.add(watch);
        // The long frames, split by phase: the frame's own work (a touch, a push), the
        // loop's ready work (appearance, layout requests, timers) and presenting
        // (layout, drawing changed layers, compositing).
        if (const double total = watch.wallMilliseconds(); total > 16)
            std::printf("long frame %zu: %.1f ms: work %.1f, loop %.1f, present %.1f (%llu layers drawn)\n", m_frames.count() - 1, total, worked,
                looped - worked, total - looped, static_cast<unsigned long long>(displays));
    }
    void frames(double seconds)
    {
        for (double t = 0; t < seconds; t += kFrame)
            frame([&] { m_driver.advance(kFrame); });
    }
    // A finger down for a few frames, then up, on the view with the identifier.
    void tap(const std::string& identifier)
    {
        auto view = m_driver.findByIdentifier(identifier);
        if (!view) {
            std::fprintf(stderr, "no view \"%s\" on screen\n", identifier.c_str());
            std::exit(1);
        }
        std::shared_ptr<tov::Touch> touch;
        frame([&] { touch = m_driver.touchDown(m_driver.centerOf(*view)); });
        frames(3 * kFrame);
        frame([&] { m_driver.touchUp({ touch }); });
        frames(10 * kFrame);
    }
    // The launched app's first frame draws every layer of the home screen: a launch's
    // cost, timed on its own so the transitions' figures are about transitions.
    double firstFrame()
    {
        const benchsupport::Stopwatch watch;
        m_presenter.present();
        m_lastChange = tov::Layer::changeCount();
        return watch.wallMilliseconds();
    }
    const benchsupport::FrameLog& log() const { return m_frames; }
    benchsupport::FramePresenter& presenter() { return m_presenter; }

private:
    tov::UITestDriver& m_driver;
    benchsupport::FramePresenter m_presenter;
    benchsupport::FrameLog m_frames;
    uint64_t m_lastChange { ~0ull };
};

}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s WORK_FOLDER [ROUNDS]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path work = std::filesystem::absolute(argv[1]);
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;

    tov::RunLoop::main().bindToCurrentThread();
    // Frames step the loop's clock by 1/60 s each, whatever the machine's speed.
    tov::RunLoop::main().setClock(std::make_shared<tov::VirtualClock>());
    std::filesystem::remove_all(work / "home");
    tov::Sandbox::setHome(work / "home");
    if (auto made = tov::Sandbox::current()->createFolders(); made.isError()) {
        std::fprintf(stderr, "cannot make the device folder: %s\n", made.error().toString().c_str());
        return 1;
    }
    tov::Screen::main().configure(tov::Screen::phone());
    tov::ImageResources::setResourceRoot(tov::Bundle::main()->bundlePath());
    AppDelegate::initialize();
    auto delegate = AppDelegate::create();
    tov::Application::shared().setDelegate(delegate);
    tov::Application::shared().launch();
    tov::UITestDriver driver(delegate->window);
    driver.becomeActive();
    driver.advance(1);
    auto tabs = std::dynamic_pointer_cast<tov::TabBarController>(delegate->window->rootViewController());
    if (!tabs) {
        std::fprintf(stderr, "the app did not start with its tabs\n");
        return 1;
    }

    Session session(driver);
    const double first = session.firstFrame();
    std::printf("the launched app's first frame: %.1f ms\n", first);
    benchsupport::result("first_frame_ms", first);
    session.frames(0.5);
    for (int round = 0; round < rounds; ++round) {
        session.tap("tab.library");
        session.tap("tab.settings");
        session.tap("tab.home");
        auto home = std::dynamic_pointer_cast<tov::NavigationController>(tabs->selectedViewController());
        if (!home) {
            std::fprintf(stderr, "the home tab has no navigation\n");
            return 1;
        }
        session.frame([&] {
            auto screen = ZKSettingsEorsViewController::create();
            screen->hidesBottomBarWhenPushed = true;
            home->pushViewController(screen, true);
        });
        session.frames(0.6);
        if (round == 0)
            session.presenter().screenshotIfAsked("transitions-pushed");
        session.frame([&] { home->popViewController(true); });
        session.frames(0.6);
    }
    std::printf("%d rounds of three tab switches, a push and a pop:\n", rounds);
    session.log().print("transitions", "goal: worst <= 16");
    benchsupport::printPeakMemory();
    return 0;
}
