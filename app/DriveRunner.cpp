/*
 * Carries out a script step by step through the UI test driver and stops at the first step that
 * fails. Steps that name a text look their views up through `findVisible`, act on a point the
 * driver gives for the view, and return an outcome that `run` prints. Steps that wait or check may
 * also trigger an audit when the screen has changed. Audit findings collect across steps and fail
 * the run only at its end, whereas a failed step ends it with a list of the visible texts and the
 * view tree.
 */
#include "app/DriveRunner.h"

#include "platform/foundation/DisplayText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Control.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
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
// A drag that puts content at a place rests there before lifting, longer than the
// last stretch of movement a lift's fling speed is measured over.
constexpr double kPlacingHoldSeconds = 0.25;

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
        // Bytes from 0x80 up pass unchanged, so UTF-8 text stays whole, and line breaks stay
        // because the tree is printed over many lines. An escape byte comes out as the four
        // characters \x1B, which with the terminator fill the buffer of 5.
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

// The driver and both streams are kept as references, so they must outlive the runner.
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
    int performed = 0;
    for (const DriveStep& step : script.steps()) {
        // Checked before a step starts: with a limit of 2 the third step isn't performed. A limit
        // of 0 or less means none. The break leads to the findings check below, so a run stopped
        // this way can still fail.
        if (m_options.stopAfterStep > 0 && performed == m_options.stopAfterStep) {
            m_out << "stopped after step " << performed << ", as asked" << std::endl;
            break;
        }
        ++performed;
        // Work left over from the previous step finishes first, so that this one acts on the
        // resulting screen.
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
        auditIfScreenChanged(step);
    }
    // Findings don't stop the script, so every step may have passed and the run still return
    // false. `m_failedLine` stays 0 in that case.
    if (m_findings > 0) {
        m_report << "tovanique: the audit found " << m_findings << " problem(s) on " << m_audits << " screen(s)" << std::endl;
        return false;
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
    case Kind::TapNear:
    case Kind::LongPressNear:
        return tapNear(step);
    case Kind::TapBar:
    case Kind::TapCell:
        return tapIndexed(step);
    // A drag that names a view starts from that view; one without a text gives its own start point
    // and shares the bounds check with the tap.
    case Kind::Drag:
        if (!step.text.empty())
            return dragView(step);
        [[fallthrough]];
    case Kind::TapPoint: {
        // Only the start has to be on the screen; a drag may end outside it.
        if (!m_driver.window().bounds().contains(step.point))
            return { false, pointText(step.point) + " is off the screen" };
        // The number of moves is the duration in frames, rounded up, but at least 10: 0.5 s gives
        // 30 moves, while 0.1 s would give about 6 and is raised to 10.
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
    case Kind::ClearText: {
        auto field = m_driver.window().firstResponder();
        if (!field)
            return { false, "no text field is active" };
        // One backspace a character (UTF-8 lead bytes), as a user empties a field.
        const std::string text = field->visibleText();
        // Bytes of the form 10xxxxxx continue a character and aren't counted. "é" is 0xC3 0xA9,
        // and only the first byte counts, so it takes one backspace and not two.
        const auto characters = std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
        m_driver.type(std::string(static_cast<size_t>(characters), '\b'));
        return {};
    }
    case Kind::Wait:
        return waitFor(step, Until::Visible);
    case Kind::WaitGone:
        return waitFor(step, Until::Gone);
    case Kind::WaitEnabled:
        return waitFor(step, Until::Enabled);
    case Kind::Advance:
        m_driver.advance(step.seconds);
        return {};
    // Looks once and doesn't wait, unlike the wait steps, so the text has to be there already.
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
    case Kind::Audit:
        return audit(step);
    }
    return { false, "unknown step" };
}

