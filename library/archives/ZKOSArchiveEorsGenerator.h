#pragma once

// The archive layer's entry point: the archive type of a path from its name, the
// matching adaptor, and zip creation. Type codes: 0 none, 1 zip, 2 rar, 3 7z, 4 tar,
// 5 gzip. Class methods only; any thread. The background form runs on the
// default-priority global queue and completes on the main queue.

#include "library/archives/ZKOSBaseEorsArchive.h"
#include "platform/foundation/Error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZKOSArchiveEorsGenerator {
public:
    using Completion = std::function<void(bool success, const std::optional<tov::Error>& error)>;

    static int64_t archiveTypeForCompressVideoPath(const std::string& path);
    static bool canDecompressForPath(const std::string& path);
    static bool isMultiVolumeZipForPath(const std::string& path);
    static bool isMultiVolume7zForPath(const std::string& path);
    // A new adaptor for the path's type; nullptr for type 0.
    static std::shared_ptr<ZKOSBaseEorsArchive> createArchiveForCompressVideoPath(const std::string& path);

    // Entries named by file name only. An empty password means none.
    static bool createZipFileAtPathWithFilesAtPathsWithPassword(const std::string& zipPath, const std::vector<std::string>& paths, const std::string& password);
    // Entries under the folder's own name.
    static bool createZipFileAtPathWithContentsOfDirectoryWithPassword(const std::string& zipPath, const std::string& directory, const std::string& password);
    // Chosen items of one folder, named relative to the folder of the first. NO, with no
    // archive left, for an empty list, an unreadable source, an item outside that
    // folder, or an existing zipPath.
    static bool createZipFileAtPathWithFileModelsAtPathsWithPassword(const std::string& zipPath, const std::vector<std::string>& paths, const std::string& password);
    // The same in the background; the completion's error is always empty.
    static void createZipFileAtPathWithFileModelsAtPathsWithPasswordCompletion(const std::string& zipPath, const std::vector<std::string>& paths,
        const std::string& password, Completion completion);
};
