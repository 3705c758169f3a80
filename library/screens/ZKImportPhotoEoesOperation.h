#pragma once

// Writes one photo-library asset into a library folder (ZKPhotoImportEoesUtil), as a
// video or as an image. Without an asset it finishes at once and writes nothing; a
// failed write still finishes, so the next asset follows. Starts on the queue's
// worker and finishes on the photo library's or the export's queue.

#include "platform/foundation/Operation.h"
#include "platform/photos/PhotoAsset.h"

#include <memory>
#include <string>

class ZKImportPhotoEoesOperation : public tov::Operation {
public:
    static std::shared_ptr<ZKImportPhotoEoesOperation> create(std::shared_ptr<const tov::PhotoAsset> phAsset, bool isVideo, std::string destFolderPath);

    const bool isVideo;
    const std::shared_ptr<const tov::PhotoAsset> phAsset;
    const std::string destFolderPath;

    bool isAsynchronous() const override { return true; }
    void start() override;
    void saveAssetToLocalDisk();

private:
    ZKImportPhotoEoesOperation(std::shared_ptr<const tov::PhotoAsset> phAsset, bool isVideo, std::string destFolderPath);
};
