#pragma once

// The file size of a photo-library asset, which the asset model, the picker's cells,
// its bit-rate filter and the compress screen rely on. A video's size is the byte
// count of its first resource and is known at once; a photo's is the length of its
// image data, which the photo library delivers later on the main queue. Free
// functions: the asset is the first argument.

#include "platform/foundation/Error.h"
#include "platform/photos/PhotoAsset.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace ZKOSFilesizeCata {

using FileSizeCompletion = std::function<void(uint64_t bytes, std::optional<tov::Error> error)>;

// Videos: completion(bytes of the first resource, no error) before this returns; 0
// when there is no resource or its size cannot be read. Other assets: completion(
// length of the image data, the request's error) later, on the main queue.
void calculateFileSizeInBytesWithCompletionBlock(const tov::PhotoAsset& asset, FileSizeCompletion completion);

// The "fileSize" of a video's first resource; 0 for any other asset, for a video
// without resources, or when the value cannot be read.
uint64_t fileSizeInBytesForVideoType(const tov::PhotoAsset& asset);

// Waits for calculateFileSizeInBytesWithCompletionBlock. For a photo the answer comes
// on the main queue, so calling this on the main thread is a programmer error that
// stops the process (for videos too, so the mistake shows on the first call).
uint64_t calculateFileSizeInBytes(const tov::PhotoAsset& asset);

} // namespace ZKOSFilesizeCata
