/*
 * Wraps the import of a single asset as an asynchronous operation: start marks it as executing,
 * the video or image writer does the work, and the writer's completion marks it finished.
 */
#include "library/screens/ZKImportPhotoEoesOperation.h"

#include "library/screens/ZKPhotoImportEoesUtil.h"

std::shared_ptr<ZKImportPhotoEoesOperation> ZKImportPhotoEoesOperation::create(std::shared_ptr<const tov::PhotoAsset> phAsset, bool isVideo, std::string destFolderPath)
{
    return std::shared_ptr<ZKImportPhotoEoesOperation>(new ZKImportPhotoEoesOperation(std::move(phAsset), isVideo, std::move(destFolderPath)));
}

ZKImportPhotoEoesOperation::ZKImportPhotoEoesOperation(std::shared_ptr<const tov::PhotoAsset> asset, bool video, std::string folder)
    : isVideo(video)
    , phAsset(std::move(asset))
    , destFolderPath(std::move(folder))
{
}

void ZKImportPhotoEoesOperation::start()
{
    // Comes first because without an asset the next call finishes the operation before it returns.
    setExecuting(true);
    saveAssetToLocalDisk();
}

void ZKImportPhotoEoesOperation::saveAssetToLocalDisk()
{
    if (!phAsset) {
        finish();
        return;
    }
    // The completion holds the operation alive until the writer reports back. The writer must call
    // it on failure too: nothing else finishes the operation, and the assets queued behind it
    // would wait.
    auto self = std::static_pointer_cast<ZKImportPhotoEoesOperation>(shared_from_this());
    // The outcome is not looked at: a failure leaves no file and the next asset follows.
    auto written = [self](bool) { self->finish(); };
    if (isVideo)
        ZKPhotoImportEoesUtil::writeVideoResourceToFolderComplete(phAsset, destFolderPath, written);
    else
        ZKPhotoImportEoesUtil::writeImageResurceToFolderComplete(phAsset, destFolderPath, written);
}
