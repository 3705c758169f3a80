/*
 * Turns the chosen paths into one batch of save operations, gathers their outcomes under a mutex
 * and publishes both lists in one notification when the queue drains. The operations know the
 * queue only weakly and report back through recordOutcome.
 */
#include "library/screens/ZKSavePhotosOperationEoesQueue.h"

#include "library/screens/ZKLibraryEoesNotifications.h"
#include "library/screens/ZKSavePhotoEoesOperation.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

// An empty list becomes an empty array, so an observer finds both keys even when nothing failed.
tov::Value pathList(const std::vector<std::string>& paths)
{
    tov::Value::Array array;
    for (const auto& path : paths)
        array.emplace_back(path);
    return tov::Value(std::move(array));
}

}

std::shared_ptr<ZKSavePhotosOperationEoesQueue> ZKSavePhotosOperationEoesQueue::sharedQueue()
{
    static std::once_flag once;
    static std::shared_ptr<ZKSavePhotosOperationEoesQueue> instance;
    std::call_once(once, [] {
        instance = std::shared_ptr<ZKSavePhotosOperationEoesQueue>(new ZKSavePhotosOperationEoesQueue());
        // Called once a shared_ptr owns the queue; inside the constructor shared_from_this would
        // not work yet.
        instance->observeOperationCount();
    });
    return instance;
}

ZKSavePhotosOperationEoesQueue::ZKSavePhotosOperationEoesQueue()
    : ZKBatchOperationEoesQueue("ZKSavePhotosOperationEoesQueue")
{
}

void ZKSavePhotosOperationEoesQueue::saveImagesFilePathsVideosFilePaths(const std::vector<std::string>& imagePaths, const std::vector<std::string>& videoPaths)
{
    {
        // The lock ends with this scope, before the batch is added: an operation that answers
        // quickly takes the same mutex in recordOutcome.
        std::lock_guard lock(m_listMutex);
        m_successFilepaths.clear();
        m_failureFilepaths.clear();
    }
    auto self = std::static_pointer_cast<ZKSavePhotosOperationEoesQueue>(shared_from_this());
    std::vector<std::shared_ptr<tov::Operation>> operations;
    for (const auto& path : imagePaths)
        operations.push_back(ZKSavePhotoEoesOperation::create(path, false, self));
    for (const auto& path : videoPaths)
        operations.push_back(ZKSavePhotoEoesOperation::create(path, true, self));
    addBatch(operations);
}

std::vector<std::string> ZKSavePhotosOperationEoesQueue::successFilepaths() const
{
    std::lock_guard lock(m_listMutex);
    return m_successFilepaths;
}

std::vector<std::string> ZKSavePhotosOperationEoesQueue::failureFilepaths() const
{
    std::lock_guard lock(m_listMutex);
    return m_failureFilepaths;
}

void ZKSavePhotosOperationEoesQueue::recordOutcome(const std::string& path, bool success)
{
    std::lock_guard lock(m_listMutex);
    (success ? m_successFilepaths : m_failureFilepaths).push_back(path);
}

void ZKSavePhotosOperationEoesQueue::queueDidDrain()
{
    tov::Value::Dictionary userInfo;
    {
        // Both lists are copied under one lock, so they describe the same moment, and the copy
        // moves into the block, so no lock is held while observers run.
        std::lock_guard lock(m_listMutex);
        userInfo[ZKLibraryEoesNotifications::kSavePhotosSuccessFiles] = pathList(m_successFilepaths);
        userInfo[ZKLibraryEoesNotifications::kSavePhotosFailureFiles] = pathList(m_failureFilepaths);
    }
    tov::DispatchQueue::main()->async([userInfo = std::move(userInfo)] {
        tov::NotificationCenter::defaultCenter()->postNotificationName(ZKLibraryEoesNotifications::kSavePhotosDone, nullptr, userInfo);
    });
}
