#pragma once

// The device's folders on disk: the device home ($TOVANIQUE_HOME), the app's home
// (app/) with Documents, Documents/Inbox, Library, Library/Caches,
// Library/Preferences and a private tmp, the group container shared with extensions
// (group/) and the photo library folder (photos/). A folder is created the first time
// its path is asked for. An instance is immutable and thread-safe; current() is the
// process's device, replaced by setHome() (the --home option, tests).

#include "platform/foundation/ErrorOr.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace tov {

class Sandbox {
public:
    static std::shared_ptr<Sandbox> current();
    // Makes the device at home the current one (relative paths are made absolute).
    static void setHome(const std::filesystem::path& home);
    static std::shared_ptr<Sandbox> create(const std::filesystem::path& home);

    // $TOVANIQUE_HOME, else ${XDG_DATA_HOME:-$HOME/.local/share}/tovanique, from the
    // given environment (variable name → value).
    static std::filesystem::path defaultHome(const std::map<std::string, std::string>& environment);
    static std::filesystem::path defaultHome();

    // Creates every folder below; reports the first failure.
    ErrorOr<void> createFolders() const;

    const std::filesystem::path& home() const { return m_home; }
    std::filesystem::path appHome() const;
    std::filesystem::path documentsDirectory() const;
    std::filesystem::path inboxDirectory() const;
    std::filesystem::path libraryDirectory() const;
    std::filesystem::path cachesDirectory() const;
    std::filesystem::path preferencesDirectory() const;
    std::filesystem::path temporaryDirectory() const;
    std::filesystem::path groupContainerDirectory() const;
    std::filesystem::path photosDirectory() const;
    // $TOVANIQUE_HOME/device.json (a file: not created).
    std::filesystem::path deviceSettingsFile() const;

private:
    explicit Sandbox(std::filesystem::path home)
        : m_home(std::move(home))
    {
    }
    // The path below home, created on the way out when missing.
    std::filesystem::path folder(const char* relativePath) const;

    const std::filesystem::path m_home;
};

} // namespace tov
