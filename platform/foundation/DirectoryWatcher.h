#pragma once

// Watches one folder's entries over inotify: an entry created, deleted, moved in or
// out, renamed, or a file closed after writing. The callback runs on the main queue,
// at most once per main-loop turn however many events arrived in between. Watching
// stops when the watcher is destroyed (no callback runs after that, also none already
// posted), and ends quietly, with no further callback, when the folder itself is
// removed or moved away. The watcher holds only its callback: callers that serve a
// screen capture it weakly.
// Made and destroyed on the main thread; each watcher reads its events on a thread of
// its own, which the destructor stops and joins.

#include "platform/foundation/ErrorOr.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace tov {

class DirectoryWatcher {
public:
    using Callback = std::function<void()>;

    // Fails when the path is not a folder that can be watched.
    static ErrorOr<std::unique_ptr<DirectoryWatcher>> watch(const std::string& folder, Callback callback);
    ~DirectoryWatcher();

    DirectoryWatcher(const DirectoryWatcher&) = delete;
    DirectoryWatcher& operator=(const DirectoryWatcher&) = delete;

    const std::string& folder() const { return m_folder; }
    // False once the folder went away (or was moved): nothing more will be reported.
    bool isWatching() const { return !m_shared->ended.load(); }

private:
    struct Shared {
        // Main thread only.
        Callback callback;
        bool stopped { false };
        // Set by the reading thread, cleared by the main-queue block it posted.
        std::atomic<bool> pending { false };
        std::atomic<bool> ended { false };
    };

    DirectoryWatcher(std::string folder, int inotifyFd, int stopFd, Callback callback);
    static void readEvents(int inotifyFd, int stopFd, std::weak_ptr<Shared> shared);

    std::string m_folder;
    int m_inotifyFd;
    int m_stopFd;
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

} // namespace tov
