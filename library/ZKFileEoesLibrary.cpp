/*
 * Empties two cache folders through one helper that deletes what a folder contains and keeps the
 * folder itself. The public methods differ just in the path they pass to it.
 */
#include "library/ZKFileEoesLibrary.h"

#include "frame/ZKFileManagerPaths.h"
#include "platform/foundation/Sandbox.h"

#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace {

// Lists the folder first and removes afterwards, so removing never disturbs the listing.
// A symbolic link is removed itself; what it points to stays.
void removeEntriesInside(const std::filesystem::path& folder)
{
    std::error_code error;
    std::vector<std::filesystem::path> entries;
    // A folder that can't be opened yields an error and an empty list. If the listing fails
    // partway, the entries found so far are still removed.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    for (const auto& entry : entries) {
        // Each entry has its own error code, so one that can't be deleted doesn't stop the rest.
        std::error_code ignored;
        std::filesystem::remove_all(entry, ignored);
    }
}

}

std::shared_ptr<ZKFileEoesLibrary> ZKFileEoesLibrary::shareInstance()
{
    static std::once_flag once;
    static std::shared_ptr<ZKFileEoesLibrary> instance;
    std::call_once(once, [] { instance = std::make_shared<ZKFileEoesLibrary>(); });
    return instance;
}

void ZKFileEoesLibrary::clearCacheDirectory()
{
    clearTempDirectory();
    clearLibraryCacheDirectory();
}

void ZKFileEoesLibrary::clearTempDirectory()
{
    removeEntriesInside(tov::Sandbox::current()->temporaryDirectory());
}

void ZKFileEoesLibrary::clearLibraryCacheDirectory()
{
    removeEntriesInside(ZKFileManagerPaths::pathInLibraryCaches("Skerrow"));
}
