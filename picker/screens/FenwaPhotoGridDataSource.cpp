/*
 * Builds the grid's cells and answers their taps. Both paths ask a FenwaPhotoGridCellRouting, made
 * afresh on each call, whether the cell is the camera's and which item stands behind it, so no
 * cell position is stored between calls. A filled cell sends its select button to the selection
 * handler; a tap becomes a pushed screen, an alert, the pager opener or the camera path.
 * registerCells has to run before the collection view dequeues a cell. Without a picker, asset
 * cells come back without an item and taps do nothing.
 */
#include "picker/screens/FenwaPhotoGridDataSource.h"

#include "picker/screens/FenwaCommonTools.h"
#include "picker/screens/FenwaPhotoGridCamera.h"
#include "picker/screens/ZKOSFenwaAssetCameraIccpCell.h"
#include "picker/screens/ZKOSFenwaAssetIccpCell.h"
#include "picker/screens/ZKOSFenwaGifPhotoPreviewIccpController.h"
#include "picker/screens/ZKOSFenwaImagePickerIccpController.h"
#include "picker/screens/ZKOSFenwaPhotoPreviewIccpController.h"
#include "picker/screens/ZKOSFenwaVideoPlayerIccpController.h"
#include "picker/service/NSBundleFenwaImagePicker.h"
#include "platform/foundation/MainThread.h"

#include <algorithm>

namespace {

// The light grey behind the picker's own camera image.
constexpr double kDefaultCameraGrey = 0.8745098039215686;

}

void FenwaPhotoGridDataSource::registerCells(tov::CollectionView& collectionView)
{
    collectionView.registerCellFactory(kAssetCellIdentifier, [](const std::string& id) { return ZKOSFenwaAssetIccpCell::create(id); });
    collectionView.registerCellFactory(kCameraCellIdentifier, [](const std::string& id) { return ZKOSFenwaAssetCameraIccpCell::create(id); });
}

FenwaPhotoGridCellRouting FenwaPhotoGridDataSource::cellRouting() const
{
    auto picker = m_picker ? m_picker() : nullptr;
    // The values follow the order of the routing's fields: item count, camera shown, camera first.
    // Without a picker a shown camera cell counts as the last one.
    return { m_items->models().size(), m_showsCameraCell, m_showsCameraCell && picker && !picker->sortAscendingByModificationDate() };
}

std::shared_ptr<tov::CollectionViewCell> FenwaPhotoGridDataSource::cameraCell(tov::CollectionView& collectionView,
    const tov::IndexPath& indexPath, const ZKOSFenwaImagePickerIccpController* picker) const
{
    auto cell = std::static_pointer_cast<ZKOSFenwaAssetCameraIccpCell>(
        collectionView.dequeueReusableCellWithReuseIdentifierForIndexPath(kCameraCellIdentifier, indexPath));
    if (picker) {
        cell->imageView()->setImage(picker->takePictureImage());
        // Only the image's name tells the picker's own camera image from a replacement, which gets
        // half-transparent white behind it.
        const bool defaultImage = picker->takePictureImageName() == "takePicture80";
        cell->imageView()->setBackgroundColor(defaultImage ? tov::Color(kDefaultCameraGrey, kDefaultCameraGrey, kDefaultCameraGrey)
                                                           : tov::Color::white().withAlphaComponent(0.5));
    }
    return cell;
}

