#include "platform/photos/PhotoLibraryImporter.h"

#include "platform/foundation/DisplayText.h"
#include "platform/photos/AssetChangeRequest.h"
#include "platform/photos/MediaProber.h"
#include "platform/photos/internal/FileSniffer.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace tov {

namespace {

std::string formatDate(double seconds)
{
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts {};
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
    return text;
}

// Text that came from elsewhere (an error's description may hold a path) made one
// inert line: the escaping of a quoted name, without the quotes.
std::string inert(const std::string& text)
{
    std::string quoted = DisplayText::quoted(text);
    return quoted.substr(1, quoted.size() - 2);
}

std::string reasonForErrno(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return "permission denied";
    case ENOENT:
        return "no such file or folder";
    default: {
        std::string text = std::strerror(error);
        if (!text.empty())
            text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
        return text;
    }
    }
}

// The reason for anything that is neither a folder nor a regular file; such a thing
// is never opened for reading (a pipe would block, a device may act on an open).
std::string notRegularReason(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "not a regular file (a named pipe)";
    if (S_ISSOCK(mode))
        return "not a regular file (a socket)";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "not a regular file (a device)";
    return "not a regular file";
}

std::string reasonFor(const Error& error, const std::string& file)
{
    if (error.domain == kPOSIXErrorDomain) {
        std::string reason = reasonForErrno(static_cast<int>(error.code));
        auto path = error.userInfo.find(kFilePathErrorKey);
        if (path != error.userInfo.end() && path->second != file)
            reason += " (" + DisplayText::quoted(path->second) + ")";
        return reason;
    }
    return inert(error.localizedDescription());
}

// One thing the walk met: a regular file to import, or something skipped and why.
struct Found {
    std::string path;
    std::string skipReason;
};

void collect(const std::string& path, std::vector<Found>& found, bool linkedFolderAllowed);

// Files in name order, then each folder's contents in turn, so a run is repeatable.
void walkFolder(const std::string& folder, std::vector<Found>& found)
{
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) {
        found.push_back({ folder, reasonForErrno(error.value()) });
        return;
    }
    std::vector<std::string> names;
    for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        if (error)
            break;
        names.push_back(entries->path().filename().string());
    }
    if (error) {
        found.push_back({ folder, "could not be read to the end: " + reasonForErrno(error.value()) });
        return;
    }
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        if (name.empty() || name[0] == '.')
            continue;
        collect((std::filesystem::path(folder) / name).string(), found, false);
    }
}

// A given path may be a link to a folder; inside a walk such links are not followed,
// so a link cannot lead the walk round in a loop or out of what was given.
void collect(const std::string& path, std::vector<Found>& found, bool linkedFolderAllowed)
{
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0) {
        int error = errno;
        struct stat link { };
        bool dangling = error == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
        found.push_back({ path, dangling ? "a link to nothing" : reasonForErrno(error) });
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        struct stat link { };
        if (!linkedFolderAllowed && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            found.push_back({ path, "a link to a folder (not followed)" });
        else
            walkFolder(path, found);
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        found.push_back({ path, notRegularReason(info.st_mode) });
        return;
    }
    found.push_back({ path, {} });
}

// Why the file cannot be imported before any of it is read, or "" when it can be
// read. The open does not block, and what it opened is checked again, in case the
// file was replaced by a pipe or a device since the walk looked at it.
std::string refusalBeforeReading(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return reasonForErrno(errno);
    struct stat info { };
    std::string reason;
    if (::fstat(fd, &info) != 0)
        reason = reasonForErrno(errno);
    else if (!S_ISREG(info.st_mode))
        reason = notRegularReason(info.st_mode);
    ::close(fd);
    return reason;
}

} // namespace

