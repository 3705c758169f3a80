#pragma once

// Lets a developer tool end cleanly on Ctrl-C, SIGTERM or SIGHUP: the signals are
// blocked in every thread and taken by one thread of the watcher's own, which
// removes the staging files of the outputs still being written (their final names
// were never written) and exits with 128 + the signal's number. A second signal
// while that runs ends the process at once; SIGKILL cannot be caught at all, and
// what it leaves the tool's next start sweeps away.

#include <string>

class InterruptWatcher {
public:
    // Call first in main, before any thread starts, so that every thread inherits the
    // blocked signals. toolName prefixes the one line printed on interruption.
    static void start(std::string toolName);
    // Removes what earlier runs left in the output's folder when they were killed
    // while writing (staging files of processes that are gone), and inside the output
    // when it is a folder that exists (where a run into it stages).
    static void sweepLeftoversBeside(const std::string& outputPath);
};
