/*
 * Turns a path into an argument vector, starts the opener with it and reports the outcome through
 * one shared closure, finish. A bad path or a failed spawn is reported at once; otherwise a
 * global-queue task waits for the child, so the calling thread doesn't block on it.
 */
#include "platform/ui/DefaultAppLauncher.h"

#include "platform/foundation/DispatchQueue.h"

#include <cerrno>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace tov {

namespace {

std::vector<std::string>& opener()
{
    static std::vector<std::string> command { "xdg-open" };
    return command;
}

}

void DefaultAppLauncher::setOpener(std::vector<std::string> command)
{
    opener() = command.empty() ? std::vector<std::string> { "xdg-open" } : std::move(command);
}

void DefaultAppLauncher::open(const std::string& path, Completion completion)
{
    // Even the early failures go through the main queue's async, so callers get their result the
    // same way on every path. An unset completion is skipped.
    auto finish = [completion](ErrorOr<void> result) {
        DispatchQueue::main()->async([completion, result] {
            if (completion)
                completion(result);
        });
    };
    std::error_code ec;
    // An absolute path starts with "/", so the program never mistakes it for an option.
    const std::string absolute = std::filesystem::absolute(path, ec).string();
    if (ec || path.empty()) {
        finish(Error::make(kErrorDomain, 1, "The file's path cannot be used: " + path));
        return;
    }
    std::vector<std::string> args = opener();
    args.push_back(absolute);
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not change or go away before the
    // spawn.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int err = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    // posix_spawnp returns the error number itself, so errno is not read here.
    if (err != 0) {
        finish(Error::fromErrno(err, args.front()));
        return;
    }
    const std::string program = args.front();
    DispatchQueue::global()->async([pid, program, finish] {
        int status = 0;
        pid_t waited;
        do {
            waited = waitpid(pid, &status, 0);
        } while (waited < 0 && errno == EINTR);
        if (waited < 0) {
            finish(Error::fromErrno(errno, program));
            return;
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            finish({});
            return;
        }
        // A child ended by a signal has no exit status, so it gets 128 plus the signal number:
        // signal 9 gives 137, while a plain exit with 3 stays 3.
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        finish(Error::make(kErrorDomain, code, program + " could not open the file (status " + std::to_string(code) + ")"));
    });
}

} // namespace tov
