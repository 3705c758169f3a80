/*
 * Passes the photo grid's outcome on to the picker's delegate and handles. finishPicking() sends a
 * finished pick down either the video or the photos path, never both. For a single select or
 * deselect, delegateHearsSelection() answers whether the delegate listens, and tellSelection()
 * requests the image and reports once it has come. Each looks the picker up through the weak
 * pointer and tells nobody once it has gone.
 */
#include "picker/screens/FenwaPickerResultDelivery.h"

#include "picker/screens/FenwaPhotoGridSelectionRules.h"
#include "picker/screens/ZKOSFenwaImagePickerIccpController.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/foundation/MainThread.h"

void FenwaPickerResultDelivery::finishPicking(const std::vector<ImagePointer>& photos, const std::vector<AssetPointer>& assets,
    const std::vector<tov::RequestInfo>& infos, bool isSelectOriginalPhoto) const
{
    TOV_ASSERT_MAIN_THREAD("FenwaPickerResultDelivery::finishPicking");
    // The strong pointer keeps the picker alive through all callbacks below, even if one of them
    // lets go of it.
    auto p = m_picker.lock();
    if (!p)
        return;
    auto delegate = p->pickerDelegate();
    const FenwaPhotoGridSelectionRules::Limits limits { p->maxImagesCount(), p->minImagesCount, p->allowPreview,
        p->allowPickingMultipleVideo, p->allowPickingVideo() };
    if (FenwaPhotoGridSelectionRules::finishesAsVideo(limits, assets.empty() ? nullptr : assets.front())) {
        const ImagePointer cover = photos.empty() ? nullptr : photos.front();
        if (delegate)
            delegate->imagePickerControllerDidFinishPickingVideoSourceAssets(*p, cover, assets.front());
        if (p->didFinishPickingVideoHandle)
            p->didFinishPickingVideoHandle(cover, assets.front());
        return;
    }
    if (delegate) {
        // Both forms are sent, first without and then with the infos, so a delegate that acts on
        // both handles the same pick twice.
        delegate->imagePickerControllerDidFinishPickingPhotosSourceAssetsIsSelectOriginalPhoto(*p, photos, assets, isSelectOriginalPhoto);
        delegate->imagePickerControllerDidFinishPickingPhotosSourceAssetsIsSelectOriginalPhotoInfos(*p, photos, assets,
            isSelectOriginalPhoto, infos);
    }
    if (p->didFinishPickingPhotosHandle)
        p->didFinishPickingPhotosHandle(photos, assets, isSelectOriginalPhoto);
    if (p->didFinishPickingPhotosWithInfosHandle)
        p->didFinishPickingPhotosWithInfosHandle(photos, assets, isSelectOriginalPhoto, infos);
}

// tellSelection() does not ask this itself, so a caller can check here first and save the image
// request when nobody listens.
bool FenwaPickerResultDelivery::delegateHearsSelection(bool isSelect) const
{
    auto p = m_picker.lock();
    auto delegate = p ? p->pickerDelegate() : nullptr;
    return delegate && (isSelect ? delegate->implementsDidSelectAsset() : delegate->implementsDidDeselectAsset());
}

void FenwaPickerResultDelivery::tellSelection(const AssetPointer& asset, bool isSelect, OriginalPhotoChoice isSelectOriginalPhoto) const
{
    TOV_ASSERT_MAIN_THREAD("FenwaPickerResultDelivery::tellSelection");
    // The closure copies the weak picker rather than this, so the answer does not depend on this
    // object still existing.
    ZKOSFenwaImageIccpManager::manager()->getPhotoWithAssetCompletion(asset,
        [weakPicker = m_picker, asset, isSelect, isSelectOriginalPhoto](ImagePointer photo, const tov::RequestInfo&, bool isDegraded) {
            auto p = weakPicker.lock();
            if (isDegraded || !p)
                return;
            auto delegate = p->pickerDelegate();
            // No function at all counts as false and the delegate is told; a function that returns
            // no value stops the report.
            const auto original = isSelectOriginalPhoto ? isSelectOriginalPhoto() : std::optional<bool>(false);
            if (!delegate || !original)
                return;
            if (isSelect)
                delegate->imagePickerControllerDidSelectAssetPhotoIsSelectOriginalPhoto(*p, asset, photo, *original);
            else
                delegate->imagePickerControllerDidDeselectAssetPhotoIsSelectOriginalPhoto(*p, asset, photo, *original);
        });
}
