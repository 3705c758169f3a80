#pragma once

// The picker's delegate: the app's screen that presented the picker. It hears how
// the picking ended (photos, one video, a GIF, an edited video, or cancel) and each
// select and deselect, and answers the optional filter questions that the
// photo-library service asks while it lists albums and assets; a question answers
// nullopt when the delegate does not implement it, which the service treats
// differently from a "no". The service asks them on the queue that lists (a
// default-priority global queue in the picker), so an implementation must only read
// state that is safe to read there. Every other call comes on the main thread.
// The picker and the service hold the delegate weakly; a call may dismiss or release
// the picker (the picker keeps itself alive until the call returns).

#include "platform/graphics/Image.h"
#include "platform/photos/AssetCollection.h"
#include "platform/photos/FetchResult.h"
#include "platform/photos/PhotoAsset.h"
#include "platform/photos/RequestInfo.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZKOSFenwaImagePickerIccpController;

class FenwaImagePickerControllerDelegate {
public:
    using ImagePointer = std::shared_ptr<tov::Image>;
    using AssetPointer = std::shared_ptr<const tov::PhotoAsset>;
    using Images = std::vector<ImagePointer>;
    using Assets = std::vector<AssetPointer>;

    virtual ~FenwaImagePickerControllerDelegate() = default;

    // Every pick that is not a single video: the images and the assets in selection
    // order (a slot without an image holds null), and the Full image state; the form
    // with infos follows at once.
    virtual void imagePickerControllerDidFinishPickingPhotosSourceAssetsIsSelectOriginalPhoto(
        ZKOSFenwaImagePickerIccpController& picker, const Images& photos, const Assets& assets, bool isSelectOriginalPhoto)
    {
        (void)picker, (void)photos, (void)assets, (void)isSelectOriginalPhoto;
    }
    virtual void imagePickerControllerDidFinishPickingPhotosSourceAssetsIsSelectOriginalPhotoInfos(
        ZKOSFenwaImagePickerIccpController& picker, const Images& photos, const Assets& assets, bool isSelectOriginalPhoto,
        const std::vector<tov::RequestInfo>& infos)
    {
        (void)picker, (void)photos, (void)assets, (void)isSelectOriginalPhoto, (void)infos;
    }
    // One video: its still image and its asset.
    virtual void imagePickerControllerDidFinishPickingVideoSourceAssets(ZKOSFenwaImagePickerIccpController& picker,
        const ImagePointer& coverImage, const AssetPointer& asset)
    {
        (void)picker, (void)coverImage, (void)asset;
    }
    virtual void imagePickerControllerDidFinishPickingGifImageSourceAssets(ZKOSFenwaImagePickerIccpController& picker,
        const ImagePointer& animatedImage, const AssetPointer& asset)
    {
        (void)picker, (void)animatedImage, (void)asset;
    }
    // A trimmed video: the cover and the output path, or only the error text.
    virtual void imagePickerControllerDidFinishPickingAndEditingVideoOutputPathError(ZKOSFenwaImagePickerIccpController& picker,
        const ImagePointer& coverImage, const std::optional<std::string>& outputPath, const std::optional<std::string>& errorMessage)
    {
        (void)picker, (void)coverImage, (void)outputPath, (void)errorMessage;
    }
    virtual void imagePickerControllerDidFailToSaveEditedVideoWithError(ZKOSFenwaImagePickerIccpController& picker,
        const tov::Error& error)
    {
        (void)picker, (void)error;
    }
    virtual void fenwa_imagePickerControllerDidCancel(ZKOSFenwaImagePickerIccpController& picker) { (void)picker; }

    // Each select and deselect, with the item's display image. The grid requests that
    // image only for a delegate that says it implements the call.
    virtual bool implementsDidSelectAsset() const { return false; }
    virtual bool implementsDidDeselectAsset() const { return false; }
    virtual void imagePickerControllerDidSelectAssetPhotoIsSelectOriginalPhoto(ZKOSFenwaImagePickerIccpController& picker,
        const AssetPointer& asset, const ImagePointer& photo, bool isSelectOriginalPhoto)
    {
        (void)picker, (void)asset, (void)photo, (void)isSelectOriginalPhoto;
    }
    virtual void imagePickerControllerDidDeselectAssetPhotoIsSelectOriginalPhoto(ZKOSFenwaImagePickerIccpController& picker,
        const AssetPointer& asset, const ImagePointer& photo, bool isSelectOriginalPhoto)
    {
        (void)picker, (void)asset, (void)photo, (void)isSelectOriginalPhoto;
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
