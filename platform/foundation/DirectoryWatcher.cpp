/*
 * Watches one folder through inotify on a thread of its own and runs a callback on the main queue
 * when the listing changes. watch() opens the descriptors, the constructor starts readEvents() on
 * them, and the destructor wakes and joins that thread before closing them. The thread and the
 * blocks it posts keep only weak pointers to the shared state, so a late block finds it gone and
 * does nothing.
 */
#include "platform/foundation/DirectoryWatcher.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"

#include <cerrno>
#include <climits>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace tov {

namespace {

// What changes the folder's listing: entries coming, going or renamed, and a file
// finished writing (its size and date change what a list shows).
constexpr uint32_t kEntryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE;
// The folder itself went away: the watch is over.
constexpr uint32_t kFolderGoneEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

}

ErrorOr<std::unique_ptr<DirectoryWatcher>> DirectoryWatcher::watch(const std::string& folder, Callback callback)
{
    TOV_ASSERT_MAIN_THREAD("DirectoryWatcher::watch");
    // Must not block: readEvents() reads until nothing is left, and a blocking read there would
    // never get back to poll() to see the stop signal.
    int inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotifyFd < 0)
        return Error::fromErrno(errno, folder);
    if (inotify_add_watch(inotifyFd, folder.c_str(), kEntryEvents | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK) < 0) {
        // Saved first because close() may overwrite errno.
        int err = errno;
        close(inotifyFd);
        return Error::fromErrno(err, folder);
    }
    int stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd < 0) {
        int err = errno;
        close(inotifyFd);
        return Error::fromErrno(err, folder);
    }
    return std::unique_ptr<DirectoryWatcher>(new DirectoryWatcher(folder, inotifyFd, stopFd, std::move(callback)));
}

DirectoryWatcher::DirectoryWatcher(std::string folder, int inotifyFd, int stopFd, Callback callback)
    : m_folder(std::move(folder))
    , m_inotifyFd(inotifyFd)
    , m_stopFd(stopFd)
    , m_shared(std::make_shared<Shared>())
{
    // Set before the thread starts, so the thread cannot meet a half-written callback.
    m_shared->callback = std::move(callback);
    m_thread = std::thread(readEvents, m_inotifyFd, m_stopFd, std::weak_ptr<Shared>(m_shared));
}

DirectoryWatcher::~DirectoryWatcher()
{
    TOV_ASSERT_MAIN_THREAD("DirectoryWatcher::~DirectoryWatcher");
    // A block already posted may still come: it finds the watcher stopped.
    m_shared->stopped = true;
    uint64_t one = 1;
    // Makes the stop descriptor readable, which wakes a poll() that waits without a timeout.
    [[maybe_unused]] auto written = write(m_stopFd, &one, sizeof one);
    // Must come before the closes: a thread still running could otherwise poll a descriptor number
    // already reused for something else.
    m_thread.join();
    close(m_inotifyFd);
    close(m_stopFd);
}

void DirectoryWatcher::readEvents(int inotifyFd, int stopFd, std::weak_ptr<Shared> weakShared)
{
    // Room for many events per read; one event with the longest name must fit.
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    while (true) {
        pollfd fds[2] = { { inotifyFd, POLLIN, 0 }, { stopFd, POLLIN, 0 } };
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            logLine("DirectoryWatcher: poll failed (errno " + std::to_string(errno) + "); watching ends");
            return;
        }
        // Checked before the events, so changes that arrive together with the stop are dropped.
        if (fds[1].revents)
            return;
        bool changed = false;
        bool gone = false;
        // Empties the queue before reporting, so a burst of events counts as one change.
        while (true) {
            ssize_t length = read(inotifyFd, buffer, sizeof buffer);
            if (length <= 0)
                break;
            for (char* at = buffer; at < buffer + length;) {
                auto* event = reinterpret_cast<inotify_event*>(at);
                // Losing the folder outranks other changes. A queue overflow means events were
                // lost, so it counts as a change.
                if (event->mask & kFolderGoneEvents)
                    gone = true;
                else if (event->mask & (kEntryEvents | IN_Q_OVERFLOW))
                    changed = true;
                // Events vary in length: len is the size of the name field that follows the fixed
                // part, padding included.
                at += sizeof(inotify_event) + event->len;
            }
        }
        auto shared = weakShared.lock();
        if (!shared)
            return;
        // Changes read in the same round are not reported, and a block still queued sees ended and
        // skips the callback.
        if (gone) {
            shared->ended = true;
            return;
        }
        // exchange() returns the old value: true means a block is already queued and will cover
        // this change too.
        if (!changed || shared->pending.exchange(true))
            continue;
        DispatchQueue::main()->async([weakShared] {
            auto shared = weakShared.lock();
            if (!shared)
                return;
            // Cleared before the callback runs, so a change that arrives meanwhile posts a new
            // block instead of getting lost.
            shared->pending = false;
            if (shared->stopped || shared->ended || !shared->callback)
                return;
            // The callback may destroy the watcher; the copy keeps what runs alive.
            auto callback = shared->callback;
            callback();
        });
    }
}

} // namespace tov
