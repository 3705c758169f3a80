#pragma once

// The library's broadcast notifications, all delivered on the main thread.

#include "compression/engine/ZKCompressAssetOperationEocuQueue.h"

namespace ZKLibraryEoesNotifications {

// The save queue ran empty. User info: the saved and the failed paths (arrays of
// strings, copies made when the batch ended).
inline constexpr const char* kSavePhotosDone = "JX_NOTIFICATION_SAVE_PHOTOS_DONE";
inline constexpr const char* kSavePhotosSuccessFiles = "JX_NOTIFICATION_SAVE_PHOTOS_SUCCESS_FILES";
inline constexpr const char* kSavePhotosFailureFiles = "JX_NOTIFICATION_SAVE_PHOTOS_FAILURE_FILES";
// The import queue (like the compression and split queues) ran empty; no object, no
// user info.
inline constexpr const char* kImportPhotosDone = ZKCompressAssetOperationEocuQueue::kImportPhotosDoneNotification;

}
