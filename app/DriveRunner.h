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

#include "app/DriveScript.h"

#include <iosfwd>
#include <string>

namespace tov {
class UITestDriver;
}

class DriveRunner {
public:
    struct Options {
        // Off in tests of the runner itself, whose work all runs on the main loop:
        // waits then use the virtual clock only and never sleep.
        bool realTime { true };
    };

    DriveRunner(tov::UITestDriver& driver, std::ostream& out, std::ostream& report, Options options);
    DriveRunner(tov::UITestDriver& driver, std::ostream& out, std::ostream& report)
        : DriveRunner(driver, out, report, Options {})
    {
    }

    // True when every step passed.
    bool run(const DriveScript& script);
    // The line of the step that failed (0 while none has).
    int failedLine() const { return m_failedLine; }

private:
    // A failure's reason, or a note for the step's line (empty when there is none).
    struct Outcome {
        bool passed { true };
        std::string message;
    };

    Outcome perform(const DriveStep& step);
    Outcome tapText(const DriveStep& step, bool longPress);
    Outcome tapIndexed(const DriveStep& step);
    enum class Until { Visible,
        Gone,
        Enabled };
    Outcome waitFor(const DriveStep& step, Until until);
    Outcome writeDump(const std::string& path);
    bool isVisible(const std::string& text) const;
    // Visible, and a finger's tap on it would be taken: not in a disabled control.
    bool isEnabled(const std::string& text) const;
    void reportFailure(const DriveStep& step, const std::string& reason);

    tov::UITestDriver& m_driver;
    std::ostream& m_out;
    std::ostream& m_report;
    Options m_options;
    int m_failedLine { 0 };
};
