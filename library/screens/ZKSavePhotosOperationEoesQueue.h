#pragma once

// The shared queue of the library's Save action: saves the chosen images, then the
// chosen videos, into the photo library one after the other, collects which paths
// were saved and which failed, and when it has run empty posts
// "JX_NOTIFICATION_SAVE_PHOTOS_DONE" on the main queue with copies of both lists, so
// a later batch never changes what an observer received. The lists belong to the
// current batch and are emptied when the next one starts.
// Filled on the main thread; outcomes are recorded on the photo library's queues.

#include "library/screens/ZKBatchOperationEoesQueue.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ZKSavePhotosOperationEoesQueue : public ZKBatchOperationEoesQueue {
public:
    static std::shared_ptr<ZKSavePhotosOperationEoesQueue> sharedQueue();

    // Empties both lists, then adds one operation per image path and one per video
    // path, in that order, as one batch. An empty batch posts nothing.
    void saveImagesFilePathsVideosFilePaths(const std::vector<std::string>& imagePaths, const std::vector<std::string>& videoPaths);

    // Copies of the current batch's lists.
    std::vector<std::string> successFilepaths() const;
    std::vector<std::string> failureFilepaths() const;
    // Called by the operations when a save has answered.
    void recordOutcome(const std::string& path, bool success);

private:
    ZKSavePhotosOperationEoesQueue();
    void queueDidDrain() override;

    // Guarded by m_listMutex.
    mutable std::mutex m_listMutex;
    std::vector<std::string> m_successFilepaths;
    std::vector<std::string> m_failureFilepaths;
};
