#pragma once

// Hands a file to the desktop's default application for it: runs xdg-open (or the
// program tests set) with the file's absolute path as its only argument, through
// posix_spawn with an argument vector, never through a shell, so that no file name
// can change what runs. The program's exit is awaited on a global queue; the
// completion runs on the main queue and reports success only for exit status 0.
// Static; the opener setting is main-thread only.

#include "platform/foundation/ErrorOr.h"

#include <functional>
#include <string>
#include <vector>

namespace tov {

class DefaultAppLauncher {
public:
    using Completion = std::function<void(ErrorOr<void>)>;

    static inline constexpr const char* kErrorDomain = "DefaultAppLauncherErrorDomain";

    static void open(const std::string& path, Completion completion);
    // The program and leading arguments (found on PATH); empty restores xdg-open.
    static void setOpener(std::vector<std::string> command);
};

} // namespace tov
