#pragma once

// Saves one file of the library into the photo library, as an image or a video, and
// records the outcome in its queue's lists (when the queue still exists). A file that
// is gone ends the operation at once, recorded nowhere. Starts on the queue's
// worker; the save answers on a background queue of the photo library, where the
// operation finishes.

#include "platform/foundation/Operation.h"

#include <memory>
#include <string>

class ZKSavePhotosOperationEoesQueue;

class ZKSavePhotoEoesOperation : public tov::Operation {
public:
    static std::shared_ptr<ZKSavePhotoEoesOperation> create(std::string filePath, bool isVideo, std::weak_ptr<ZKSavePhotosOperationEoesQueue> saveQueue);

    const bool isVideo;
    const std::string filePath;
    const std::weak_ptr<ZKSavePhotosOperationEoesQueue> saveQueue;

    bool isAsynchronous() const override { return true; }
    void start() override;
    void saveAssetToLocalDisk();

private:
    ZKSavePhotoEoesOperation(std::string filePath, bool isVideo, std::weak_ptr<ZKSavePhotosOperationEoesQueue> saveQueue);
};
