#pragma once

// The import command run in a process of its own (tests/helpers/ImportChild.cpp),
// for tests that need a second process: two imports into one library at once, an
// import killed half-way, an import without root's power to read anything. The
// child's standard output is read through a pipe; its standard error is the test's.

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov::test {

class ImportProcess {
public:
    // Starts the import into the device at home. With asUser, the child drops to that
    // user and group before it starts (the test must be running as root).
    static std::unique_ptr<ImportProcess> start(const std::string& home, const std::vector<std::string>& paths, std::optional<uid_t> asUser = std::nullopt)
    {
        // Everything the child needs is made before fork: between fork and exec a
        // threaded process may only make async-signal-safe calls.
        std::vector<std::string> arguments { TOV_PHOTOS_IMPORT_CHILD, home };
        arguments.insert(arguments.end(), paths.begin(), paths.end());
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return nullptr;
        pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            if (asUser && (::setgroups(0, nullptr) != 0 || ::setgid(*asUser) != 0 || ::setuid(*asUser) != 0))
                ::_exit(126);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        if (pid < 0) {
            ::close(fds[0]);
            return nullptr;
        }
        return std::unique_ptr<ImportProcess>(new ImportProcess(pid, fds[0]));
    }

    ~ImportProcess()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            (void)wait();
        }
        ::close(m_out);
    }

    // The next line the child printed, or nothing once its output has ended.
    std::optional<std::string> readLine()
    {
        while (true) {
            if (auto newline = m_buffer.find('\n'); newline != std::string::npos) {
                std::string line = m_buffer.substr(0, newline);
                m_buffer.erase(0, newline + 1);
                return line;
            }
            char chunk[4096];
            ssize_t count = ::read(m_out, chunk, sizeof chunk);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return std::nullopt;
            m_buffer.append(chunk, static_cast<size_t>(count));
        }
    }

    std::vector<std::string> readAllLines()
    {
        std::vector<std::string> lines;
        while (auto line = readLine())
            lines.push_back(*line);
        return lines;
    }

    void kill(int signal) { ::kill(m_pid, signal); }

    // Whether the child has ended (without waiting for it).
    bool hasEnded()
    {
        if (m_pid <= 0)
            return true;
        int status = 0;
        pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
        if (ended != m_pid)
            return false;
        m_pid = -1;
        m_status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
        return true;
    }

    // Waits for the child's end: its exit status, or 128 + the signal that ended it.
    int wait()
    {
        if (m_pid <= 0)
            return m_status;
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) { }
        m_pid = -1;
        m_status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
        return m_status;
    }

private:
    ImportProcess(pid_t pid, int out)
        : m_pid(pid)
        , m_out(out)
    {
    }

    pid_t m_pid;
    int m_out;
    int m_status { -1 };
    std::string m_buffer;
};

} // namespace tov::test
