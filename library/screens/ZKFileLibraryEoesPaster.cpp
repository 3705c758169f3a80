#include "library/screens/ZKFileLibraryEoesPaster.h"

#include "frame/base/ZKFileManagerPaths.h"
#include "library/screens/ZKLibraryFileTransfer.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/StagedFile.h"
#include "platform/foundation/StagedFolder.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

std::shared_ptr<tov::DispatchQueue> ZKFileLibraryEoesPaster::queue()
{
    static const auto queue = tov::DispatchQueue::createSerial("ZKFileLibraryEoesViewController.paste");
    return queue;
}

std::optional<std::string> ZKFileLibraryEoesPaster::pasteIntoFolder(const std::vector<std::string>& sources, const std::string& folder,
    const std::vector<std::string>& hidden, std::vector<std::string>& failures)
{
    std::optional<std::string> last;
    auto fail = [&failures](const std::string& reason) {
        failures.push_back(reason);
        return std::nullopt;
    };
    for (const auto& source : sources) {
        const std::string destination = ZKFileManagerPaths::renameFileNameForDestFilePath(folder + "/" + fs::path(source).filename().string());
        std::error_code error;
        const auto status = fs::symlink_status(source, error);
        if (fs::is_symlink(status)) {
            // A link is copied as the link it is; what it points to is not followed.
            fs::copy_symlink(source, destination, error);
            if (error)
                return fail(tov::Error::fromErrno(error.value(), destination).localizedDescription());
        } else if (fs::is_directory(status)) {
            // The listing is taken before the copy exists, so a folder pasted into
            // itself copies its content once.
            std::vector<std::string> content;
            for (const auto& entry : ZKFileManagerPaths::contentsFullPathOfDirectoryAtPath(source)) {
                std::string name = fs::path(entry).filename().string();
                if (!tov::StagedFile::isStagingName(name) && std::find(hidden.begin(), hidden.end(), name) == hidden.end())
                    content.push_back(entry);
            }
            // Filled as a staged folder: a paste killed part way leaves no folder with
            // half its content, only a hidden one the next start sweeps.
            auto staged = tov::StagedFolder::create(destination);
            if (staged.isError())
                return fail(staged.error().localizedDescription());
            pasteIntoFolder(content, staged.value()->stagingPath().string(), hidden, failures);
            auto committed = staged.value()->commit();
            if (committed.isError())
                return fail(committed.error().localizedDescription());
        } else {
            auto copied = ZKLibraryFileTransfer::copyFile(source, destination);
            if (copied.isError())
                return fail(copied.error().localizedDescription());
        }
        last = destination;
    }
    return last;
}
