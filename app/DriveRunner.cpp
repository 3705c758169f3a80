#include "app/DriveRunner.h"

#include "platform/foundation/DisplayText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Control.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <sstream>

namespace {

// The clock step of a wait: one display frame, as animations and display links
// tick. A long press holds as long as a deliberate one (the recogniser needs 0.5 s).
constexpr double kFrame = 1.0 / 60.0;
// Sums of frame steps on the clock miss round numbers by rounding errors.
constexpr double kClockSlack = 1e-6;
// Longer than any transition of the toolkit (about 0.35 s), short enough that a
// never-ending animation costs a wait little.
constexpr double kSettleSeconds = 1.0;
constexpr double kLongPressSeconds = 1.0;
// Drags move once per frame, and never in fewer moves than a quick swipe makes.
constexpr int kFewestDragMoves = 10;

std::string quoted(const std::string& text)
{
    return tov::DisplayText::quoted(text);
}

// The view tree shows the app's texts, some of them outside names (a file's name):
// a control character in one must not reach the terminal as a command.
std::string inertLines(const std::string& text)
{
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n') || byte == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

std::string seconds(double value)
{
    std::ostringstream out;
    out << value << " s";
    return out.str();
}

std::string pointText(tov::Point point)
{
    std::ostringstream out;
    out << point.x << "," << point.y;
    return out.str();
}

}

DriveRunner::DriveRunner(tov::UITestDriver& driver, std::ostream& out, std::ostream& report, Options options)
    : m_driver(driver)
    , m_out(out)
    , m_report(report)
    , m_options(options)
{
}

bool DriveRunner::run(const DriveScript& script)
{
    m_failedLine = 0;
    for (const DriveStep& step : script.steps()) {
        m_driver.runUntilIdle();
        const Outcome outcome = perform(step);
        m_out << "line " << step.line << ": " << step.source << ": " << (outcome.passed ? "ok" : "failed");
        if (!outcome.message.empty())
            m_out << (outcome.passed ? " " : ": ") << outcome.message;
        m_out << std::endl;
        if (!outcome.passed) {
            reportFailure(step, outcome.message);
            return false;
        }
    }
    return true;
}

DriveRunner::Outcome DriveRunner::perform(const DriveStep& step)
{
    using Kind = DriveStep::Kind;
    switch (step.kind) {
    case Kind::TapText:
        return tapText(step, false);
    case Kind::LongPress:
        return tapText(step, true);
    case Kind::TapBar:
    case Kind::TapCell:
        return tapIndexed(step);
    case Kind::TapPoint:
    case Kind::Drag: {
        if (!m_driver.window().bounds().contains(step.point))
            return { false, pointText(step.point) + " is off the screen" };
        if (step.kind == Kind::TapPoint)
            m_driver.tap(step.point);
        else
            m_driver.drag(step.point, step.to, step.seconds, std::max(kFewestDragMoves, static_cast<int>(std::ceil(step.seconds / kFrame))));
        return {};
    }
    case Kind::Pinch:
        if (!m_driver.window().bounds().contains(step.point))
            return { false, pointText(step.point) + " is off the screen" };
        m_driver.pinch(step.point, step.fromDistance, step.toDistance);
        return {};
    case Kind::Type:
        if (!m_driver.window().firstResponder())
            return { false, "nothing takes typed text (no text field is active)" };
        m_driver.type(step.text);
        return {};
    case Kind::Wait:
        return waitFor(step, Until::Visible);
    case Kind::WaitGone:
        return waitFor(step, Until::Gone);
    case Kind::WaitEnabled:
        return waitFor(step, Until::Enabled);
    case Kind::Advance:
        m_driver.advance(step.seconds);
        return {};
    case Kind::Expect:
        if (!isVisible(step.text))
            return { false, quoted(step.text) + " is not visible" };
        return {};
    case Kind::Screenshot: {
        auto shot = m_driver.screenshot();
        if (shot.isError())
            return { false, shot.error().localizedDescription() };
        if (auto written = shot.value()->writePNG(step.text); written.isError())
            return { false, written.error().localizedDescription() };
        return {};
    }
    case Kind::Dump:
        return writeDump(step.text);
    }
    return { false, "unknown step" };
}

DriveRunner::Outcome DriveRunner::tapText(const DriveStep& step, bool longPress)
{
    const auto matches = m_driver.findVisible(step.text);
    if (matches.empty())
        return { false, quoted(step.text) + " is not visible" };
    for (const auto& view : matches) {
        if (!m_driver.isReachable(*view))
            continue;
        const tov::Point point = m_driver.tapPointOf(*view);
        if (longPress)
            m_driver.longPress(point, kLongPressSeconds);
        else
            m_driver.tap(point);
        return {};
    }
    auto hit = m_driver.hitTest(m_driver.tapPointOf(*matches.front()));
    return { false, quoted(step.text) + " is covered by " + (hit ? hit->className() : std::string("a view that takes no touches")) };
}

DriveRunner::Outcome DriveRunner::tapIndexed(const DriveStep& step)
{
    const bool bar = step.kind == DriveStep::Kind::TapBar;
    const auto views = bar ? m_driver.navigationBarItems(step.right) : m_driver.frontMostListCells();
    if (static_cast<size_t>(step.index) > views.size()) {
        if (bar) {
            if (!m_driver.frontMostNavigationBar())
                return { false, "no navigation bar is visible" };
            return { false, "the navigation bar has " + std::to_string(views.size()) + " item(s) on the " + (step.right ? "right" : "left") };
        }
        if (views.empty())
            return { false, "no cell of a table or collection view is visible" };
        return { false, "only " + std::to_string(views.size()) + " cell(s) are visible" };
    }
    const auto& view = views[step.index - 1];
    if (!m_driver.isReachable(*view)) {
        auto hit = m_driver.hitTest(m_driver.tapPointOf(*view));
        return { false, std::string(bar ? "the item" : "the cell") + " is covered by " + (hit ? hit->className() : std::string("a view that takes no touches")) };
    }
    m_driver.tap(m_driver.tapPointOf(*view));
    return {};
}

DriveRunner::Outcome DriveRunner::waitFor(const DriveStep& step, Until until)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const double clockStart = tov::RunLoop::main().now();
    auto done = [&] {
        switch (until) {
        case Until::Visible:
            return isVisible(step.text);
        case Until::Gone:
            return !isVisible(step.text);
        case Until::Enabled:
            return isEnabled(step.text);
        }
        return false;
    };
    while (true) {
        // Work other threads post reaches the main loop while it waits here.
        if (tov::RunLoop::main().runUntil(done, m_options.realTime ? kFrame : 0)) {
            // A screen that came (or went) finishes its transition, so that the next
            // step sees it at rest; if that undid it, the wait goes on.
            m_driver.runUntilAnimationsEnd(kSettleSeconds);
            if (done())
                return { true, "after " + seconds(std::round((tov::RunLoop::main().now() - clockStart) * 100) / 100) };
        }
        const double waited = tov::RunLoop::main().now() - clockStart;
        const double realWaited = std::chrono::duration<double>(Clock::now() - start).count();
        if (waited >= step.seconds - kClockSlack && (!m_options.realTime || realWaited >= step.seconds)) {
            const char* state = until == Until::Gone              ? " is still visible after "
                : until == Until::Enabled && isVisible(step.text) ? " is still disabled after "
                                                                  : " is not visible after ";
            return { false, quoted(step.text) + state + seconds(step.seconds) };
        }
        m_driver.advance(kFrame);
    }
}

