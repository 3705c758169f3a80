#pragma once

// The photo grid's cells: how many there are, what each shows and what a tap on one
// opens, read from the grid's items and the picker's options as they stand at that
// moment. An asset cell gets the
// picker's look and hooks, its item, its place in the selection when the picker shows
// indexes, and the cannot-select layer when the selection is full; the camera cell (at
// the front, or after the items when the oldest come first) gets the picker's camera
// image. A cell's select button reaches the grid's selection handler, which holds the
// cell weakly and the item strongly. A tap opens the video or GIF preview, or the photo
// pager over the items at the tapped one (which the grid wires up), refuses a single
// video or GIF beside a selection with the picker's alert, or takes the camera path
// (FenwaPhotoGridCamera). Main thread only; the grid owns it.

#include "picker/screens/FenwaPhotoGridCellRouting.h"
#include "picker/screens/FenwaPhotoGridItems.h"
#include "platform/ui/CollectionView.h"

#include <functional>
#include <memory>

class ZKOSFenwaAssetIccpCell;
class ZKOSFenwaImagePickerIccpController;
class ZKOSFenwaPhotoPreviewIccpController;

class FenwaPhotoGridDataSource {
public:
    static constexpr const char* kAssetCellIdentifier = "FenwaAssetCell";
    static constexpr const char* kCameraCellIdentifier = "FenwaAssetCameraCell";

    using PickerSource = std::function<std::shared_ptr<ZKOSFenwaImagePickerIccpController>()>;
    // Was-selected YES deselects, NO selects.
    using SelectionHandler = std::function<void(const std::shared_ptr<ZKOSFenwaAssetIccpCell>& cell,
        const std::shared_ptr<ZKOSFenwaAssetIccpModel>& item, bool isSelected)>;

    using PagerOpener = std::function<void(const std::shared_ptr<ZKOSFenwaPhotoPreviewIccpController>& pager)>;

    FenwaPhotoGridDataSource(std::shared_ptr<FenwaPhotoGridItems> items, PickerSource picker, SelectionHandler selectionHandler,
        PagerOpener openPager)
        : m_items(std::move(items))
        , m_picker(std::move(picker))
        , m_selectionHandler(std::move(selectionHandler))
        , m_openPager(std::move(openPager))
    {
    }

    static void registerCells(tov::CollectionView& collectionView);
    void setShowsCameraCell(bool shows) { m_showsCameraCell = shows; }
    bool showsCameraCell() const { return m_showsCameraCell; }
    // The cells as they stand: the items and the camera cell's place.
    FenwaPhotoGridCellRouting cellRouting() const;

    int64_t numberOfItems() const { return cellRouting().cellCount(); }
    std::shared_ptr<tov::CollectionViewCell> cellForItemAtIndexPath(tov::CollectionView& collectionView,
        const tov::IndexPath& indexPath) const;
    void tapItemAtIndexPath(const tov::IndexPath& indexPath) const;

private:
    std::shared_ptr<tov::CollectionViewCell> cameraCell(tov::CollectionView& collectionView, const tov::IndexPath& indexPath,
        const ZKOSFenwaImagePickerIccpController* picker) const;

    std::shared_ptr<FenwaPhotoGridItems> m_items;
    PickerSource m_picker;
    SelectionHandler m_selectionHandler;
    PagerOpener m_openPager;
    bool m_showsCameraCell { false };
};
