/*
 * Maps a device home folder to the fixed set of folders below it and makes them on demand.
 * defaultHome() picks the home from the environment, create() wraps it in an immutable instance,
 * and current() makes the default one on first use unless setHome() came first. The directory
 * getters go through folder(), which creates what is missing, while createFolders() makes the
 * whole set at once and reports errors.
 */
#include "platform/foundation/Sandbox.h"

#include "platform/foundation/Log.h"

#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace tov {

namespace {

// Relative to the device home. Order matters for createFolders(): parents first.
constexpr const char* kAppHome = "app";
constexpr const char* kDocuments = "app/Documents";
constexpr const char* kInbox = "app/Documents/Inbox";
constexpr const char* kLibrary = "app/Library";
constexpr const char* kCaches = "app/Library/Caches";
constexpr const char* kPreferences = "app/Library/Preferences";
constexpr const char* kTemporary = "app/tmp";
constexpr const char* kGroup = "group";
constexpr const char* kPhotos = "photos";
// A folder left out of this list is missed by createFolders(), though its getter would still
// create it.
constexpr const char* kAllFolders[] = { kAppHome, kDocuments, kInbox, kLibrary, kCaches, kPreferences, kTemporary, kGroup, kPhotos };

std::mutex& currentMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Guarded by currentMutex().
std::shared_ptr<Sandbox>& currentSandbox()
{
    static std::shared_ptr<Sandbox> sandbox;
    return sandbox;
}

std::map<std::string, std::string> processEnvironment()
{
    // An unset variable gets no entry; one set to an empty string does, and defaultHome() treats
    // both alike.
    std::map<std::string, std::string> environment;
    for (const char* name : { "TOVANIQUE_HOME", "XDG_DATA_HOME", "HOME" }) {
        if (const char* value = std::getenv(name))
            environment[name] = value;
    }
    return environment;
}

std::filesystem::path absolutePath(const std::filesystem::path& path)
{
    std::error_code error;
    auto result = std::filesystem::absolute(path, error);
    // Normalised by text alone, without looking at the disk: "/a/b/../c" becomes "/a/c". When no
    // absolute path can be formed, the path is used as given.
    return error ? path : result.lexically_normal();
}

} // namespace

// Callers share ownership, so an instance obtained before setHome() stays valid but keeps pointing
// at the old home.
std::shared_ptr<Sandbox> Sandbox::current()
{
    std::lock_guard lock(currentMutex());
    if (!currentSandbox())
        currentSandbox() = create(defaultHome());
    return currentSandbox();
}

void Sandbox::setHome(const std::filesystem::path& home)
{
    auto sandbox = create(home);
    std::lock_guard lock(currentMutex());
    currentSandbox() = std::move(sandbox);
}

std::shared_ptr<Sandbox> Sandbox::create(const std::filesystem::path& home)
{
    // The constructor is private, which rules out std::make_shared.
    return std::shared_ptr<Sandbox>(new Sandbox(absolutePath(home)));
}

// An empty value counts as unset. With XDG_DATA_HOME "/data" the result is "/data/tovanique"; with
// the relative "data" and HOME "/home/u" it is "/home/u/.local/share/tovanique".
std::filesystem::path Sandbox::defaultHome(const std::map<std::string, std::string>& environment)
{
    auto value = [&](const char* name) -> std::string {
        auto it = environment.find(name);
        return it == environment.end() ? std::string() : it->second;
    };
    if (auto home = value("TOVANIQUE_HOME"); !home.empty())
        return absolutePath(home);
    // XDG says a relative XDG_DATA_HOME is invalid and must be ignored.
    if (auto data = value("XDG_DATA_HOME"); !data.empty() && data[0] == '/')
        return std::filesystem::path(data) / "tovanique";
    std::string userHome = value("HOME");
    if (userHome.empty()) {
        // The user database is asked even when the caller passed its own map. The entry lives in
        // storage that later calls may overwrite, so the name is copied at once.
        if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
            userHome = entry->pw_dir;
    }
    // The last resort is the working directory, made absolute below.
    if (userHome.empty())
        userHome = ".";
    return absolutePath(std::filesystem::path(userHome) / ".local" / "share" / "tovanique");
}

std::filesystem::path Sandbox::defaultHome()
{
    return defaultHome(processEnvironment());
}

ErrorOr<void> Sandbox::createFolders() const
{
    // Stops at the first failure and leaves the folders already made. One that exists is no error,
    // so calling again is harmless.
    for (const char* relative : kAllFolders) {
        std::error_code error;
        auto path = m_home / relative;
        std::filesystem::create_directories(path, error);
        if (error)
            return Error::fromErrno(error.value(), path.string());
    }
    return {};
}

// Looks at the disk on each call, so a folder deleted while the process runs is made again. The
// path comes back even when creation fails.
std::filesystem::path Sandbox::folder(const char* relativePath) const
{
    auto path = m_home / relativePath;
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) {
        std::filesystem::create_directories(path, error);
        // The caller's own file operation reports the failure to its caller; this
        // line says why it happened.
        if (error)
            logLine("Sandbox: cannot create " + path.string() + ": " + error.message());
    }
    return path;
}

std::filesystem::path Sandbox::appHome() const { return folder(kAppHome); }
std::filesystem::path Sandbox::documentsDirectory() const { return folder(kDocuments); }
std::filesystem::path Sandbox::inboxDirectory() const { return folder(kInbox); }
std::filesystem::path Sandbox::libraryDirectory() const { return folder(kLibrary); }
std::filesystem::path Sandbox::cachesDirectory() const { return folder(kCaches); }
std::filesystem::path Sandbox::preferencesDirectory() const { return folder(kPreferences); }
std::filesystem::path Sandbox::temporaryDirectory() const { return folder(kTemporary); }
std::filesystem::path Sandbox::groupContainerDirectory() const { return folder(kGroup); }
std::filesystem::path Sandbox::photosDirectory() const { return folder(kPhotos); }

// Creates nothing, not even the home folder, which may not exist yet when this path is first used.
std::filesystem::path Sandbox::deviceSettingsFile() const
{
    return m_home / "device.json";
}

} // namespace tov