DriveRunner::Outcome DriveRunner::writeDump(const std::string& path)
{
    // "x": never over an existing file.
    std::FILE* file = std::fopen(path.c_str(), "wx");
    if (!file)
        return { false, path + ": " + std::strerror(errno) };
    const std::string tree = m_driver.dump();
    const bool written = std::fwrite(tree.data(), 1, tree.size(), file) == tree.size();
    const int error = errno;
    if (std::fclose(file) != 0 || !written) {
        std::remove(path.c_str());
        return { false, path + ": " + std::strerror(written ? errno : error) };
    }
    return {};
}

bool DriveRunner::isVisible(const std::string& text) const
{
    return !m_driver.findVisible(text).empty();
}

bool DriveRunner::isEnabled(const std::string& text) const
{
    for (const auto& view : m_driver.findVisible(text)) {
        bool enabled = true;
        for (auto v = view; v && enabled; v = v->superview()) {
            if (const auto* control = dynamic_cast<const tov::Control*>(v.get()))
                enabled = control->isEnabled();
        }
        if (enabled)
            return true;
    }
    return false;
}

void DriveRunner::reportFailure(const DriveStep& step, const std::string& reason)
{
    m_failedLine = step.line;
    m_report << "tovanique: the drive stopped at line " << step.line << " (" << step.source << "): " << reason << "\n";
    m_report << "Visible:";
    const auto texts = m_driver.visibleTexts();
    if (texts.empty())
        m_report << " no text";
    for (size_t i = 0; i < texts.size(); ++i)
        m_report << (i ? ", " : " ") << quoted(texts[i]);
    m_report << "\nView tree:\n"
             << inertLines(m_driver.dump()) << std::flush;
}
