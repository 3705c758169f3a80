#include "compression/engine/ZKOSFilesizeCata.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/photos/AssetResource.h"
#include "platform/photos/ImageManager.h"

#include <cerrno>
#include <cstdlib>
#include <future>
#include <memory>

namespace ZKOSFilesizeCata {

namespace {

// The first resource's "fileSize" read as an unsigned 64-bit integer; nothing when
// there is no resource or the text is not a number.
std::optional<uint64_t> firstResourceFileSize(const tov::PhotoAsset& asset)
{
    auto resources = tov::AssetResource::assetResourcesForAsset(asset);
    if (resources.empty())
        return std::nullopt;
    std::string text = resources.front().valueForKey("fileSize");
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0')
        return std::nullopt;
    return static_cast<uint64_t>(value);
}

} // namespace

void calculateFileSizeInBytesWithCompletionBlock(const tov::PhotoAsset& asset, FileSizeCompletion completion)
{
    if (asset.mediaType == tov::AssetMediaType::Video) {
        completion(firstResourceFileSize(asset).value_or(0), std::nullopt);
        return;
    }
    tov::ImageManager::defaultManager()->requestImageDataAndOrientationForAsset(asset, tov::ImageRequestOptions {},
        [completion = std::move(completion)](std::optional<std::vector<uint8_t>> data, const std::string&, int, const tov::RequestInfo& info) {
            completion(data ? data->size() : 0, info.error);
        });
}

uint64_t fileSizeInBytesForVideoType(const tov::PhotoAsset& asset)
{
    if (asset.mediaType != tov::AssetMediaType::Video)
        return 0;
    return firstResourceFileSize(asset).value_or(0);
}

uint64_t calculateFileSizeInBytes(const tov::PhotoAsset& asset)
{
    // Checked in every build: on the main thread a photo's answer could never arrive,
    // and a hang is worse than a clear stop.
    if (tov::isMainThread()) {
        tov::logLine("ZKOSFilesizeCata: calculateFileSizeInBytes waits for an answer the main queue delivers; call it off the main thread");
        std::abort();
    }
    auto answer = std::make_shared<std::promise<uint64_t>>();
    auto result = answer->get_future();
    calculateFileSizeInBytesWithCompletionBlock(asset, [answer](uint64_t bytes, std::optional<tov::Error>) {
        answer->set_value(bytes);
    });
    return result.get();
}

} // namespace ZKOSFilesizeCata
