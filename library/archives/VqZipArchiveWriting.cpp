// Creating archives: the instance writer and the class methods built on it.

#include "library/archives/VqZipArchive.h"

#include "frame/base/ZKFileManagerPaths.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StagedFile.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Trees are stored without folder entries, so an empty folder survives only as part of this
// zero-byte file's name: an empty "a/b" is kept as "a/b/.DS_Store".
constexpr const char* kPlaceholderName = ".DS_Store";
// Unix file types in the high half of an entry's external attributes.
constexpr uint32_t kRegularFileType = 0100000;
constexpr uint32_t kFolderType = 0040000;
// Type and permissions share one octal number: a link is stored as 0120000 | 0777, which is
// 0120777.
constexpr uint32_t kLinkType = 0120000;

// Empty for a path that ends in a slash: "a/b/" has no last component. Callers either normalise
// first or refuse the empty name.
std::string lastComponent(const std::string& path)
{
    return fs::path(path).filename().string();
}

// Works on the text alone and never looks at the disk, so links in the path stay unresolved.
// "a/./b//" becomes "a/b", and an empty path stays empty.
std::string normalised(const std::string& path)
{
    std::string result = fs::path(path).lexically_normal().string();
    // The size test keeps "/" whole.
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

// The item's path below parent, or nothing when it does not lie below it.
std::optional<std::string> relativeTo(const std::string& item, const std::string& parent)
{
    std::string base = normalised(parent);
    std::string path = normalised(item);
    // A shared beginning is not enough. "/a/bc" starts with "/a/b", but the character after the
    // base is "c" and not a slash, so it lies outside. The length test refuses the parent itself
    // and also guards the index into path.
    if (base.empty() || path.size() <= base.size() + 1 || !path.starts_with(base) || (base != "/" && path[base.size()] != '/'))
        return std::nullopt;
    // The root already ends in the separator, so one character is cut; any other base loses its
    // slash too. "/a/b/c.txt" below "/a/b" drops five characters and leaves "c.txt".
    return path.substr(base == "/" ? 1 : base.size() + 1);
}

// False has two meanings, so the caller must look at readable: true means the folder has contents,
// false means it could not be opened.
bool isEmptyFolder(const std::string& folder, bool& readable)
{
    std::error_code error;
    fs::directory_iterator it(folder, error);
    readable = !error;
    // An iterator that failed to open also equals the end iterator, so without the readable test
    // an unreadable folder would pass for an empty one.
    return readable && it == fs::directory_iterator();
}

// Writes every file or link below folder (links are not followed) and a placeholder for
// every empty folder; nameFor gives each path's entry name. NO at the first failure.
bool writeTree(VqZipArchive& archive, const std::string& folder, const std::function<std::string(const std::string&)>& nameFor,
    const std::string& password, const std::function<void()>& afterEach)
{
    // There is no recursion here: the listing itself has to hold the nested paths.
    for (auto& subpath : ZKFileManagerPaths::subPathsInDirectory(folder)) {
        struct stat status;
        // With stat instead, a link to a folder would look like a folder and would not be stored
        // as a link.
        if (lstat(subpath.c_str(), &status) != 0)
            return false;
        bool written = true;
        if (S_ISDIR(status.st_mode)) {
            bool readable = false;
            // A folder with contents writes nothing, since the entries below it carry its name in
            // theirs.
            if (isEmptyFolder(subpath, readable))
                written = archive.writeDataFilenameWithPassword({}, nameFor(subpath) + "/" + kPlaceholderName, password);
            else if (!readable)
                written = false;
        } else {
            written = archive.writeFileAtPathWithFileNameWithPassword(subpath, nameFor(subpath), password);
        }
        if (!written)
            return false;
        // Runs for folders that wrote nothing as well, so the steps match the number of listed
        // paths.
        if (afterEach)
            afterEach();
    }
    return true;
}

}

VqZipArchive::VqZipArchive(std::string path)
    : m_path(std::move(path))
{
}

// Early returns in the class methods rely on this: an archive that goes out of scope before
// close() succeeds drops its staged file here.
VqZipArchive::~VqZipArchive()
{
    discard();
}

// Has to succeed before any write method or close(), which refuse to run without m_entries.
bool VqZipArchive::open()
{
    if (m_fd >= 0 || m_path.empty())
        return false;
    struct stat status;
    // Only ENOENT counts as a free name. An existing file, a dangling link, or a path that cannot
    // be examined all refuse the archive.
    if (lstat(m_path.c_str(), &status) == 0 || errno != ENOENT)
        return false;
    // Made now, so a folder that cannot take the archive fails here, not at close. A
    // staged file: the archive takes its name whole or not at all, and what a killed
    // run leaves is swept at the next start.
    auto staged = tov::StagedFile::create(m_path);
    if (staged.isError())
        return false;
    m_staged = std::move(staged.value());
    // Borrowed from the staged file, which must outlive its use; no method here closes it.
    m_fd = m_staged->fd();
    // Also serves as the mark that the archive is open.
    m_entries = std::make_unique<ZKOSParallelZipWriter>();
    return true;
}

