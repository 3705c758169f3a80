/*
 * Runs one save as an asynchronous operation: start marks it executing and returns while the save
 * goes on, and the save's completion records the outcome and finishes it.
 */
#include "library/screens/ZKSavePhotoEoesOperation.h"

#include "frame/base/ZKFileManagerPaths.h"
#include "library/screens/ZKPhotoSaveEoesUtil.h"
#include "library/screens/ZKSavePhotosOperationEoesQueue.h"

std::shared_ptr<ZKSavePhotoEoesOperation> ZKSavePhotoEoesOperation::create(std::string filePath, bool isVideo, std::weak_ptr<ZKSavePhotosOperationEoesQueue> saveQueue)
{
    return std::shared_ptr<ZKSavePhotoEoesOperation>(new ZKSavePhotoEoesOperation(std::move(filePath), isVideo, std::move(saveQueue)));
}

ZKSavePhotoEoesOperation::ZKSavePhotoEoesOperation(std::string path, bool video, std::weak_ptr<ZKSavePhotosOperationEoesQueue> queue)
    : isVideo(video)
    , filePath(std::move(path))
    , saveQueue(std::move(queue))
{
}

void ZKSavePhotoEoesOperation::start()
{
    setExecuting(true);
    saveAssetToLocalDisk();
}

void ZKSavePhotoEoesOperation::saveAssetToLocalDisk()
{
    if (!ZKFileManagerPaths::isFileExists(filePath)) {
        finish();
        return;
    }
    // The completion holds a strong reference, so the operation lives until the photo library has
    // answered.
    auto self = std::static_pointer_cast<ZKSavePhotoEoesOperation>(shared_from_this());
    auto saved = [self](bool success, std::optional<tov::Error>) {
        // The outcome goes into the lists before finish, because finishing the last operation lets
        // the queue run empty and publish them.
        if (auto queue = self->saveQueue.lock())
            queue->recordOutcome(self->filePath, success);
        self->finish();
    };
    if (isVideo)
        ZKPhotoSaveEoesUtil::saveVideoFilePathComplete(filePath, saved);
    else
        ZKPhotoSaveEoesUtil::saveImageFilePathComplete(filePath, saved);
}
