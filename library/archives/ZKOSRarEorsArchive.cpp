/*
 * Passes rar work on to a reader made from the same path, and hands the password and the list of
 * skipped entries to the base class as well.
 */
#include "library/archives/ZKOSRarEorsArchive.h"

std::shared_ptr<ZKOSRarEorsArchive> ZKOSRarEorsArchive::create(std::string path)
{
    return std::shared_ptr<ZKOSRarEorsArchive>(new ZKOSRarEorsArchive(std::move(path)));
}

ZKOSRarEorsArchive::ZKOSRarEorsArchive(std::string path)
    : ZKOSBaseEorsArchive(path)
    , m_reader(ZKOSRarReader::create(path))
{
}

void ZKOSRarEorsArchive::setPassword(std::string password)
{
    // The reader gets a copy, because the string itself is moved into the base class afterwards.
    if (m_reader)
        m_reader->setPassword(password);
    ZKOSBaseEorsArchive::setPassword(std::move(password));
}

bool ZKOSRarEorsArchive::isCompressVideoFilePasswordProtected()
{
    return m_reader && m_reader->isPasswordProtected();
}

bool ZKOSRarEorsArchive::isCompressVideoFilePasswordValidate()
{
    return m_reader && m_reader->validatePassword();
}

bool ZKOSRarEorsArchive::decompressCompressVideoArchiveToDestFolderError(const std::string& destFolder, tov::Error* error)
{
    if (!m_reader)
        return false;
    std::vector<ZKOSArchiveSkippedEntry> skipped;
    bool success = m_reader->extractFilesToOverwriteError(destFolder, true, error, &skipped, cancellation());
    // Handed over whether or not the extraction succeeded.
    setSkippedEntries(std::move(skipped));
    return success;
}
