#include "tools/InterruptWatcher.h"

#include "platform/foundation/StagedFile.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <pthread.h>
#include <thread>
#include <unistd.h>

void InterruptWatcher::start(std::string toolName)
{
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : { SIGINT, SIGTERM, SIGHUP })
        sigaddset(&signals, signal);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals, toolName = std::move(toolName)] {
        int signal = 0;
        if (sigwait(&signals, &signal) != 0)
            return;
        // A second signal now takes its default action: the user insists.
        for (int each : { SIGINT, SIGTERM, SIGHUP })
            std::signal(each, SIG_DFL);
        pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
        tov::StagedFile::removeStagingFilesOfThisProcess();
        std::fprintf(stderr, "%s: stopped by SIG%s; no partial output is left\n", toolName.c_str(), sigabbrev_np(signal));
        std::fflush(stderr);
        // No destructors: worker threads may still be writing to the removed files.
        _exit(128 + signal);
    }).detach();
}

void InterruptWatcher::sweepLeftoversBeside(const std::string& outputPath)
{
    auto folder = std::filesystem::path(outputPath).parent_path();
    tov::StagedFile::sweepStale(folder.empty() ? "." : folder, false);
    // A run into a folder that exists stages inside it.
    std::error_code error;
    if (std::filesystem::is_directory(outputPath, error))
        tov::StagedFile::sweepStale(outputPath, false);
}
