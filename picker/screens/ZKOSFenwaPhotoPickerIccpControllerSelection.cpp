// The photo grid's selection rules and its Done: select and deselect through the
// picker's selection, tell the delegate, and turn the selection into display images
// delivered in selection order.

#include "picker/screens/FenwaCollectionView.h"
#include "picker/screens/FenwaPhotoGridSelectionRules.h"
#include "picker/screens/FenwaPickerResultDelivery.h"
#include "picker/screens/UIViewFenwaLayout.h"
#include "picker/screens/ZKOSFenwaAssetIccpCell.h"
#include "picker/screens/ZKOSFenwaPhotoPickerIccpController.h"
#include "picker/screens/ZKOSFenwaPhotoPreviewIccpController.h"
#include "picker/service/FenwaImagePickerConfig.h"
#include "picker/service/NSBundleFenwaImagePicker.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertController.h"

namespace {

// Reads the settings afresh for each tap and each Done, so a change made on the picker while the
// grid is open takes effect at the next one.
FenwaPhotoGridSelectionRules::Limits limitsOf(const ZKOSFenwaImagePickerIccpController& picker)
{
    return { picker.maxImagesCount(), picker.minImagesCount, picker.allowPreview, picker.allowPickingMultipleVideo,
        picker.allowPickingVideo() };
}

}

// A change to the selection can alter the number or the covering layer on cells other than the
// tapped one. The notification is posted when the picker shows either of them, with the picker as
// its object.
void ZKOSFenwaPhotoPickerIccpController::postReloadNotification()
{
    auto p = picker();
    if (p && (p->showSelectedIndex() || p->showPhotoCannotSelectLayer()))
        tov::NotificationCenter::defaultCenter()->postNotificationName(ZKOSFenwaAssetIccpCell::kReloadNotification, p);
}

void ZKOSFenwaPhotoPickerIccpController::bounceBadge()
{
    if (auto badge = numberImageView())
        FenwaLayout::showOscillatoryAnimationWithLayerType(badge->layer(), 1);
}

// Asks the rules for one outcome and carries it out. The cell may be null, in which case the item
// and the picker's selection still change but no button is updated.
void ZKOSFenwaPhotoPickerIccpController::selectionHandler(const std::shared_ptr<ZKOSFenwaAssetIccpCell>& cell,
    const std::shared_ptr<ZKOSFenwaAssetIccpModel>& item, bool isSelected)
{
    auto p = picker();
    if (!p || !item || !item->asset)
        return;
    // The delegate's calls and the alerts may release the grid; keep it for the call.
    auto self = shared_from_this();
    using Rules = FenwaPhotoGridSelectionRules;
    const auto limits = limitsOf(*p);
    // Passed as a callable instead of a ready answer, which leaves it to the rules whether the
    // manager has to be asked.
    const auto refused = [&item] { return ZKOSFenwaImageIccpManager::manager()->isAssetCannotBeSelected(*item->asset); };
    switch (Rules::outcomeOfTap(isSelected, p->selectedModels().size(), refused, item->type, limits)) {
    case Rules::TapOutcome::Deselect:
        if (cell)
            cell->selectPhotoButton()->setSelected(false);
        item->isSelected = false;
        // The picker may hold another model object for the same asset, so the chosen one is looked
        // up by identifier and that object is removed. If none is found, the delegate is not told
        // of a deselection.
        if (auto chosen = p->selectedModelOfAsset(item->asset->localIdentifier)) {
            p->removeSelectedModel(chosen);
            setAssetIsSelect(chosen->asset, false);
        }
        // The bar and the other cells read the picker's selection, so they are updated after the
        // removal above.
        refreshBottomToolBarStatus();
        postReloadNotification();
        bounceBadge();
        if (item->iCloudFailed)
            p->showAlertWithTitle(FenwaImagePicker::fenwa_localizedStringForKey("iCloud sync failed"));
        return;
    case Rules::TapOutcome::RefuseAtMaximum:
        p->showAlertWithTitle(FenwaImagePicker::fenwa_localizedFormat("Select a maximum of %zd photos", p->maxImagesCount()));
        return;
    case Rules::TapOutcome::RefuseByDelegate:
        return;
    case Rules::TapOutcome::SelectAndStay:
        if (cell)
            cell->selectPhotoButton()->setSelected(true);
        item->isSelected = true;
        // The item joins the selection before the notification goes out, so that cells which
        // respond to it see the new count and order.
        p->addSelectedModel(item);
        postReloadNotification();
        setAssetIsSelect(item->asset, true);
        refreshBottomToolBarStatus();
        bounceBadge();
        return;
    // Done follows within the same call, so the button, bar and badge updates of the ordinary
    // selection are left out, and so is the delegate's selection call.
    case Rules::TapOutcome::SelectAndFinish:
        item->isSelected = true;
        p->addSelectedModel(item);
        doneButtonClick();
        return;
    }
}

void ZKOSFenwaPhotoPickerIccpController::setAssetIsSelect(const AssetPointer& asset, bool isSelect)
{
    if (FenwaPickerResultDelivery(picker()).delegateHearsSelection(isSelect))
        callDelegateIsSelect(asset, isSelect);
}