DriveRunner::Outcome DriveRunner::tapText(const DriveStep& step, bool longPress)
{
    auto matches = findVisible(step.text);
    // Segment titles are tried only when no view shows the text, and only for a plain tap, so a
    // long press on one fails as not visible.
    if (matches.empty() && !longPress) {
        if (auto segment = visibleSegment(step.text)) {
            m_driver.tap(*segment);
            return { true, "tapped the segment" };
        }
    }
    if (matches.empty())
        return { false, quoted(step.text) + " is not visible" };
    // With an index of 1 the matches are tried in order and the first one a touch can reach is
    // used. A higher index narrows the list to that one match, so a covered second match fails
    // instead of passing the touch to another.
    if (step.index > 1) {
        if (static_cast<size_t>(step.index) > matches.size())
            return { false, quoted(step.text) + " is visible " + std::to_string(matches.size()) + " time(s), not " + std::to_string(step.index) };
        matches = { matches[step.index - 1] };
    }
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
    // Each candidate was covered. The message names what lies over the first of them.
    auto hit = m_driver.hitTest(m_driver.tapPointOf(*matches.front()));
    return { false, quoted(step.text) + " is covered by " + (hit ? hit->className() : std::string("a view that takes no touches")) };
}

DriveRunner::Outcome DriveRunner::dragView(const DriveStep& step)
{
    const auto matches = findVisible(step.text);
    if (matches.empty())
        return { false, quoted(step.text) + " is not visible" };
    const tov::View& view = *matches.front();
    // The offset is in points unless an axis is marked as a percentage. The axes are treated
    // separately, so one may be a percentage while the other stays in points.
    tov::Point offset = step.to;
    if (step.toXPercent || step.toYPercent) {
        // What a percentage is of: how far a scroll view's content moves, which a
        // wider screen may stretch differently from the view itself; else the view.
        tov::Size whole = view.bounds().size;
        // For a scroll view the whole is the distance between its lowest and highest offset: from
        // 0 to 1200 a drag of 50 percent moves 600 points, whatever the height of the view.
        if (const auto* scroll = dynamic_cast<const tov::ScrollView*>(&view)) {
            const tov::Point lowest = scroll->minimumContentOffset(), highest = scroll->maximumContentOffset();
            whole = { highest.x - lowest.x, highest.y - lowest.y };
        }
        // Content that fits its scroll view has no distance to scroll, and a percentage of it
        // would be a drag that goes nowhere yet passes. Only the axes that use a percentage are
        // checked.
        if ((step.toXPercent && !(whole.width > 0)) || (step.toYPercent && !(whole.height > 0)))
            return { false, quoted(step.text) + " has no extent to take a percentage of along that axis" };
        if (step.toXPercent)
            offset.x = step.to.x / 100 * whole.width;
        if (step.toYPercent)
            offset.y = step.to.y / 100 * whole.height;
    }
    const tov::Point from = m_driver.tapPointOf(view);
    // Only a drag given in percent rests before lifting. One given in points lifts straight away
    // and may set off a fling.
    m_driver.drag(from, { from.x + offset.x, from.y + offset.y }, step.seconds,
        std::max(kFewestDragMoves, static_cast<int>(std::ceil(step.seconds / kFrame))),
        step.toXPercent || step.toYPercent ? kPlacingHoldSeconds : 0);
    return {};
}

// The text serves as a landmark: the touch goes to the control the driver finds nearest to it, and
// the outcome says which control that was, since the script doesn't name it.
DriveRunner::Outcome DriveRunner::tapNear(const DriveStep& step)
{
    const auto matches = findVisible(step.text);
    if (matches.empty())
        return { false, quoted(step.text) + " is not visible" };
    if (static_cast<size_t>(step.index) > matches.size())
        return { false, quoted(step.text) + " is visible " + std::to_string(matches.size()) + " time(s), not " + std::to_string(step.index) };
    // Indexes in steps count from 1. Only the upper bound is checked above, so the step must bring
    // at least 1.
    auto control = m_driver.nearestControlTo(*matches[step.index - 1]);
    if (!control)
        return { false, "no control a touch reaches is visible near " + quoted(step.text) };
    if (!m_driver.isReachable(*control)) {
        auto hit = m_driver.hitTest(m_driver.tapPointOf(*control));
        return { false, tov::ScreenAudit::describe(*control) + " near " + quoted(step.text) + " is covered by " + (hit ? hit->className() : std::string("a view that takes no touches")) };
    }
    if (step.kind == DriveStep::Kind::LongPressNear) {
        m_driver.longPress(m_driver.tapPointOf(*control), kLongPressSeconds);
        return { true, "held " + tov::ScreenAudit::describe(*control) };
    }
    m_driver.tap(m_driver.tapPointOf(*control));
    return { true, "tapped " + tov::ScreenAudit::describe(*control) };
}

