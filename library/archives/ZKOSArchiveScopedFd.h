/*
 * Owns one descriptor, with any negative value meaning none; copying is barred so that nothing is
 * closed twice.
 */
#pragma once

// A file descriptor closed when the scope ends.

#include <unistd.h>
#include <utility>

class ZKOSArchiveScopedFd {
public:
    explicit ZKOSArchiveScopedFd(int fd = -1)
        : m_fd(fd)
    {
    }
    ~ZKOSArchiveScopedFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ZKOSArchiveScopedFd(const ZKOSArchiveScopedFd&) = delete;
    ZKOSArchiveScopedFd& operator=(const ZKOSArchiveScopedFd&) = delete;

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    // The argument is evaluated before the old descriptor closes, so reset(openat(get(), ...)) can
    // step from a folder to its child.
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};
