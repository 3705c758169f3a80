/*
 * Takes the files a share sheet hands over and copies them into the library's shared folder. The
 * block registered by install filters the shared items down to file paths and passes them to
 * copyFilesIntoAppGroup, whose error, if there is one, becomes the extension's result. The list of
 * written paths is dropped there, as the sheet needs success or failure alone.
 */
#include "library/screens/ZKAppGroupShareEoesExtension.h"

#include "frame/base/ZKFileManagerPaths.h"
#include "library/screens/ZKJXFileEoesLibrary.h"
#include "library/screens/ZKLibraryFileTransfer.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/ActivityViewController.h"

#include <filesystem>

void ZKAppGroupShareEoesExtension::install()
{
    TOV_ASSERT_MAIN_THREAD("ZKAppGroupShareEoesExtension::install");
    tov::ActivityViewController::installShareExtension({ kActivityType, kTitle, [](const std::vector<tov::ActivityItem>& items) -> tov::ErrorOr<void> {
                                                            std::vector<std::string> paths;
                                                            for (const auto& item : items) {
                                                                // Items of other kinds, such as text, are skipped
                                                                // without an error. A share without files thus
                                                                // passes an empty list on and succeeds as long as
                                                                // the folder exists.
                                                                if (item.kind == tov::ActivityItem::Kind::FileURL)
                                                                    paths.push_back(item.string);
                                                            }
                                                            auto copied = copyFilesIntoAppGroup(paths);
                                                            if (copied.isError())
                                                                return copied.releaseError();
                                                            return {};
                                                        } });
}

tov::ErrorOr<std::vector<std::string>> ZKAppGroupShareEoesExtension::copyFilesIntoAppGroup(const std::vector<std::string>& paths)
{
    TOV_ASSERT_MAIN_THREAD("ZKAppGroupShareEoesExtension::copyFilesIntoAppGroup");
    auto folder = ZKJXFileEoesLibrary::documentPath();
    if (!folder)
        return tov::Error::make("ZKAppGroupShareEoesExtension", 1, "The shared folder cannot be made");
    std::vector<std::string> written;
    for (const auto& path : paths) {
        const auto name = ZKLibraryFileTransfer::safeFileName(std::filesystem::path(path).filename().string(), "Shared file");
        // The free name is looked up after the previous file has been copied, so two shared files
        // with the same name, say two "a.mov" from different folders, do not land on one path.
        const auto destination = ZKFileManagerPaths::renameFileNameForDestFilePath(*folder + "/" + name);
        auto copied = ZKLibraryFileTransfer::copyFile(path, destination);
        if (copied.isError()) {
            // All or nothing: the library must never move in half a share.
            for (const auto& done : written)
                ZKFileManagerPaths::deleteFileAtPath(done);
            return copied.releaseError();
        }
        // Recorded after a successful copy, so the clean-up above deletes files made by this call
        // and nothing that was in the folder before.
        written.push_back(destination);
    }
    return written;
}
