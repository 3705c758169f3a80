#pragma once

// Keeps one row's thumbnail in step with the asset the row shows. A row reused for
// another asset is blanked at once and never shows the old asset's late picture;
// the same asset again keeps its picture (lists reload after every change). It holds
// the asset's identifier and the request it made last: a new request cancels the
// held one, a final (not degraded) result for the shown asset clears the held id to
// 0, and a result for another asset is dropped without cancelling anything (it does
// not know its own request, so cancelling would stop the shown asset's request).
// Main thread only; the row owns it; results that arrive off the main thread hop to it.

#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/photos/PhotosTypes.h"

#include <functional>
#include <memory>
#include <string>

class ZKThumbnailEmslBinder : public std::enable_shared_from_this<ZKThumbnailEmslBinder> {
public:
    using AssetPointer = ZKOSFenwaImageIccpManager::AssetPointer;
    using ImagePointer = ZKOSFenwaImageIccpManager::ImagePointer;
    // Starts a display-image request of the asset at a width in points; the completion
    // may run more than once (degraded, then final). Returns the request's id.
    using RequestImage = std::function<tov::ImageRequestID(const AssetPointer&, double width, ZKOSFenwaImageIccpManager::PhotoCompletion)>;
    using CancelRequest = std::function<void(tov::ImageRequestID)>;

    // The picker service's thumbnails (network access off) and the image manager's
    // cancel, unless a test hands its own.
    static std::shared_ptr<ZKThumbnailEmslBinder> create(RequestImage request = {}, CancelRequest cancel = {});

    // Where pictures go, and how the row blanks them.
    std::function<void(const ImagePointer&)> showImage;
    std::function<void()> clearImage;

    // Binds the row to an asset (null: no request, pictures blanked if the row showed
    // another asset) and asks for its picture at width points.
    void bindAsset(const AssetPointer& asset, double width);

    const std::string& representedAssetIdentifier() const { return m_representedAssetIdentifier; }
    // The request still outstanding; 0 for none.
    tov::ImageRequestID imageRequestID() const { return m_imageRequestID; }

private:
    ZKThumbnailEmslBinder(RequestImage request, CancelRequest cancel);
    void resultArrived(const std::string& assetIdentifier, uint64_t generation, const ImagePointer& image, bool isDegraded);

    RequestImage m_request;
    CancelRequest m_cancel;
    // Main thread only.
    std::string m_representedAssetIdentifier;
    tov::ImageRequestID m_imageRequestID { 0 };
    // Counts binds, so that a final result of an earlier request for the same asset
    // does not clear the id of the request made since.
    uint64_t m_generation { 0 };
    bool m_finalArrived { false };
};
