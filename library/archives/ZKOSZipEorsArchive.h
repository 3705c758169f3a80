#pragma once

// The zip adaptor: password questions and extraction through the zip class, for a single
// archive or any volume of a byte-split set. Extraction overwrites existing files and
// opens nested zips; a failure logs "No success".

#include "library/archives/ZKOSBaseEorsArchive.h"

class ZKOSZipEorsArchive : public ZKOSBaseEorsArchive {
public:
    static std::shared_ptr<ZKOSZipEorsArchive> create(std::string path);

    bool isCompressVideoFilePasswordProtected() override;
    bool isCompressVideoFilePasswordValidate() override;
    bool decompressCompressVideoArchiveToDestFolderError(const std::string& destFolder, tov::Error* error) override;

protected:
    using ZKOSBaseEorsArchive::ZKOSBaseEorsArchive;
};
