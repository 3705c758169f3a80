#include "frame/base/ZKFileEoesLibrary.h"

#include "frame/base/ZKFileManagerPaths.h"
#include "platform/foundation/Sandbox.h"

#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace {

// Lists the folder first and removes afterwards, so removing never disturbs the listing.
// A symbolic link is removed itself; what it points to stays. Answers whether nothing
// is left: a folder that is not there has nothing in it; one that cannot be listed, or
// an entry that cannot be removed, leaves something behind.
bool removeEntriesInside(const std::filesystem::path& folder)
{
    std::error_code error;
    std::vector<std::filesystem::path> entries;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    bool emptied = !error || error == std::errc::no_such_file_or_directory;
    for (const auto& entry : entries) {
        std::error_code removal;
        std::filesystem::remove_all(entry, removal);
        if (removal)
            emptied = false;
    }
    return emptied;
}

}

std::shared_ptr<ZKFileEoesLibrary> ZKFileEoesLibrary::shareInstance()
{
    static std::once_flag once;
    static std::shared_ptr<ZKFileEoesLibrary> instance;
    std::call_once(once, [] { instance = std::make_shared<ZKFileEoesLibrary>(); });
    return instance;
}

bool ZKFileEoesLibrary::clearCacheDirectory()
{
    const bool temporaryEmptied = clearTempDirectory();
    return clearLibraryCacheDirectory() && temporaryEmptied;
}

bool ZKFileEoesLibrary::clearTempDirectory()
{
    return removeEntriesInside(tov::Sandbox::current()->temporaryDirectory());
}

bool ZKFileEoesLibrary::clearLibraryCacheDirectory()
{
    return removeEntriesInside(ZKFileManagerPaths::pathInLibraryCaches("Skerrow"));
}
