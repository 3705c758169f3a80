// Extracts an archive, or creates a zip, through the app's archive layer: the adaptor of
// the archive's type, and the generator's zip of chosen items. For hands-on checks of
// hostile or damaged archives; exits 0 only on success.
//
//   tovanique-archive extract ARCHIVE DEST [--password P]
//   tovanique-archive create ZIP [--password P] FILE...

#include "library/archives/ZKOSArchiveEorsGenerator.h"
#include "platform/foundation/DisplayText.h"
#include "tools/InterruptWatcher.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int usage()
{
    std::fprintf(stderr,
        "usage: tovanique-archive extract ARCHIVE DEST [--password P]\n"
        "       tovanique-archive create ZIP [--password P] FILE...\n");
    return 2;
}

// Takes "--password P" out of the arguments.
bool takePassword(std::vector<std::string>& arguments, std::string& password)
{
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] != "--password")
            continue;
        if (i + 1 >= arguments.size())
            return false;
        password = arguments[i + 1];
        arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        return true;
    }
    return true;
}

int extract(const std::string& archivePath, const std::string& destination, const std::string& password)
{
    auto adaptor = ZKOSArchiveEorsGenerator::createArchiveForCompressVideoPath(archivePath);
    if (!adaptor) {
        std::printf("not an archive: %s\n", tov::DisplayText::quoted(archivePath).c_str());
        return 1;
    }
    adaptor->setPassword(password);
    tov::Error error;
    bool success = adaptor->decompressCompressVideoArchiveToDestFolderError(destination, &error);
    for (auto& entry : adaptor->skippedEntriesWithReasons())
        std::printf("skipped %s: %s\n", tov::DisplayText::quoted(entry.name).c_str(), entry.reason.c_str());
    if (!success) {
        std::printf("%s\n", error.domain.empty() ? "extraction failed" : error.localizedDescription().c_str());
        return 1;
    }
    std::printf("extracted into %s\n", tov::DisplayText::quoted(destination).c_str());
    return 0;
}

int create(const std::string& zipPath, const std::vector<std::string>& files, const std::string& password)
{
    std::vector<std::string> paths;
    for (auto& file : files)
        paths.push_back(fs::absolute(file).lexically_normal().string());
    if (!ZKOSArchiveEorsGenerator::createZipFileAtPathWithFileModelsAtPathsWithPassword(zipPath, paths, password)) {
        std::printf("could not create %s\n", tov::DisplayText::quoted(zipPath).c_str());
        return 1;
    }
    std::printf("created %s\n", tov::DisplayText::quoted(zipPath).c_str());
    return 0;
}

}

int main(int argc, char** argv)
{
    // An interrupted run leaves no partial output: the destination folder and the zip
    // are staged until complete, and their staging copies go with the interruption, or
    // with the next run when it was SIGKILL.
    InterruptWatcher::start("tovanique-archive");
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string password;
    if (arguments.empty() || !takePassword(arguments, password))
        return usage();
    std::string command = arguments.front();
    if (arguments.size() >= 3) {
        std::string output = arguments[command == "extract" ? 2 : 1];
        while (output.size() > 1 && output.back() == '/')
            output.pop_back();
        InterruptWatcher::sweepLeftoversBeside(output);
    }
    if (command == "extract" && arguments.size() == 3)
        return extract(arguments[1], arguments[2], password);
    if (command == "create" && arguments.size() >= 3)
        return create(arguments[1], { arguments.begin() + 2, arguments.end() }, password);
    return usage();
}
