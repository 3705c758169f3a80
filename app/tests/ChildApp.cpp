/*
 * Starts the built executable with posix_spawn, polls until it ends, and hands its exit status,
 * output and run time back to a test. drive() writes the script and builds the arguments, then
 * goes through run(), which takes its environment from childEnvironment() and collects the output
 * with readFile(). Nothing is kept between calls but the files in the folder, and the next run
 * there overwrites stdout.txt and stderr.txt.
 */
#include "ChildApp.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Longer than any run here takes on a loaded machine; a hung app is killed.
constexpr auto kChildTimeLimit = std::chrono::seconds(120);

// Names are matched by prefix, so "LANG" drops LANGUAGE too. With the inherited LC_ variables
// gone, the LC_ALL=C added last has no rival.
std::vector<std::string> childEnvironment()
{
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        if (variable.rfind("TOVANIQUE_", 0) == 0 || variable.rfind("LC_", 0) == 0 || variable.rfind("LANG", 0) == 0)
            continue;
        variables.push_back(variable);
    }
    variables.push_back("LC_ALL=C");
    return variables;
}

}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string ChildApp::readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ChildApp::Result ChildApp::run(const std::vector<std::string>& arguments, const fs::path& folder, const std::string& input)
{
    std::vector<std::string> argvStrings { TOVANIQUE_EXECUTABLE };
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into argvStrings, which must therefore stay unchanged until the spawn.
    for (auto& argument : argvStrings)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = childEnvironment();
    std::vector<char*> envp;
    for (auto& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    const fs::path outPath = folder / "stdout.txt";
    const fs::path errPath = folder / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string inputPath = input.empty() ? std::string("/dev/null") : (folder / input).string();
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inputPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Actions run in the order added: with the opens first, a relative folder is resolved from the
    // test's own directory, not from inside itself.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    Result result;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // posix_spawn returns the error number instead of setting errno; the result keeps status
        // -1.
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(spawned);
        return result;
    }
    int status = 0;
    while (true) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (std::chrono::steady_clock::now() - start > kChildTimeLimit) {
            kill(child, SIGKILL);
            // Blocks until the killed child is reaped. Its status then normally shows SIGKILL, so
            // a timeout also reports the signal failure below.
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the app did not finish within " << kChildTimeLimit.count() << " s";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    if (WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    else
        ADD_FAILURE() << "the app ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n"
                      << result.out << result.err;
    return result;
}

ChildApp::Result ChildApp::drive(const fs::path& device, const std::string& script, const fs::path& folder,
    const std::vector<std::string>& deviceSettings)
{
    // The temporary stream closes at the end of this statement, so the script is written out
    // before the child starts.
    std::ofstream(folder / "script.txt") << script;
    std::vector<std::string> arguments { "--home", device.string() };
    for (const auto& setting : deviceSettings) {
        arguments.push_back("--device");
        arguments.push_back(setting);
    }
    arguments.push_back("--drive");
    // The bare name works because the child runs in folder; a relative device path is resolved
    // there too.
    arguments.push_back("script.txt");
    return run(arguments, folder);
}
