#pragma once

// The picker's delegate: the app's screen that presented the picker. This part holds
// the optional filter questions that the photo-library service asks while it lists
// albums and assets; each answers nullopt when the delegate does not implement it,
// which the service treats differently from a "no". The service asks them on the
// queue that lists (a default-priority global queue in the picker), so an
// implementation must only read state that is safe to read there. The service holds
// the delegate weakly. The picker's own calls (finished picking, cancelled...) are
// added beside these by the picker controller.

#include "platform/graphics/Image.h"
#include "platform/photos/AssetCollection.h"
#include "platform/photos/FetchResult.h"
#include "platform/photos/PhotoAsset.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZKOSFenwaImagePickerIccpController;

class FenwaImagePickerControllerDelegate {
public:
    virtual ~FenwaImagePickerControllerDelegate() = default;

    // The user picked photos: their preview images and library assets, in the same
    // order, and whether "Full image" was on. Called on the main thread.
    virtual void imagePickerControllerDidFinishPickingPhotosSourceAssetsIsSelectOriginalPhoto(
        ZKOSFenwaImagePickerIccpController& picker, const std::vector<std::shared_ptr<tov::Image>>& photos,
        const std::vector<std::shared_ptr<const tov::PhotoAsset>>& assets, bool isSelectOriginalPhoto)
    {
        (void)picker;
        (void)photos;
        (void)assets;
        (void)isSelectOriginalPhoto;
    }
    // The user picked one video: its cover image and its library asset. Main thread.
    virtual void imagePickerControllerDidFinishPickingVideoSourceAssets(ZKOSFenwaImagePickerIccpController& picker,
        const std::shared_ptr<tov::Image>& coverImage, const std::shared_ptr<const tov::PhotoAsset>& asset)
    {
        (void)picker;
        (void)coverImage;
        (void)asset;
    }

    // Whether an album may be listed, by its title and its (filtered) assets.
    virtual std::optional<bool> isAlbumCanSelectResult(const std::string& albumName,
        const tov::FetchResult<tov::PhotoAsset>& result)
    {
        (void)albumName;
        (void)result;
        return std::nullopt;
    }
    // Whether an asset is shown at all; when implemented it alone decides.
    virtual std::optional<bool> isAssetCanBeDisplayed(const tov::PhotoAsset& asset)
    {
        (void)asset;
        return std::nullopt;
    }
    // The older form of the display question, asked only when the one above is not implemented.
    virtual std::optional<bool> isAssetCanSelect(const tov::PhotoAsset& asset)
    {
        (void)asset;
        return std::nullopt;
    }
    // Whether a shown asset may be selected.
    virtual std::optional<bool> isAssetCanBeSelected(const tov::PhotoAsset& asset)
    {
        (void)asset;
        return std::nullopt;
    }
};
