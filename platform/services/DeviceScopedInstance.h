#pragma once

// Holds a service's shared instance for the current device: the instance is made on
// first use and made again when the process has moved to another device folder
// (Sandbox::setHome: the --home option, every test), so a service never keeps state
// from another device. reset() forgets it, which is how tests simulate a relaunch:
// the next use reads what the service stored on disk. Thread-safe.

#include "platform/foundation/Sandbox.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

namespace tov {

template <typename T>
class DeviceScopedInstance {
public:
    std::shared_ptr<T> get(const std::function<std::shared_ptr<T>()>& make)
    {
        auto home = Sandbox::current()->home();
        std::shared_ptr<T> dropped;
        std::lock_guard lock(m_mutex);
        if (!m_instance || m_home != home) {
            // The old instance is destroyed after the lock is let go (dropped is
            // declared first), since its destructor may use other services.
            dropped = std::move(m_instance);
            m_instance = make();
            m_home = home;
        }
        return m_instance;
    }

    void reset()
    {
        std::shared_ptr<T> dropped;
        std::lock_guard lock(m_mutex);
        dropped = std::move(m_instance);
        m_home.clear();
    }

private:
    // Guarded by m_mutex.
    std::mutex m_mutex;
    std::shared_ptr<T> m_instance;
    std::filesystem::path m_home;
};

} // namespace tov
