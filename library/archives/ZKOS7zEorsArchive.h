#pragma once

// The 7z adaptor on libarchive: single archives and byte-split "x.7z.NNN" sets. There is
// no password support: an encrypted 7z fails with "Encrypted 7z archives are not
// supported", and the password questions answer NO.

#include "library/archives/ZKOSBaseEorsArchive.h"

class ZKOS7zEorsArchive : public ZKOSBaseEorsArchive {
public:
    static std::shared_ptr<ZKOS7zEorsArchive> create(std::string path);

    bool isCompressVideoFilePasswordProtected() override;
    bool isCompressVideoFilePasswordValidate() override;
    bool decompressCompressVideoArchiveToDestFolderError(const std::string& destFolder, tov::Error* error) override;

protected:
    using ZKOSBaseEorsArchive::ZKOSBaseEorsArchive;
};