ErrorOr<std::string> PhotoLibraryImporter::importFile(const std::string& path, std::string& description)
{
    auto sniffed = photos::sniffFile(path);
    if (sniffed.kind == photos::SniffedFile::Kind::Unknown)
        return Error::make(kPhotosErrorDomain, PhotosErrorCode::InvalidResource, "not a photo or video");
    auto probed = m_library->prober().probe(path);
    if (probed.isError())
        return probed.releaseError();
    std::optional<double> creationDate = probed->creationDate;
    const char* dateSource = "metadata";
    if (!creationDate) {
        struct stat info { };
        if (::stat(path.c_str(), &info) == 0)
            creationDate = static_cast<double>(info.st_mtim.tv_sec) + info.st_mtim.tv_nsec / 1e9;
        dateSource = "file time";
    }
    bool video = probed->mediaType != AssetMediaType::Image;
    std::string identifier;
    TRY(m_library->performSystemChangesAndWait([&] {
        auto request = video ? AssetChangeRequest::creationRequestForAssetFromVideoAtFileURL(path)
                             : AssetChangeRequest::creationRequestForAssetFromImageAtFileURL(path);
        request->setCreationDate(creationDate);
        request->setLocation(probed->location);
        identifier = request->placeholderForCreatedAsset()->localIdentifier;
    }));
    char text[160];
    std::snprintf(text, sizeof text, "%s %lldx%lld", probed->mediaType == AssetMediaType::Image ? "photo" : (probed->mediaType == AssetMediaType::Video ? "video" : "audio"),
        static_cast<long long>(probed->pixelWidth), static_cast<long long>(probed->pixelHeight));
    description = text;
    if (probed->mediaType != AssetMediaType::Image) {
        std::snprintf(text, sizeof text, ", %.2f s", probed->duration);
        description += text;
    }
    if (creationDate)
        description += ", created " + formatDate(*creationDate) + " (" + dateSource + ")";
    if (probed->location) {
        std::snprintf(text, sizeof text, ", at %.5f, %.5f", probed->location->latitude, probed->location->longitude);
        description += text;
    }
    return identifier;
}

PhotoLibraryImporter::Report PhotoLibraryImporter::importPaths(const std::vector<std::string>& paths, const std::function<void(const std::string&)>& print)
{
    Report report;
    auto say = [&](const std::string& line) {
        if (print)
            print(line);
    };
    auto skip = [&](const std::string& path, const std::string& reason) {
        report.skipped.push_back({ path, reason });
        say("Skipped " + DisplayText::quoted(path) + ": " + reason);
    };
    for (const auto& given : paths) {
        std::vector<Found> found;
        collect(given, found, true);
        for (const auto& item : found) {
            if (!item.skipReason.empty()) {
                skip(item.path, item.skipReason);
                continue;
            }
            if (auto refusal = refusalBeforeReading(item.path); !refusal.empty()) {
                skip(item.path, refusal);
                continue;
            }
            std::string description;
            auto imported = importFile(item.path, description);
            if (imported.isError()) {
                skip(item.path, reasonFor(imported.error(), item.path));
                continue;
            }
            report.imported.push_back({ item.path, imported.value() });
            say("Imported " + DisplayText::quoted(item.path) + " (" + description + ")");
        }
    }
    say("Imported " + std::to_string(report.imported.size()) + ", skipped " + std::to_string(report.skipped.size()) + ".");
    return report;
}

int PhotoLibraryImporter::runCommand(const std::vector<std::string>& paths)
{
    if (paths.empty()) {
        std::fprintf(stderr, "usage: tovanique --import FILE_OR_FOLDER...\n");
        return 2;
    }
    auto opened = PhotoLibrary::open(PhotoLibrary::deviceConfiguration());
    if (opened.isError()) {
        std::fprintf(stderr, "tovanique: cannot open the photo library: %s\n", inert(opened.error().localizedDescription()).c_str());
        return 2;
    }
    PhotoLibraryImporter importer(opened.releaseValue());
    auto report = importer.importPaths(paths, [](const std::string& line) {
        std::fprintf(stdout, "%s\n", line.c_str());
        std::fflush(stdout);
    });
    return report.skipped.empty() ? 0 : 1;
}

} // namespace tov
