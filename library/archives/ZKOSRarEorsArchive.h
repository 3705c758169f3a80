#pragma once

// The rar adaptor: holds one rar reader made for its path (none for an empty path, and
// then every operation answers NO) and hands it the password. Encrypted RAR cannot be
// read here, so it never asks for a password.

#include "library/archives/ZKOSBaseEorsArchive.h"
#include "library/archives/ZKOSRarReader.h"

class ZKOSRarEorsArchive : public ZKOSBaseEorsArchive {
public:
    static std::shared_ptr<ZKOSRarEorsArchive> create(std::string path);

    void setPassword(std::string password) override;
    bool isCompressVideoFilePasswordProtected() override;
    bool isCompressVideoFilePasswordValidate() override;
    bool decompressCompressVideoArchiveToDestFolderError(const std::string& destFolder, tov::Error* error) override;

    const std::shared_ptr<ZKOSRarReader>& reader() const { return m_reader; }

protected:
    explicit ZKOSRarEorsArchive(std::string path);

private:
    std::shared_ptr<ZKOSRarReader> m_reader;
};
