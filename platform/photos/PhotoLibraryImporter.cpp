#include "platform/photos/PhotoLibraryImporter.h"

#include "platform/photos/AssetChangeRequest.h"
#include "platform/photos/MediaProber.h"
#include "platform/photos/internal/FileSniffer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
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

// Files first in name order, then the next folder's, so a run is repeatable.
void collectFiles(const std::filesystem::path& folder, std::vector<std::string>& files)
{
    std::error_code error;
    std::vector<std::filesystem::directory_entry> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        entries.push_back(entry);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    for (const auto& entry : entries) {
        std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        if (entry.is_directory(error) && !entry.is_symlink(error))
            collectFiles(entry.path(), files);
        else if (entry.is_regular_file(error))
            files.push_back(entry.path().string());
    }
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
    for (const auto& given : paths) {
        std::error_code error;
        std::vector<std::string> files;
        if (std::filesystem::is_directory(given, error)) {
            collectFiles(given, files);
        } else if (std::filesystem::is_regular_file(given, error)) {
            files.push_back(given);
        } else {
            report.skipped.push_back({ given, "no such file or folder" });
            say("Skipped " + given + ": no such file or folder");
            continue;
        }
        for (const auto& file : files) {
            std::string description;
            auto imported = importFile(file, description);
            if (imported.isError()) {
                std::string reason = imported.error().localizedDescription();
                report.skipped.push_back({ file, reason });
                say("Skipped " + file + ": " + reason);
                continue;
            }
            report.imported.push_back({ file, imported.value() });
            say("Imported " + file + " (" + description + ")");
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
        std::fprintf(stderr, "tovanique: cannot open the photo library: %s\n", opened.error().toString().c_str());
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