std::shared_ptr<tov::CollectionViewCell> FenwaPhotoGridDataSource::cellForItemAtIndexPath(tov::CollectionView& collectionView,
    const tov::IndexPath& indexPath) const
{
    TOV_ASSERT_MAIN_THREAD("FenwaPhotoGridDataSource::cellForItemAtIndexPath");
    auto p = m_picker ? m_picker() : nullptr;
    const auto routing = cellRouting();
    if (routing.isCameraCell(indexPath.item()))
        return cameraCell(collectionView, indexPath, p.get());
    auto cell = std::static_pointer_cast<ZKOSFenwaAssetIccpCell>(
        collectionView.dequeueReusableCellWithReuseIdentifierForIndexPath(kAssetCellIdentifier, indexPath));
    const size_t index = routing.itemIndex(indexPath.item());
    // The collection view must get a cell back even when the index lies past the items or the
    // picker has gone, so the dequeued cell is returned without an item.
    if (index >= m_items->models().size() || !p)
        return cell;
    auto item = m_items->models()[index];
    // Cells are reused, so each pass sets these again from the picker's present values. They go in
    // before setModel, so that it already finds the options and hooks of this pass.
    cell->allowPickingMultipleVideo = p->allowPickingMultipleVideo;
    cell->photoDefImage = p->photoDefImage;
    cell->photoSelImage = p->photoSelImage;
    cell->assetCellDidSetModelBlock = p->assetCellDidSetModelBlock;
    cell->assetCellDidLayoutSubviewsBlock = p->assetCellDidLayoutSubviewsBlock;
    cell->allowPickingGif = p->allowPickingGif;
    cell->setModel(item);
    if (item->isSelected && p->showSelectedIndex()) {
        // Numbers start at 1: an asset at position 2 of the selected identifiers shows 3. An item
        // marked selected whose identifier is not in the list gets no number.
        const auto& ids = p->selectedAssetIds();
        auto it = std::find(ids.begin(), ids.end(), item->asset->localIdentifier);
        if (it != ids.end())
            cell->setIndex(static_cast<int64_t>(it - ids.begin()) + 1);
    }
    cell->setShowSelectBtn(p->showSelectBtn());
    cell->setAllowPreview(p->allowPreview);
    // A selected item is left uncovered even when the selection is full. The layer's hidden state
    // is set both ways, so a reused cell does not keep an old cover.
    const bool cover = FenwaCommonTools::isAssetNotSelectable(item->type, p->selectedModels().size(), p->maxImagesCount(),
                           p->allowPickingMultipleVideo)
        && p->showPhotoCannotSelectLayer() && !item->isSelected;
    cell->cannotSelectLayerButton()->setBackgroundColor(p->cannotSelectLayerColor);
    cell->cannotSelectLayerButton()->setHidden(!cover);

    std::weak_ptr<ZKOSFenwaAssetIccpCell> weakCell = cell;
    // The cell stores this block, so holding the cell strongly inside it would make a cycle that
    // never frees it. The handler is copied in, which lets the block outlive this object; the
    // handler may be given a null cell.
    cell->didSelectPhotoBlock = [handler = m_selectionHandler, weakCell, item](bool isSelected) {
        if (handler)
            handler(weakCell.lock(), item, isSelected);
    };
    return cell;
}

void FenwaPhotoGridDataSource::tapItemAtIndexPath(const tov::IndexPath& indexPath) const
{
    TOV_ASSERT_MAIN_THREAD("FenwaPhotoGridDataSource::tapItemAtIndexPath");
    auto p = m_picker ? m_picker() : nullptr;
    if (!p)
        return;
    const auto routing = cellRouting();
    const size_t index = routing.itemIndex(indexPath.item());
    const auto item = index < m_items->models().size() ? m_items->models()[index] : nullptr;
    using Route = FenwaPhotoGridCellRouting::Route;
    // Without an item, Photo fills the type argument; routeOfTap returns Camera or Nothing for
    // such a cell before it reads the type. A leading camera cell has index 0 and so the first
    // item, but its route is Camera and that item goes unused.
    const auto route = routing.routeOfTap(indexPath.item(), item ? item->type : FenwaAssetModelMediaType::Photo,
        { !p->selectedModels().empty(), p->allowPickingGif, p->allowPickingMultipleVideo });
    if (route != Route::Camera && route != Route::Nothing)
        p->isHiddenTopTip(true);
    switch (route) {
    case Route::Camera:
        FenwaPhotoGridCamera(p).takePhoto();
        return;
    case Route::Nothing:
        return;
    case Route::RefuseVideoBesideSelection:
        p->showAlertWithTitle(FenwaImagePicker::fenwa_localizedStringForKey("Can not choose both video and photo"));
        return;
    case Route::RefuseGifBesideSelection:
        p->showAlertWithTitle(FenwaImagePicker::fenwa_localizedStringForKey("Can not choose both photo and GIF"));
        return;
    case Route::VideoPlayer: {
        // The item is never null on this route or the GIF one: both need a type that only a real
        // item can supply, as the fallback is Photo.
        auto preview = ZKOSFenwaVideoPlayerIccpController::create();
        preview->setModel(item);
        p->pushViewController(preview, true);
        return;
    }
    case Route::GifPreview: {
        auto gifPreview = ZKOSFenwaGifPhotoPreviewIccpController::create();
        gifPreview->model = item;
        p->pushViewController(gifPreview, true);
        return;
    }
    case Route::PhotoPager: {
        auto photoPreview = ZKOSFenwaPhotoPreviewIccpController::create();
        // The index counts items, not cells, and belongs to the filtered list handed over next:
        // with the camera first, a tap on cell 3 opens the pager at 2.
        photoPreview->setCurrentIndex(static_cast<int64_t>(index));
        photoPreview->models = m_items->models();
        // The pager is not pushed here as the other screens are; without an opener the tap shows
        // nothing.
        if (m_openPager)
            m_openPager(photoPreview);
        return;
    }
    }
}