// May run in any state and more than once, because resetting an empty pointer does nothing. The
// writer and the descriptor go before the staged file that lent the descriptor. Afterwards open()
// can be called again.
void VqZipArchive::discard()
{
    m_entries.reset();
    m_fd = -1;
    m_staged.reset();
}

bool VqZipArchive::writeFileWithPassword(const std::string& filePath, const std::string& password)
{
    return writeFileAtPathWithFileNameWithPassword(filePath, {}, password);
}

// Queues one file or link. For a regular file only the path is kept, so the file must stay in
// place until close() has run.
bool VqZipArchive::writeFileAtPathWithFileNameWithPassword(const std::string& filePath, const std::string& fileName, const std::string& password)
{
    if (!m_entries)
        return false;
    std::string name = fileName.empty() ? lastComponent(filePath) : fileName;
    struct stat status;
    // lstat looks at the link itself, so a link whose target is gone can still be archived.
    if (name.empty() || lstat(filePath.c_str(), &status) != 0)
        return false;
    ZKOSParallelZipWriter::Entry entry;
    entry.name = name;
    entry.modificationTime = status.st_mtime;
    entry.password = password;
    if (S_ISLNK(status.st_mode)) {
        // Stored as a link, never followed.
        std::string target(static_cast<size_t>(PATH_MAX), '\0');
        // readlink adds no terminator and returns the number of bytes it placed, which is why only
        // that much of the buffer is kept below.
        ssize_t length = readlink(filePath.c_str(), target.data(), target.size());
        if (length <= 0)
            return false;
        entry.kind = ZKOSParallelZipWriter::Entry::Kind::Data;
        entry.data = target.substr(0, static_cast<size_t>(length));
        entry.mode = kLinkType | 0777;
        entry.compress = false;
        // A link's target is a name like the entry names, which zip never encrypts; and
        // libarchive (bsdtar) cannot read an encrypted link at all.
        entry.password.clear();
        m_entries->add(std::move(entry));
        return true;
    }
    // Folders, pipes, sockets and devices are refused; a folder entry needs
    // writeFolderAtPathWithFolderNameWithPassword.
    if (!S_ISREG(status.st_mode))
        return false;
    // The file is read when the archive is written; one that cannot be opened now
    // fails here rather than there.
    int fd = ::open(filePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    ::close(fd);
    entry.kind = ZKOSParallelZipWriter::Entry::Kind::File;
    entry.path = filePath;
    entry.size = static_cast<uint64_t>(status.st_size);
    // The mask drops the setuid, setgid and sticky bits: a file with mode 0104755 is stored as
    // 0100755.
    entry.mode = kRegularFileType | (status.st_mode & 0777);
    m_entries->add(std::move(entry));
    return true;
}

// Adds an entry for the folder alone, not its contents. The password goes unused, as such an entry
// has no data to encrypt.
bool VqZipArchive::writeFolderAtPathWithFolderNameWithPassword(const std::string& folderPath, const std::string& folderName, const std::string&)
{
    if (!m_entries)
        return false;
    struct stat status;
    // stat follows links, so a link to a folder is accepted here and stored as a folder.
    if (folderName.empty() || stat(folderPath.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    ZKOSParallelZipWriter::Entry entry;
    entry.kind = ZKOSParallelZipWriter::Entry::Kind::Folder;
    // A trailing slash is how zip names a folder: "docs" becomes "docs/", while "docs/" is left
    // alone.
    entry.name = folderName.back() == '/' ? folderName : folderName + "/";
    entry.mode = kFolderType | (status.st_mode & 0777);
    entry.modificationTime = status.st_mtime;
    entry.compress = false;
    m_entries->add(std::move(entry));
    return true;
}

// Empty data is allowed, and the folder placeholder depends on it; only an empty name is refused.
bool VqZipArchive::writeDataFilenameWithPassword(const std::string& data, const std::string& fileName, const std::string& password)
{
    if (!m_entries || fileName.empty())
        return false;
    // Data has no file behind it: it is dated now and readable by everyone, as the
    // placeholder file for empty folders always was.
    ZKOSParallelZipWriter::Entry entry;
    entry.kind = ZKOSParallelZipWriter::Entry::Kind::Data;
    entry.name = fileName;
    entry.data = data;
    entry.mode = kRegularFileType | 0644;
    entry.modificationTime = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    entry.password = password;
    m_entries->add(std::move(entry));
    return true;
}

// True means the archive now stands under its final name. Any failure after the first test
// discards the staged file, and either way the object is no longer open.
bool VqZipArchive::close()
{
    if (!m_entries)
        return false;
    // The queued entries are turned into archive bytes here, so a source file that has become
    // unreadable since it was queued shows up as an error now.
    auto written = m_entries->writeTo(m_fd);
    if (written.isError()) {
        tov::logLine("[VqZipArchive] Failed to write the archive: " + written.error().localizedDescription());
        discard();
        return false;
    }
    // The descriptor and writer are given up before the commit, so nothing here can write to the
    // file once it is being put in place.
    m_fd = -1;
    m_entries.reset();
    // The archive appears whole, and never over something that appeared meanwhile.
    if (m_staged->commit().isError()) {
        discard();
        return false;
    }
    m_staged.reset();
    return true;
}

bool VqZipArchive::createZipFileAtPathWithFilesAtPaths(const std::string& path, const std::vector<std::string>& paths)
{
    return createZipFileAtPathWithFilesAtPathsWithPassword(path, paths, {});
}

bool VqZipArchive::createZipFileAtPathWithFilesAtPathsWithPassword(const std::string& path, const std::vector<std::string>& paths, const std::string& password)
{
    VqZipArchive archive(path);
    if (!archive.open())
        return false;
    // One bad path fails the whole call. Names are last components only: "/a/x.txt" is stored as
    // "x.txt".
    for (auto& file : paths) {
        if (!archive.writeFileAtPathWithFileNameWithPassword(file, {}, password))
            return false;
    }
    return archive.close();
}

// The shorter forms all end in the progress handler method. Those without a keepParentDirectory
// argument leave the folder's own name out of the entries.
bool VqZipArchive::createZipFileAtPathWithContentsOfDirectory(const std::string& path, const std::string& directory)
{
    return createZipFileAtPathWithContentsOfDirectoryKeepParentDirectoryWithPasswordAndProgressHandler(path, directory, false, {}, {});
}

bool VqZipArchive::createZipFileAtPathWithContentsOfDirectoryKeepParentDirectory(const std::string& path, const std::string& directory, bool keepParentDirectory)
{
    return createZipFileAtPathWithContentsOfDirectoryKeepParentDirectoryWithPasswordAndProgressHandler(path, directory, keepParentDirectory, {}, {});
}

bool VqZipArchive::createZipFileAtPathWithContentsOfDirectoryWithPassword(const std::string& path, const std::string& directory, const std::string& password)
{
    return createZipFileAtPathWithContentsOfDirectoryKeepParentDirectoryWithPasswordAndProgressHandler(path, directory, false, password, {});
}

bool VqZipArchive::createZipFileAtPathWithContentsOfDirectoryKeepParentDirectoryWithPassword(const std::string& path, const std::string& directory,
    bool keepParentDirectory, const std::string& password)
{
    return createZipFileAtPathWithContentsOfDirectoryKeepParentDirectoryWithPasswordAndProgressHandler(path, directory, keepParentDirectory, password, {});
}

bool VqZipArchive::createZipFileAtPathWithContentsOfDirectoryKeepParentDirectoryWithPasswordAndProgressHandler(const std::string& path,
    const std::string& directory, bool keepParentDirectory, const std::string& password, const ProgressHandler& progress)
{
    // Removes trailing slashes first; otherwise "docs/" would have an empty last component and the
    // prefix would be a bare "/".
    std::string folder = normalised(directory);
    struct stat status;
    if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    VqZipArchive archive(path);
    if (!archive.open())
        return false;
    std::string prefix = keepParentDirectory ? lastComponent(folder) + "/" : std::string {};
    // writeTree lists the folder again, so the last count equals this total only if the folder did
    // not change in between.
    uint64_t total = ZKFileManagerPaths::subPathsInDirectory(folder).size();
    uint64_t done = 0;
    // For folder "/x/docs", the file "/x/docs/a/b.txt" becomes "docs/a/b.txt" with the parent kept
    // and "a/b.txt" without it.
    auto nameFor = [&](const std::string& subpath) { return prefix + relativeTo(subpath, folder).value_or(lastComponent(subpath)); };
    auto afterEach = [&] {
        if (progress)
            progress(++done, total);
    };
    if (!writeTree(archive, folder, nameFor, password, afterEach))
        return false;
    return archive.close();
}

bool VqZipArchive::createZipFileAtPathWithNeedZipItemPathsParentDirectoryWithPasswordAndProgressHandler(const std::string& path,
    const std::vector<std::string>& itemPaths, const std::string& parentDirectory, const std::string& password, const ProgressHandler& progress)
{
    VqZipArchive archive(path);
    if (!archive.open())
        return false;
    uint64_t done = 0;
    auto afterEach = [&] {
        if (progress)
            progress(++done, itemPaths.size());
    };
    for (auto& item : itemPaths) {
        // Every item must lie below parentDirectory; one outside it fails the call, and the staged
        // file goes with the archive object.
        auto name = relativeTo(item, parentDirectory);
        struct stat status;
        if (!name || lstat(item.c_str(), &status) != 0)
            return false;
        if (S_ISDIR(status.st_mode)) {
            // The chosen folder itself has no entry of its own.
            std::string folder = normalised(item);
            // With parent "/x" and chosen folder "/x/docs", name is "docs" and "/x/docs/a.txt" is
            // stored as "docs/a.txt".
            auto nameFor = [&](const std::string& subpath) { return *name + "/" + relativeTo(subpath, folder).value_or(lastComponent(subpath)); };
            if (!writeTree(archive, folder, nameFor, password, afterEach))
                return false;
        } else {
            // A chosen link to a folder lands here too, because lstat does not report it as a
            // folder, and is stored as a link.
            if (!archive.writeFileAtPathWithFileNameWithPassword(item, *name, password))
                return false;
            afterEach();
        }
    }
    return archive.close();
}
