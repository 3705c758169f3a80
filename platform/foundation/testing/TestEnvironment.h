#pragma once

// Hooks that modules register to prepare and clean each test (a temporary device
// home, a fresh photo library...). Registered from static initialisers in a
// module's test support code; run in registration order at start, reverse at end.

#include <filesystem>
#include <functional>
#include <string>

namespace tov::test {

void addTestStartHook(std::function<void()> hook);
void addTestEndHook(std::function<void()> hook);
void runTestStartHooks();
void runTestEndHooks();

// Runs the main loop until predicate holds; fails the current test (and returns
// false) after wallTimeoutSeconds of real time instead of hanging.
bool runMainUntil(const std::function<bool()>& predicate, double wallTimeoutSeconds = 20.0);

// For conditions that need both worker results (real time) and timers (the virtual
// clock): runs the main loop until predicate holds, moving the clock on in steps of
// stepSeconds, virtualSeconds in all. The clock only moves while no worker task is in
// flight, so a worker's result always lands before the clock passes it by, however slow
// the machine; each step also gives threads of their own (a player's decoder) a slice
// of real time. A worker busy for a long stretch may be waiting on the clock itself:
// after kClockStallSeconds of it the clock moves one step anyway. Returns false once
// the budget is spent and the workers are idle, or after wallTimeoutSeconds; fails
// nothing itself (a test may run it out on purpose to let time pass).
constexpr double kClockStallSeconds = 2.0;
constexpr double kRealTimeSliceSeconds = 0.05;
bool runMainAndClockUntil(const std::function<bool()>& predicate, double virtualSeconds, double stepSeconds = 0.1,
    double wallTimeoutSeconds = 60.0);

// A file of the repository's own (an expected dump checked in next to its test). Not
// from __FILE__, which is relative or absolute depending on how the compiler was
// called (a compiler cache may rewrite it), while tests run in their build folder.
std::filesystem::path sourcePath(const std::string& relative);

// Waits, turning the main loop, until no task is queued or running on a global or
// serial queue, so nothing the test started still runs when its world is torn down.
// Fails the current test (and returns false) when work is left after
// wallTimeoutSeconds of real time. The test main calls it after every test, before the
// end hooks; fixtures call it before they remove what that work may still use.
bool waitForWorkers(double wallTimeoutSeconds = 30.0);

} // namespace tov::test
