/*
 * Brings the index and the stored files back into agreement in two phases. Before taking the
 * index's write lock it claims abandoned staging folders, collects the names in their journals and
 * probes files that no row names. Then, inside one transaction, it reads the named files afresh,
 * unlinks journaled leftovers, repoints rows whose file lies in the other folder and inserts rows
 * for the probed candidates. An error inside the transaction rolls the index back.
 */
#include "platform/photos/internal/LibraryRecovery.h"

#include "platform/photos/MediaProber.h"
#include "platform/photos/internal/AssetRecord.h"
#include "platform/photos/internal/Identifiers.h"
#include "platform/photos/internal/PhotoIndex.h"
#include "platform/photos/internal/StagingFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

namespace tov::photos {

namespace {

// The order matters: entry 0 holds the files of rows with cloudOnly false, entry 1 those with
// cloudOnly true.
constexpr const char* kStoredFolders[] = { "/media", "/offloaded" };

struct Candidate {
    std::string name;
    std::string path;
    bool offloaded { false };
    ProbedMedia probed;
    // Taken before probing; its inode number later tells whether the path still holds the file
    // that was probed.
    struct stat info { };
};

bool isRegularFile(const std::string& path, struct stat& info)
{
    // lstat does not follow symbolic links, so a link is refused even when it points to a regular
    // file.
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool exists(const std::string& path)
{
    struct stat info { };
    return ::lstat(path.c_str(), &info) == 0;
}

double modificationTime(const struct stat& info)
{
    return static_cast<double>(info.st_mtim.tv_sec) + info.st_mtim.tv_nsec / 1e9;
}

ErrorOr<std::set<std::string>> namedFiles(PhotoIndex& index)
{
    auto names = TRY(index.storedFilenames());
    return std::set<std::string>(names.begin(), names.end());
}

} // namespace

ErrorOr<LibraryRecovery::Outcome> LibraryRecovery::run(PhotoIndex& index, const std::string& root, MediaProber& prober)
{
    Outcome outcome;
    // Held (locked) until this returns, then removed with the copies they staged.
    auto abandoned = StagingFolder::claimAbandoned(root + "/tmp");
    std::set<std::string> journaled;
    for (const auto& folder : abandoned) {
        for (const auto& name : folder->journal())
            journaled.insert(name);
    }

    // Probing is slow (a library rebuilt from its files may hold thousands), so it
    // runs before the index is locked; the lock below checks each file again.
    auto named = TRY(namedFiles(index));
    std::vector<Candidate> candidates;
    for (const char* folder : kStoredFolders) {
        std::vector<std::string> names;
        // With an error code, a folder that cannot be opened gives an empty loop instead of an
        // exception.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(root + folder, error))
            names.push_back(entry.path().filename().string());
        // Directory order is unspecified; sorting makes the order of insertion repeatable.
        std::sort(names.begin(), names.end());
        for (const auto& name : names) {
            // Stored names are never hidden; a hidden file is some other program's.
            if (name.empty() || name[0] == '.' || named.count(name) || journaled.count(name))
                continue;
            // This compares pointers, not text, which works because folder is copied from this
            // same array.
            Candidate candidate { name, root + folder + "/" + name, folder == kStoredFolders[1] };
            if (!isRegularFile(candidate.path, candidate.info))
                continue;
            auto probed = prober.probe(candidate.path);
            if (probed.isError()) {
                // An unreadable file is counted and kept, so one bad file does not stop the
                // recovery.
                ++outcome.filesLeftAlone;
                continue;
            }
            candidate.probed = probed.releaseValue();
            candidates.push_back(std::move(candidate));
        }
    }

    // Under the index's write lock no other process is between moving its files in and
    // committing them, so every file no row names now is a dead change's or a lost one.
    TRY(index.begin());
    auto result = [&]() -> ErrorOr<void> {
        // Another process may have committed since the first read; its files must be neither
        // unlinked nor inserted a second time.
        named = TRY(namedFiles(index));
        for (const auto& name : journaled) {
            if (named.count(name))
                continue;
            for (const char* folder : kStoredFolders) {
                if (::unlink((root + folder + "/" + name).c_str()) == 0)
                    ++outcome.leftoversRemoved;
            }
        }
        for (auto record : TRY(index.allAssets())) {
            auto where = [&](bool offloaded) { return root + kStoredFolders[offloaded ? 1 : 0] + "/" + record.storedFilename; };
            // A row stays as it is when its file is where cloudOnly says, or in neither folder.
            // With cloudOnly false and the file only in /offloaded, the flag becomes true.
            if (exists(where(record.cloudOnly)) || !exists(where(!record.cloudOnly)))
                continue;
            record.cloudOnly = !record.cloudOnly;
            TRY(index.updateAsset(record));
            ++outcome.rowsRelocated;
        }
        for (const auto& candidate : candidates) {
            struct stat now { };
            // Skips a file that gained a row, vanished or was replaced during probing; with
            // another inode the probed facts would describe a different file.
            if (named.count(candidate.name) || !isRegularFile(candidate.path, now) || now.st_ino != candidate.info.st_ino)
                continue;
            AssetRecord record;
            takeProbedFacts(record, candidate.probed);
            double fileTime = modificationTime(now);
            if (!record.creationDate)
                record.creationDate = fileTime;
            record.localIdentifier = makeAssetIdentifier();
            record.modificationDate = fileTime;
            record.addedDate = fileTime;
            record.originalFilename = candidate.name;
            record.storedFilename = candidate.name;
            record.fileSize = static_cast<uint64_t>(now.st_size);
            record.cloudOnly = candidate.offloaded;
            TRY(index.insertAsset(record));
            // If both folders hold an unnamed file of this name, the one in /media comes first and
            // the other gets no second row.
            named.insert(candidate.name);
            ++outcome.filesTakenBack;
        }
        return index.commit();
    }();
    if (result.isError()) {
        index.rollback();
        return result.releaseError();
    }
    return outcome;
}

} // namespace tov::photos