void ZKOSFenwaPhotoPickerIccpController::callDelegateIsSelect(const AssetPointer& asset, bool isSelect)
{
    std::weak_ptr<ZKOSFenwaPhotoPickerIccpController> weak = std::static_pointer_cast<ZKOSFenwaPhotoPickerIccpController>(shared_from_this());
    // The Full image flag is read when the function is called, not when it is made, so the
    // delegate gets the state at that time. A grid that has gone yields nullopt in place of a
    // stale flag.
    FenwaPickerResultDelivery(picker()).tellSelection(asset, isSelect, [weak]() -> std::optional<bool> {
        if (auto self = weak.lock())
            return self->isSelectOriginalPhoto;
        return std::nullopt;
    });
}

void ZKOSFenwaPhotoPickerIccpController::previewButtonClick()
{
    // No items: the pager shows a copy of the picker's selection.
    pushPhotoPrevireViewControllerNeedCheckSelectedModels(ZKOSFenwaPhotoPreviewIccpController::create(), true);
}

void ZKOSFenwaPhotoPickerIccpController::pushPhotoPrevireViewController(
    const std::shared_ptr<ZKOSFenwaPhotoPreviewIccpController>& photoPreviewVc)
{
    pushPhotoPrevireViewControllerNeedCheckSelectedModels(photoPreviewVc, false);
}

// Sets the pager's starting flag and its three ways back to the grid, then pushes it.
// needCheckSelectedModels is true for the bar's Preview button and false when a caller brings its
// own pager through the shorter method above.
void ZKOSFenwaPhotoPickerIccpController::pushPhotoPrevireViewControllerNeedCheckSelectedModels(
    const std::shared_ptr<ZKOSFenwaPhotoPreviewIccpController>& photoPreviewVc, bool needCheckSelectedModels)
{
    auto p = picker();
    if (!p)
        return;
    std::weak_ptr<ZKOSFenwaPhotoPickerIccpController> weak = std::static_pointer_cast<ZKOSFenwaPhotoPickerIccpController>(shared_from_this());
    // Going through the setter also marks the flag as set, which stops the pager's viewDidLoad()
    // from replacing it with the picker's own value.
    photoPreviewVc->setIsSelectOriginalPhoto(isSelectOriginalPhoto);
    photoPreviewVc->backButtonClickBlock = [weak, needCheckSelectedModels](bool selectOriginalPhoto) {
        auto self = weak.lock();
        if (!self)
            return;
        // The pager may have changed both the flag and the selection. The flag is stored first
        // because the bar refresh at the end reads it, and the check comes before the reload so
        // that the cells are drawn from its outcome.
        self->isSelectOriginalPhoto = selectOriginalPhoto;
        if (needCheckSelectedModels)
            self->checkSelectedModels();
        if (auto grid = self->collectionView())
            grid->reloadData();
        self->refreshBottomToolBarStatus();
    };
    photoPreviewVc->doneButtonClickBlock = [weak](bool selectOriginalPhoto) {
        if (auto self = weak.lock()) {
            self->isSelectOriginalPhoto = selectOriginalPhoto;
            self->doneButtonClick();
        }
    };
    // Crop mode delivers the cropped image directly, without the image loading that
    // doneButtonClick() starts. A null image or asset is left out, so the two lists can differ in
    // length: a null image with a valid asset gives 0 photos and 1 asset.
    photoPreviewVc->doneButtonClickBlockCropMode = [weak](const ImagePointer& cropImage, const AssetPointer& asset) {
        auto self = weak.lock();
        if (!self)
            return;
        std::vector<ImagePointer> photos;
        std::vector<AssetPointer> assets;
        if (cropImage)
            photos.push_back(cropImage);
        if (asset)
            assets.push_back(asset);
        self->didGetAllPhotosAssetsInfoArr(std::move(photos), std::move(assets), {});
    };
    p->pushViewController(photoPreviewVc, true);
}

