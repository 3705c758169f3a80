/*
 * Supplies the answers an archive adaptor gives when its format overrides nothing, and runs an
 * extraction in the background. The base itself extracts nothing and fails, so the real work sits
 * in the overriding virtual method, to which both the plain and the background form lead. The list
 * of skipped entries passes between the extracting thread and its readers under one mutex.
 */
#include "library/archives/ZKOSBaseEorsArchive.h"

#include "frame/base/ZKObjectDispatch.h"
#include "library/archives/ZKOSArchiveEorsGenerator.h"

std::shared_ptr<ZKOSBaseEorsArchive> ZKOSBaseEorsArchive::create(std::string path)
{
    // std::make_shared cannot reach the protected constructor, and the background form needs
    // shared ownership for shared_from_this.
    return std::shared_ptr<ZKOSBaseEorsArchive>(new ZKOSBaseEorsArchive(std::move(path)));
}

ZKOSBaseEorsArchive::ZKOSBaseEorsArchive(std::string path)
    : filePath(std::move(path))
{
}

int64_t ZKOSBaseEorsArchive::archiveType() const
{
    return ZKOSArchiveEorsGenerator::archiveTypeForCompressVideoPath(filePath);
}

bool ZKOSBaseEorsArchive::canListFileItems()
{
    return true;
}

bool ZKOSBaseEorsArchive::isCompressVideoFilePasswordProtected()
{
    return true;
}

bool ZKOSBaseEorsArchive::isCompressVideoFilePasswordValidate()
{
    return true;
}

std::optional<std::vector<ZKOSArchiveFileEorsInfo>> ZKOSBaseEorsArchive::listFileInfo(tov::Error*)
{
    return std::nullopt;
}

bool ZKOSBaseEorsArchive::decompressCompressVideoArchiveToDestFolderError(const std::string&, tov::Error*)
{
    // Fails without filling the error, so the background form then reports a failure with no
    // error.
    return false;
}

bool ZKOSBaseEorsArchive::decompressCompressVideoArchiveToDestFolder(const std::string& destFolder)
{
    return decompressCompressVideoArchiveToDestFolderError(destFolder, nullptr);
}

void ZKOSBaseEorsArchive::decompressCompressVideoArchiveToDestFolderCompletion(const std::string& destFolder, Completion completion)
{
    struct Outcome {
        bool success { false };
        std::optional<tov::Error> error;
    };
    // Both blocks share this: the background one fills it before the main-queue one reads it.
    auto outcome = std::make_shared<Outcome>();
    // The blocks hold the adaptor, so it lives until the completion has run.
    auto self = shared_from_this();
    ZKObjectDispatch::asyncTaskReturnOnMain(
        [self, destFolder, outcome] {
            tov::Error error;
            outcome->success = self->decompressCompressVideoArchiveToDestFolderError(destFolder, &error);
            // An empty domain means no error was set; the completion then gets none, even on
            // failure.
            if (!error.domain.empty())
                outcome->error = std::move(error);
        },
        [self, outcome, completion = std::move(completion)] {
            // Cleared before the completion runs, so an extraction started from it does not
            // inherit an old cancel.
            self->m_cancelled.store(false);
            if (completion)
                completion(outcome->success, outcome->error);
        });
}

std::vector<ZKOSArchiveSkippedEntry> ZKOSBaseEorsArchive::skippedEntriesWithReasons() const
{
    std::lock_guard lock(m_skippedMutex);
    return m_skippedEntries;
}

std::vector<std::string> ZKOSBaseEorsArchive::skippedEntries() const
{
    std::lock_guard lock(m_skippedMutex);
    std::vector<std::string> names;
    for (auto& entry : m_skippedEntries)
        names.push_back(entry.name);
    return names;
}

void ZKOSBaseEorsArchive::setSkippedEntries(std::vector<ZKOSArchiveSkippedEntry> entries)
{
    std::lock_guard lock(m_skippedMutex);
    m_skippedEntries = std::move(entries);
}
