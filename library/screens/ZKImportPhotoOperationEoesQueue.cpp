/*
 * Turns an import into one operation per asset, adds them to a process-wide queue as a single
 * batch, and announces on the main queue when that queue has drained.
 */
#include "library/screens/ZKImportPhotoOperationEoesQueue.h"

#include "library/screens/ZKImportPhotoEoesOperation.h"
#include "library/screens/ZKLibraryEoesNotifications.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"

#include <mutex>

std::shared_ptr<ZKImportPhotoOperationEoesQueue> ZKImportPhotoOperationEoesQueue::sharedQueue()
{
    static std::once_flag once;
    static std::shared_ptr<ZKImportPhotoOperationEoesQueue> instance;
    std::call_once(once, [] {
        instance = std::shared_ptr<ZKImportPhotoOperationEoesQueue>(new ZKImportPhotoOperationEoesQueue());
        // Called here and not in the constructor, since a weak reference to the queue can only be
        // taken once a shared_ptr owns it. Being inside call_once, it is done before any caller
        // gets the instance.
        instance->observeOperationCount();
    });
    return instance;
}

ZKImportPhotoOperationEoesQueue::ZKImportPhotoOperationEoesQueue()
    : ZKBatchOperationEoesQueue("ZKImportPhotoOperationEoesQueue")
{
}

void ZKImportPhotoOperationEoesQueue::importPhotoAssetsVideoAssetsToFolder(const Assets& imageAssets, const Assets& videoAssets, const std::string& folder)
{
    std::vector<std::shared_ptr<tov::Operation>> operations;
    for (const auto& asset : imageAssets)
        operations.push_back(ZKImportPhotoEoesOperation::create(asset, false, folder));
    for (const auto& asset : videoAssets)
        operations.push_back(ZKImportPhotoEoesOperation::create(asset, true, folder));
    // Added in one call after both loops: adding assets singly could let the queue run empty
    // between two of them and announce the end too early.
    addBatch(operations);
}

void ZKImportPhotoOperationEoesQueue::queueDidDrain()
{
    // Operations finish off the main thread, so the post is handed over for observers that touch
    // views.
    tov::DispatchQueue::main()->async([] { tov::NotificationCenter::defaultCenter()->postNotificationName(ZKLibraryEoesNotifications::kImportPhotosDone); });
}
