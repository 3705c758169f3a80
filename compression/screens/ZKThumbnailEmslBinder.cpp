/*
 * Asks for a row's picture and lets it through only while the row still represents the asset it
 * was asked for. Each bind records the asset's identifier and takes a new generation number, and
 * the completion carries both to resultArrived on the main queue. The identifier decides whether a
 * picture is shown, the generation whether a final result ends the outstanding request. The
 * completion holds the binder weakly, so a result that outlives it is dropped.
 */
#include "compression/screens/ZKThumbnailEmslBinder.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainThread.h"
#include "platform/photos/ImageManager.h"
#include "platform/photos/PhotoAsset.h"

std::shared_ptr<ZKThumbnailEmslBinder> ZKThumbnailEmslBinder::create(RequestImage request, CancelRequest cancel)
{
    return std::shared_ptr<ZKThumbnailEmslBinder>(new ZKThumbnailEmslBinder(std::move(request), std::move(cancel)));
}

ZKThumbnailEmslBinder::ZKThumbnailEmslBinder(RequestImage request, CancelRequest cancel)
    : m_request(std::move(request))
    , m_cancel(std::move(cancel))
{
    if (!m_request) {
        m_request = [](const AssetPointer& asset, double width, ZKOSFenwaImageIccpManager::PhotoCompletion completion) {
            return ZKOSFenwaImageIccpManager::manager()->getPhotoWithAssetPhotoWidthCompletionProgressHandlerNetworkAccessAllowed(asset,
                width, std::move(completion), nullptr, false);
        };
    }
    if (!m_cancel)
        m_cancel = [](tov::ImageRequestID id) { tov::ImageManager::defaultManager()->cancelImageRequest(id); };
}

void ZKThumbnailEmslBinder::bindAsset(const AssetPointer& asset, double width)
{
    TOV_ASSERT_MAIN_THREAD("ZKThumbnailEmslBinder::bindAsset");
    const std::string identifier = asset ? asset->localIdentifier : std::string();
    if (identifier != m_representedAssetIdentifier) {
        m_representedAssetIdentifier = identifier;
        if (clearImage)
            clearImage();
    }
    // Set aside before the request, because a final result delivered inside the request call sets
    // m_imageRequestID to 0 and the old request would then not be cancelled.
    const tov::ImageRequestID held = m_imageRequestID;
    const uint64_t generation = ++m_generation;
    // Reset before the request, since the completion may set it before m_request returns.
    m_finalArrived = false;
    tov::ImageRequestID requested = 0;
    if (asset) {
        std::weak_ptr<ZKThumbnailEmslBinder> weak = weak_from_this();
        requested = m_request(asset, width, [weak, identifier, generation](ImagePointer image, const tov::RequestInfo&, bool isDegraded) {
            auto deliver = [weak, identifier, generation, image, isDegraded] {
                if (auto binder = weak.lock())
                    binder->resultArrived(identifier, generation, image, isDegraded);
            };
            if (tov::DispatchQueue::main()->isCurrent())
                deliver();
            else
                tov::DispatchQueue::main()->async(deliver);
        });
    }
    // If the request returned the held id again, cancelling it would stop the new request too.
    if (held > 0 && held != requested)
        m_cancel(held);
    // A final result that came back inside the request call has already ended it.
    m_imageRequestID = (requested > 0 && !m_finalArrived) ? requested : 0;
}

void ZKThumbnailEmslBinder::resultArrived(const std::string& assetIdentifier, uint64_t generation, const ImagePointer& image,
    bool isDegraded)
{
    if (assetIdentifier != m_representedAssetIdentifier)
        return;
    // A null image leaves the current picture in place, yet a final one still ends the request
    // below.
    if (image && showImage)
        showImage(image);
    if (!isDegraded && generation == m_generation) {
        m_imageRequestID = 0;
        m_finalArrived = true;
    }
}
