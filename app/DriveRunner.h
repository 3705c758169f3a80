#pragma once

// Runs a parsed drive script against the app through the toolkit's test driver, one
// step after the other, printing one line per step. The first step that fails stops
// the run; the report names its line and lists what was visible and the view tree.
// Main thread only; the caller holds the driver and the streams for the run.
//
// Waiting: the main loop runs on a virtual clock (timers and animations move only
// when the driver advances it), while workers such as an export take real time. A
// wait therefore advances the clock a frame at a time and gives the workers a
// frame of real time between, until both clocks have passed the wait's time.
//
// Auditing: an `audit` step, and with auditEachScreen every step that lets the
// screen settle (a wait, an expect, an advance) after which the screen in front
// changed, checks the window as a user sees it (ScreenAudit). Each finding is
// reported and the run goes on, so that one flow audits every screen it reaches;
// a run with any finding fails at its end.

#include "app/DriveScript.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/ScreenAudit.h"

#include <functional>
#include <iosfwd>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tov {
class UITestDriver;
class View;
}

class DriveRunner {
public:
    struct Options {
        // Off in tests of the runner itself, whose work all runs on the main loop:
        // waits then use the virtual clock only and never sleep.
        bool realTime { true };
        // Audits every screen the script reaches, not only at its audit steps.
        bool auditEachScreen { false };
        // What the audits look for and what they accept.
        tov::ScreenAudit::Options audit;
        // A folder every audited screen is photographed into ("NNN-Screen.png"),
        // listed in its screens.tsv (number, line, screen, findings, file); empty
        // for none.
        std::string screensFolder;
        // Ends the run after this many steps (the app then quits as asked); 0 runs
        // them all.
        int stopAfterStep { 0 };
        // Other texts a script's text also stands for (its translation in the
        // run's language), so that one script drives the app in every language.
        std::function<std::vector<std::string>(const std::string&)> textVariants;
    };

    DriveRunner(tov::UITestDriver& driver, std::ostream& out, std::ostream& report, Options options);
    DriveRunner(tov::UITestDriver& driver, std::ostream& out, std::ostream& report)
        : DriveRunner(driver, out, report, Options {})
    {
    }

    // True when every step run passed and no audit found anything.
    bool run(const DriveScript& script);
    // The line of the step that failed (0 while none has).
    int failedLine() const { return m_failedLine; }
    int auditedScreens() const { return m_audits; }
    int findings() const { return m_findings; }

private:
    // A failure's reason, or a note for the step's line (empty when there is none).
    struct Outcome {
        bool passed { true };
        std::string message;
    };

    Outcome perform(const DriveStep& step);
    Outcome tapText(const DriveStep& step, bool longPress);
    Outcome tapNear(const DriveStep& step);
    Outcome dragView(const DriveStep& step);
    Outcome tapIndexed(const DriveStep& step);
    enum class Until { Visible,
        Gone,
        Enabled };
    Outcome waitFor(const DriveStep& step, Until until);
    Outcome writeDump(const std::string& path);
    Outcome audit(const DriveStep& step);
    // After a step that lets the screen settle, an audit when the screen changed.
    void auditIfScreenChanged(const DriveStep& step);
    // What identifies the screen a user sees: the controller in front and the views
    // laid over it (a HUD, a sheet, the keyboard).
    std::vector<const void*> screenSignature() const;
    std::vector<std::shared_ptr<tov::View>> findVisible(const std::string& text) const;
    // The centre of a visible segment titled with the text (a segment is no view).
    std::optional<tov::Point> visibleSegment(const std::string& text) const;
    bool isVisible(const std::string& text) const;
    // Visible, and a finger's tap on it would be taken: not in a disabled control.
    bool isEnabled(const std::string& text) const;
    void reportFailure(const DriveStep& step, const std::string& reason);

    tov::UITestDriver& m_driver;
    std::ostream& m_out;
    std::ostream& m_report;
    Options m_options;
    int m_failedLine { 0 };
    int m_audits { 0 };
    int m_findings { 0 };
    std::vector<const void*> m_auditedSignature;
    std::set<std::string> m_reported;
};