DriveRunner::Outcome DriveRunner::tapIndexed(const DriveStep& step)
{
    const bool bar = step.kind == DriveStep::Kind::TapBar;
    const auto views = bar ? m_driver.navigationBarItems(step.right) : m_driver.frontMostListCells();
    // The message depends on why the index is too high: no bar at all, too few items on that side,
    // no cells, or too few cells.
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

// Tests the condition first and moves the clock one frame only if it doesn't hold, so a condition
// that is already met passes without using up the limit. Even a wait of 0 s gets one look before
// it fails.
DriveRunner::Outcome DriveRunner::waitFor(const DriveStep& step, Until until)
{
    using Clock = std::chrono::steady_clock;
    // Two clocks are kept: the run loop's, which `advance` moves, and the real one, for work on
    // other threads that takes actual time.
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
            // Looks again after the transition, because a view may have been visible only on its
            // way out. The reported time is rounded to hundredths, so 1.2345 becomes 1.23 s.
            if (done())
                return { true, "after " + seconds(std::round((tov::RunLoop::main().now() - clockStart) * 100) / 100) };
        }
        const double waited = tov::RunLoop::main().now() - clockStart;
        const double realWaited = std::chrono::duration<double>(Clock::now() - start).count();
        // In real-time mode both clocks must have run out before the wait fails; otherwise the run
        // loop's clock decides alone. The slack belongs to that clock only, whose value is a sum
        // of frame steps.
        if (waited >= step.seconds - kClockSlack && (!m_options.realTime || realWaited >= step.seconds)) {
            // When waiting for an enabled control, the reason separates a view that is there but
            // disabled from one that isn't visible at all.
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
    // Returns without removing anything: the open may have failed because the file already exists,
    // and that file isn't ours to delete.
    if (!file)
        return { false, path + ": " + std::strerror(errno) };
    const std::string tree = m_driver.dump();
    const bool written = std::fwrite(tree.data(), 1, tree.size(), file) == tree.size();
    // Saved now, because `fclose` may overwrite `errno`. If the write succeeded and only the
    // closing failed, the current `errno` is the one to report.
    const int error = errno;
    if (std::fclose(file) != 0 || !written) {
        // This call created the file, so a partly written dump can be removed. Left in place, it
        // would also make a repeat of the step fail.
        std::remove(path.c_str());
        return { false, path + ": " + std::strerror(written ? errno : error) };
    }
    return {};
}

// Matches of the exact text come first and those of its variants after them, and step indexes
// count through the combined list. Class names are tried only when no view shows the exact text,
// and a class match ends the search before the variants.
std::vector<std::shared_ptr<tov::View>> DriveRunner::findVisible(const std::string& text) const
{
    auto matches = m_driver.findVisible(text);
    // Views that show no text (a timeline) are found by their class.
    if (matches.empty()) {
        matches = m_driver.findAll([&](const tov::View& view) { return view.className() == text && !m_driver.visibleRectOf(view).isEmpty(); });
        if (!matches.empty())
            return matches;
    }
    if (m_options.textVariants) {
        for (const auto& variant : m_options.textVariants(text)) {
            if (variant == text)
                continue;
            auto more = m_driver.findVisible(variant);
            matches.insert(matches.end(), more.begin(), more.end());
        }
    }
    return matches;
}

// Gives the centre of the first segment whose title equals the text or one of its variants,
// converted to window coordinates because that is where the driver taps.
std::optional<tov::Point> DriveRunner::visibleSegment(const std::string& text) const
{
    std::vector<std::string> titles { text };
    if (m_options.textVariants) {
        for (auto& variant : m_options.textVariants(text))
            titles.push_back(std::move(variant));
    }
    for (const auto& view : m_driver.findAll([&](const tov::View& v) { return dynamic_cast<const tov::SegmentedControl*>(&v) && !m_driver.visibleRectOf(v).isEmpty(); })) {
        // The search above kept only segmented controls, so the type is already known here.
        auto& control = static_cast<tov::SegmentedControl&>(*view);
        for (int64_t i = 0; i < control.numberOfSegments(); ++i) {
            if (std::find(titles.begin(), titles.end(), control.titleForSegmentAtIndex(i)) != titles.end())
                return control.convertPointToView(control.rectForSegmentAtIndex(i).center(), &m_driver.window());
        }
    }
    return std::nullopt;
}

bool DriveRunner::isVisible(const std::string& text) const
{
    return !findVisible(text).empty();
}

// Identifies a screen by its front controller and the shown views directly under the window and
// under that controller's view. The pointers serve for comparison only and are never followed, so
// they may outlast their views. A change deeper in the tree doesn't alter the signature.
std::vector<const void*> DriveRunner::screenSignature() const
{
    std::vector<const void*> signature;
    // A HUD may stay in the tree, faded out, between its showings.
    auto addShown = [&](const std::vector<std::shared_ptr<tov::View>>& views) {
        for (const auto& view : views) {
            // A HUD at alpha 0 is left out, so its appearing changes the signature and counts as a
            // new screen.
            if (!view->isHidden() && view->alpha() >= 0.01)
                signature.push_back(view.get());
        }
    };
    auto front = m_driver.frontScreen();
    signature.push_back(front.get());
    addShown(m_driver.window().subviews());
    // Asks only for a view that is already loaded, so that taking the signature doesn't itself
    // load one.
    if (front && front->viewIfLoaded())
        addShown(front->viewIfLoaded()->subviews());
    return signature;
}

void DriveRunner::auditIfScreenChanged(const DriveStep& step)
{
    using Kind = DriveStep::Kind;
    if (!m_options.auditEachScreen)
        return;
    // Right after a tap or a drag the next screen may still be moving in, so only steps that wait,
    // check or let time pass start an audit.
    if (step.kind != Kind::Wait && step.kind != Kind::WaitGone && step.kind != Kind::Expect && step.kind != Kind::Advance)
        return;
    // Only the last audited screen is remembered. Going from a list to a sheet and back therefore
    // makes three audits.
    if (screenSignature() == m_auditedSignature)
        return;
    const Outcome outcome = audit(step);
    m_out << "line " << step.line << ": audit of the new screen: " << outcome.message << std::endl;
}

DriveRunner::Outcome DriveRunner::audit(const DriveStep& step)
{
    m_driver.runUntilIdle();
    // Stored for audits the script asks for as well, so the next wait on the same screen doesn't
    // repeat one.
    m_auditedSignature = screenSignature();
    ++m_audits;
    auto front = m_driver.frontScreen();
    const std::string screen = front ? tov::ScreenAudit::screenName(*front) : std::string("Window");
    const auto found = m_driver.audit(m_options.audit);
    // A screen audited again (back from a sheet) repeats its findings: each is
    // reported once.
    for (const auto& finding : found) {
        // `insert` reports whether the text is new. A known finding is neither printed nor counted
        // again, so `m_findings` holds distinct findings, while the outcome and the index give the
        // full number for each audit.
        if (!m_reported.insert(finding.toString()).second)
            continue;
        m_report << "audit: line " << step.line << ": " << finding.toString() << std::endl;
        ++m_findings;
    }

    std::string photo;
    if (!m_options.screensFolder.empty()) {
        std::ostringstream name;
        // The number is padded to three digits so that the files sort in audit order: the 7th
        // audit of a screen named Home gives 007-Home.png.
        name << std::setw(3) << std::setfill('0') << m_audits << "-" << screen << ".png";
        photo = name.str();
        const std::string path = (std::filesystem::path(m_options.screensFolder) / photo).string();
        auto shot = m_driver.screenshot();
        // A picture that can't be taken or written doesn't fail the audit. Its row in the index is
        // still added, with the last column empty.
        if (shot.isError() || shot.value()->writePNG(path).isError())
            photo.clear();
        std::ofstream index(std::filesystem::path(m_options.screensFolder) / "screens.tsv", std::ios::app);
        index << m_audits << "\t" << step.line << "\t" << screen << "\t" << found.size() << "\t" << photo << "\n";
    }
    // An audit's findings fail the run at its end, not the step: the script goes on
    // to audit the screens after it.
    return { true, screen + (found.empty() ? ": passed" : ": " + std::to_string(found.size()) + " finding(s)") };
}

// One enabled match is enough. A view counts as enabled when it and every control above it are, so
// a label inside a disabled button is disabled, and a text under no control is enabled. A text
// that isn't visible gives false, which keeps a wait going.
bool DriveRunner::isEnabled(const std::string& text) const
{
    for (const auto& view : findVisible(text)) {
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

// Keeps the line of the failed step and describes the screen as it is at that moment, so that a
// wrong text in the script can be compared with what was really there. The stream is flushed so
// that the report is passed on before `run` returns.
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
