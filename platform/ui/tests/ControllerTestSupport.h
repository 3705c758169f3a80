/*
 * Lets controller tests check the order of life-cycle calls and the colours of what was drawn. The
 * fixture hands its one log to each controller made by screen(), the controllers append to it
 * through write(), and a test reads and empties it with take() after a step; since the log is
 * shared, calls of several controllers stand in their real order. Application, main screen and
 * navigation bar appearance are process-wide, so they are reset both before and after each test.
 * The free functions at the end compare, print and search colours.
 */
#pragma once

// Test screens that write their life-cycle calls into a shared log ("A.willAppear"),
// and a fixture that gives each test a fresh application, phone screen and window.

#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tov::test {

using CallLog = std::vector<std::string>;

// Life-cycle calls go into the log as text, while sizes, traits and memory warnings are kept in
// fields, so they do not disturb the lists that tests compare.
class RecordingController : public ViewController {
public:
    static std::shared_ptr<RecordingController> create(std::string name, std::shared_ptr<CallLog> log)
    {
        // The constructor is private, so std::make_shared could not reach it.
        std::shared_ptr<RecordingController> c(new RecordingController());
        c->name = std::move(name);
        c->log = std::move(log);
        // Reads the member, because the parameter was moved from two lines above.
        c->setTitle(c->name);
        return c;
    }
    std::string className() const override { return "RecordingController"; }

    std::string name;
    std::shared_ptr<CallLog> log;
    std::vector<Size> transitionSizes;
    // Counted as well as logged, so that a test can still tell one call from two after the log was
    // emptied.
    int removedForGood { 0 };
    int memoryWarnings { 0 };
    std::vector<TraitCollection> traitChanges;
    // Off by default: layout passes would otherwise add lines between the life-cycle calls.
    bool logLayout { false };

    void viewDidLoad() override { write("didLoad"); }
    void viewWillAppear(bool) override { write("willAppear"); }
    void viewDidAppear(bool) override { write("didAppear"); }
    void viewWillDisappear(bool) override { write("willDisappear"); }
    void viewDidDisappear(bool) override { write("didDisappear"); }
    void viewWillLayoutSubviews() override
    {
        if (logLayout)
            write("willLayout");
    }
    void viewDidLayoutSubviews() override
    {
        if (logLayout)
            write("didLayout");
    }
    void viewWillTransitionToSize(Size size, TransitionCoordinator& coordinator) override
    {
        ViewController::viewWillTransitionToSize(size, coordinator);
        transitionSizes.push_back(size);
    }
    // Keeps the traits from before each change, so the number of entries is the number of changes.
    void traitCollectionDidChange(const TraitCollection& previous) override { traitChanges.push_back(previous); }
    void didReceiveMemoryWarning() override
    {
        ViewController::didReceiveMemoryWarning();
        ++memoryWarnings;
    }
    void didRemoveForGood() override
    {
        ++removedForGood;
        write("removedForGood");
    }

private:
    RecordingController() = default;
    void write(const std::string& what)
    {
        // A controller made without a log is allowed and stays silent.
        if (log)
            log->push_back(name + "." + what);
    }
};

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application::shared().reset();
        Screen::main().configure(Screen::phone());
        NavigationBar::appearance() = {};
        // The driver is made last, when the shared objects are back in their starting state.
        driver = std::make_unique<UITestDriver>();
    }
    void TearDown() override
    {
        // The driver goes before the shared state that it worked with is reset.
        driver.reset();
        Application::shared().reset();
        Screen::main().configure(Screen::phone());
        NavigationBar::appearance() = {};
    }
    std::shared_ptr<RecordingController> screen(const std::string& name)
    {
        return RecordingController::create(name, log);
    }
    // The log since the last call.
    CallLog take()
    {
        CallLog out = *log;
        // Empties the same vector rather than replacing it, because the controllers hold pointers
        // to it.
        log->clear();
        return out;
    }

    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    std::unique_ptr<UITestDriver> driver;
};

} // namespace tov::test

namespace tov::test {

// Whether two colours agree within a tolerance per component (rendering rounds).
inline bool near(const Color& a, const Color& b, double tolerance = 0.03)
{
    // Each component, alpha included, must agree by itself: with the default tolerance 0.5 matches
    // 0.52 but not 0.54.
    return std::abs(a.redComponent() - b.redComponent()) <= tolerance
        && std::abs(a.greenComponent() - b.greenComponent()) <= tolerance
        && std::abs(a.blueComponent() - b.blueComponent()) <= tolerance
        && std::abs(a.alphaComponent() - b.alphaComponent()) <= tolerance;
}

inline std::string describe(const Color& c)
{
    return "(" + std::to_string(c.redComponent()) + ", " + std::to_string(c.greenComponent()) + ", "
        + std::to_string(c.blueComponent()) + ", " + std::to_string(c.alphaComponent()) + ")";
}

// Whether any pixel in the rectangle (window points) is strongly red.
inline bool hasRedPixel(const Snapshot& shot, const Rect& rect)
{
    const double s = shot.scale();
    // Points become pixels through the scale, fractions are cut and the end is exclusive: at scale
    // 2, a rectangle from y = 10 to 20 covers rows 20 to 39. An empty rectangle finds nothing.
    for (int y = int(rect.minY() * s); y < int(rect.maxY() * s); ++y) {
        for (int x = int(rect.minX() * s); x < int(rect.maxX() * s); ++x) {
            const Color c = shot.colorAtPixel(x, y);
            // White fails on green and blue, and a dark red such as (0.6, 0, 0) fails on the first
            // limit.
            if (c.redComponent() > 0.85 && c.greenComponent() < 0.4 && c.blueComponent() < 0.4)
                return true;
        }
    }
    return false;
}

} // namespace tov::test
