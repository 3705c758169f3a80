#pragma once

// The tar and gzip adaptor, through the shared tar and gzip reader. By the lower-cased
// extension of its path: "tar" is untarred; "gz" and "tgz" are ungzipped and untarred. A
// "gz" destination whose own extension is exactly "tar" loses it (photos.tar.gz extracts
// into "photos"), unless that folder exists: nothing merges into an existing folder.

#include "library/archives/ZKOSBaseEorsArchive.h"

class ZKOSTarGzipEorsArchive : public ZKOSBaseEorsArchive {
public:
    static std::shared_ptr<ZKOSTarGzipEorsArchive> create(std::string path);

    bool canListFileItems() override;
    bool isCompressVideoFilePasswordProtected() override;
    bool isCompressVideoFilePasswordValidate() override;
    bool decompressCompressVideoArchiveToDestFolderError(const std::string& destFolder, tov::Error* error) override;

    // The folder a "gz" archive extracts into for the given destination.
    static std::string gzipDestinationForDestFolder(const std::string& destFolder);

protected:
    using ZKOSBaseEorsArchive::ZKOSBaseEorsArchive;
};