// Refuses a selection below the minimum, then enters a busy state and gathers the results. The
// state ends in didEndDone(), which both the result path and the failure path call first.
void ZKOSFenwaPhotoPickerIccpController::doneButtonClick()
{
    auto p = picker();
    if (!p)
        return;
    const auto& selected = p->selectedModels();
    if (FenwaPhotoGridSelectionRules::isDoneRefused(selected.size(), limitsOf(*p))) {
        p->showAlertWithTitle(FenwaImagePicker::fenwa_localizedFormat("Select a minimum of %zd photos", p->minImagesCount));
        return;
    }
    p->showProgressHUD();
    if (auto done = doneButton())
        done->setEnabled(false);
    m_isFetchingMedia = true;

    std::vector<AssetPointer> assets;
    for (const auto& item : selected)
        assets.push_back(item->asset);
    // When the caller wants assets alone, or nothing is selected, there is nothing to load. The
    // result goes out at once with empty photo and info lists.
    if (p->onlyReturnAsset || assets.empty()) {
        didGetAllPhotosAssetsInfoArr({}, std::move(assets), {});
        return;
    }
    std::weak_ptr<ZKOSFenwaPhotoPickerIccpController> weak = std::static_pointer_cast<ZKOSFenwaPhotoPickerIccpController>(shared_from_this());
    // The three handlers hold the grid weakly, so loading that outlives it does not keep it alive.
    // The alert handler returns null when the grid or picker has gone.
    m_done->start(std::move(assets), p->photoWidth(), FenwaImagePickerConfig::sharedInstance()->notScaleImage(),
        { .showSyncAlert =
                [weak]() -> std::shared_ptr<tov::AlertController> {
             auto self = weak.lock();
             auto p = self ? self->picker() : nullptr;
             return p ? p->showAlertWithTitle(FenwaImagePicker::fenwa_localizedStringForKey("Synchronizing photos from iCloud")) : nullptr;
         },
            .completed =
                [weak](std::vector<ImagePointer> photos, std::vector<AssetPointer> assets, std::vector<tov::RequestInfo> infos) {
                    if (auto self = weak.lock())
                        self->didGetAllPhotosAssetsInfoArr(std::move(photos), std::move(assets), std::move(infos));
                },
            .failed =
                [weak](AssetPointer failedAsset) {
                    if (auto self = weak.lock())
                        self->failDone(failedAsset);
                } });
}

// Undoes the three effects of doneButtonClick(): the progress display, the disabled Done button
// and the fetching flag. It also runs after a crop, where the grid's Done never started, so it
// must stay harmless when there is nothing to undo.
void ZKOSFenwaPhotoPickerIccpController::didEndDone()
{
    if (auto p = picker())
        p->hideProgressHUD();
    if (auto done = doneButton())
        done->setEnabled(true);
    m_isFetchingMedia = false;
}

// Ends the busy state before anything can return early, so Done is usable again even if the picker
// has gone. The failed item then leaves the selection, and the bar and cells are redrawn from what
// remains.
void ZKOSFenwaPhotoPickerIccpController::failDone(const AssetPointer& failedAsset)
{
    didEndDone();
    auto p = picker();
    if (!p)
        return;
    // The item is found by its asset: its cell's own iCloud check may already have
    // taken it out of the selection.
    const std::string identifier = failedAsset ? failedAsset->localIdentifier : std::string();
    if (auto chosen = p->selectedModelOfAsset(identifier)) {
        p->removeSelectedModel(chosen);
        setAssetIsSelect(chosen->asset, false);
    }
    // The grid may hold a different model object from the one just removed, so its items are
    // matched by identifier too. Without this the cell would still appear selected after the
    // reload.
    for (const auto& item : m_items->models()) {
        if (item && item->asset && item->asset->localIdentifier == identifier) {
            item->isSelected = false;
            item->iCloudFailed = true;
        }
    }
    refreshBottomToolBarStatus();
    postReloadNotification();
    if (auto grid = collectionView())
        grid->reloadData();
    // If something is already presented over the picker, the failure alert is skipped instead of
    // being stacked on top of it.
    if (!p->presentedViewController())
        p->showAlertWithTitle(FenwaImagePicker::fenwa_localizedStringForKey("iCloud sync failed"));
}

// Last step of both Done and crop. With autoDismiss on, the delegate hears the result in the
// dismissal's completion; otherwise it hears at once and closing the picker is left to others.
void ZKOSFenwaPhotoPickerIccpController::didGetAllPhotosAssetsInfoArr(std::vector<ImagePointer> photos,
    std::vector<AssetPointer> assets, std::vector<tov::RequestInfo> infos)
{
    didEndDone();
    auto p = picker();
    if (p && p->autoDismiss) {
        // Nobody may hold the picker once it has gone: the completion keeps it (and
        // this grid) until the delegate has heard the result.
        auto self = std::static_pointer_cast<ZKOSFenwaPhotoPickerIccpController>(shared_from_this());
        p->dismissViewController(true, [self, p, photos = std::move(photos), assets = std::move(assets), infos = std::move(infos)] {
            self->callDelegateOfPicker(p, photos, assets, infos);
        });
        return;
    }
    callDelegateOfPicker(p, photos, assets, infos);
}

void ZKOSFenwaPhotoPickerIccpController::callDelegateMethodWithPhotosAssetsInfoArr(const std::vector<ImagePointer>& photos,
    const std::vector<AssetPointer>& assets, const std::vector<tov::RequestInfo>& infos)
{
    callDelegateOfPicker(picker(), photos, assets, infos);
}

// Takes the picker as an argument because, after a dismissal, picker() may no longer find it; the
// completion above passes the pointer it kept. The Full image flag is read here, at delivery.
void ZKOSFenwaPhotoPickerIccpController::callDelegateOfPicker(const std::shared_ptr<ZKOSFenwaImagePickerIccpController>& p,
    const std::vector<ImagePointer>& photos, const std::vector<AssetPointer>& assets, const std::vector<tov::RequestInfo>& infos)
{
    FenwaPickerResultDelivery(p).finishPicking(photos, assets, infos, isSelectOriginalPhoto);
}
