// The photo-library service's player items: the video of an asset, ready to play.

#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/photos/ImageManager.h"
#include "platform/photos/VideoRequestOptions.h"

#include <utility>

tov::ImageRequestID ZKOSFenwaImageIccpManager::getVideoWithAssetCompletion(const AssetPointer& asset, VideoCompletion completion)
{
    // An empty progress handler makes the longer form leave options.progressHandler unset.
    return getVideoWithAssetProgressHandlerCompletion(asset, {}, std::move(completion));
}

tov::ImageRequestID ZKOSFenwaImageIccpManager::getVideoWithAssetProgressHandlerCompletion(const AssetPointer& asset,
    ProgressHandler progressHandler, VideoCompletion completion)
{
    // Without an asset nothing is requested and the completion is not called, so kNoRequest is the
    // caller's only sign of it.
    if (!asset)
        return kNoRequest;
    tov::VideoRequestOptions options;
    options.networkAccessAllowed = true;
    if (progressHandler) {
        options.progressHandler = [progressHandler](double progress, const std::optional<tov::Error>& error, bool&,
                                      const tov::RequestInfo& info) {
            // Progress, error and info are copied into the block because it runs later, when the
            // callback's references could be gone. The handler was tested for emptiness before it
            // was installed, so it is called unchecked.
            tov::DispatchQueue::main()->async([progressHandler, progress, error, info] {
                bool stop = false;
                progressHandler(progress, error, stop, info);
            });
        };
    }
    // The platform answers on its callback queue; player items belong to main.
    return tov::ImageManager::defaultManager()->requestAVAssetForVideo(*asset, options,
        [completion = std::move(completion)](std::shared_ptr<tov::Asset> video, const tov::RequestInfo& info) {
            tov::DispatchQueue::main()->async([completion, video = std::move(video), info] {
                // A missing video still reaches the completion, as a null item with the info that
                // came along.
                auto item = video ? tov::PlayerItem::create(video) : nullptr;
                if (completion)
                    completion(std::move(item), info);
            });
        });
}
