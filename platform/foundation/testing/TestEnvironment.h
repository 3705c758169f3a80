#pragma once

// Hooks that modules register to prepare and clean each test (a temporary device
// home, a fresh photo library...). Registered from static initialisers in a
// module's test support code; run in registration order at start, reverse at end.

#include <functional>

namespace tov::test {

void addTestStartHook(std::function<void()> hook);
void addTestEndHook(std::function<void()> hook);
void runTestStartHooks();
void runTestEndHooks();

// Runs the main loop until predicate holds; fails the current test (and returns
// false) after wallTimeoutSeconds of real time instead of hanging.
bool runMainUntil(const std::function<bool()>& predicate, double wallTimeoutSeconds = 20.0);

// Waits, turning the main loop, until no task is queued or running on a global or
// serial queue, so nothing the test started still runs when its world is torn down.
// Fails the current test (and returns false) when work is left after
// wallTimeoutSeconds of real time. The test main calls it after every test, before the
// end hooks; fixtures call it before they remove what that work may still use.
bool waitForWorkers(double wallTimeoutSeconds = 30.0);

} // namespace tov::test
