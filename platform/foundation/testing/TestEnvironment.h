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

} // namespace tov::test
