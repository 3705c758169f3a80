#pragma once

// The grid of one photo-library album inside the media picker: square cells in the
// picker's column count, a sort menu and (when videos may be picked) a bit-rate
// filter menu in the navigation bar, and, when the picker shows select buttons, a
// bottom bar with Preview, Full image and Done with the selected count. It selects
// and deselects through the picker's selection, and its Done turns the selection
// into display images and hands them, in selection order, with the assets to the
// picker's delegate. It is the face of its collaborators: the items
// (FenwaPhotoGridItems, fetched, sized and filtered on a default-priority global
// queue), the cells (FenwaPhotoGridDataSource), the bottom bar's views
// (FenwaPickerBottomBar), the navigation bar's buttons and menus (FenwaPhotoGridBarItems), the Done's
// requests (FenwaPickerDoneRequests), what the delegate is told
// (FenwaPickerResultDelivery) and the camera cell's permission path
// (FenwaPhotoGridCamera), and the scrolling view (FenwaPhotoGridView). Main thread only. Library changes
// arrive on the library's queue and are moved to main. The picker's navigation stack
// holds the grid; its blocks and requests hold it weakly.

#include "picker/screens/FenwaPhotoGridBarItems.h"
#include "picker/screens/FenwaPhotoGridDataSource.h"
#include "picker/screens/FenwaPhotoGridItems.h"
#include "picker/screens/FenwaPhotoGridSort.h"
#include "picker/screens/FenwaPhotoGridView.h"
#include "picker/screens/FenwaPickerBottomBar.h"
#include "picker/screens/FenwaPickerDoneRequests.h"
#include "picker/screens/ZKOSFenwaImagePickerIccpController.h"
#include "picker/service/ZKOSFenwaAlbumIccpModel.h"
#include "picker/service/ZKOSFenwaAssetIccpModel.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/photos/PhotoLibraryChangeObserver.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/PresentationController.h"
#include "platform/ui/ViewController.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {
class AlertController;
class PhotoLibrary;
}

class FenwaCollectionView;
class ZKOSFenwaPhotoPreviewIccpController;
class ZKOSFenwaAssetIccpCell;

class ZKOSFenwaPhotoPickerIccpController : public tov::ViewController,
                                           public tov::CollectionViewDataSource,
                                           public tov::CollectionViewDelegate,
                                           public tov::PresentationControllerDelegate,
                                           public tov::PhotoLibraryChangeObserver {
public:
    using AssetModels = std::vector<std::shared_ptr<ZKOSFenwaAssetIccpModel>>;
    using ImagePointer = std::shared_ptr<tov::Image>;
    using AssetPointer = std::shared_ptr<const tov::PhotoAsset>;

    static constexpr const char* kAssetCellIdentifier = FenwaPhotoGridDataSource::kAssetCellIdentifier;
    static constexpr const char* kCameraCellIdentifier = FenwaPhotoGridDataSource::kCameraCellIdentifier;
    static constexpr double kSpacing = FenwaPhotoGridView::kSpacing;
    static constexpr double kToolBarHeight = FenwaPickerBottomBar::kHeight;
    static constexpr int kMaxConcurrentRequests = FenwaPickerDoneRequests::kMaxConcurrentRequests;

    static std::shared_ptr<ZKOSFenwaPhotoPickerIccpController> create();
    ~ZKOSFenwaPhotoPickerIccpController() override;
    std::string className() const override { return "ZKOSFenwaPhotoPickerIccpController"; }

    // Set by whoever pushes the grid.
    std::shared_ptr<ZKOSFenwaAlbumIccpModel> model;
    int64_t columnNumber { 4 };
    bool isFirstAppear { true };

    // The items on screen (after the filter) and the items of the last fetch.
    const AssetModels& models() const { return m_items->models(); }
    const AssetModels& originalModels() const { return m_items->originalModels(); }
    bool isSelectOriginalPhoto { false };
    bool isFetchingMedia() const { return m_isFetchingMedia; }
    bool isSavingMedia() const { return m_isSavingMedia; }
    // How many fetches have delivered their items (for tests and tuning).
    uint64_t completedFetchCount() const { return m_items->completedFetchCount(); }
    // Whether a fetch is still running on its worker.
    bool isFetchingAssets() const { return m_items->isFetching(); }

    // The grid's views (none before the first items are shown).
    std::shared_ptr<FenwaCollectionView> collectionView() const { return m_gridView ? m_gridView->collectionView() : nullptr; }
    std::shared_ptr<tov::CollectionViewFlowLayout> layout() const { return m_gridView ? m_gridView->layout() : nullptr; }
    std::shared_ptr<tov::Label> noDataLabel() const { return m_gridView ? m_gridView->noDataLabel() : nullptr; }
    // The bottom bar's views (none while there is no bar).
    std::shared_ptr<tov::View> bottomToolBar() const { return m_bottomBar ? m_bottomBar->view() : nullptr; }
    std::shared_ptr<tov::Button> previewButton() const { return m_bottomBar ? m_bottomBar->previewButton() : nullptr; }
    std::shared_ptr<tov::Button> originalPhotoButton() const { return m_bottomBar ? m_bottomBar->originalPhotoButton() : nullptr; }
    std::shared_ptr<tov::Label> originalPhotoLabel() const { return m_bottomBar ? m_bottomBar->originalPhotoLabel() : nullptr; }
    std::shared_ptr<tov::Button> doneButton() const { return m_bottomBar ? m_bottomBar->doneButton() : nullptr; }
    std::shared_ptr<tov::ImageView> numberImageView() const { return m_bottomBar ? m_bottomBar->numberImageView() : nullptr; }
    std::shared_ptr<tov::Label> numberLabel() const { return m_bottomBar ? m_bottomBar->numberLabel() : nullptr; }
    const std::shared_ptr<tov::OperationQueue>& operationQueue() const { return m_done->operationQueue(); }

    // Sort and filter.
    const FenwaPhotoGridSort& currentSort() const { return m_sort; }
    int64_t currentSortType() const { return m_sort.sortType; }
    bool currentSortAsc() const { return m_sort.ascending; }
    int64_t filterType() const { return m_items->filterType(); }
    const std::shared_ptr<tov::BarButtonItem>& filterItem() const { return m_barItems->filterItem(); }
    const std::shared_ptr<tov::BarButtonItem>& sortItem() const { return m_barItems->sortItem(); }
    const std::shared_ptr<ZKPopOverTableViewController>& popOverViewController() const { return m_barItems->sortMenu(); }
    const std::shared_ptr<ZKVideoBitrateFilterViewController>& filterViewController() const { return m_barItems->filterMenu(); }
    void sortButtonClick(tov::BarButtonItem& item);
    void onFilterButtonTouched(tov::BarButtonItem& item);
    // What the menus' rows do.
    void sortHandler(int64_t row);
    void filterHandler(int64_t row);

    // Refetches the album's items in the background and redisplays.
    void fetchAssetModels();
    // Applies the filter to the last fetch's items (on the main thread), then redisplays.
    void reloadAndFilterModelsBasedOnBitrate();
    void initSubviews();
    void configCollectionView();
    void configBottomToolBar();
    void refreshBottomToolBarStatus();
    void checkSelectedModels();
    void prepareScrollCollectionViewToBottom();
    void scrollCollectionViewToBottom();
    void originalPhotoButtonClick();
    void getSelectedPhotoBytes();
    void navLeftBarButtonClick();

    // Selection and Done.
    // What a cell's select button does: was-selected YES deselects, NO selects.
    void selectionHandler(const std::shared_ptr<ZKOSFenwaAssetIccpCell>& cell, const std::shared_ptr<ZKOSFenwaAssetIccpModel>& item,
        bool isSelected);
    void setAssetIsSelect(const AssetPointer& asset, bool isSelect);
    void callDelegateIsSelect(const AssetPointer& asset, bool isSelect);
    // Opens the pager over a copy of the picker's selection.
    void previewButtonClick();
    // Wires the pager's Back, Done and crop Done to the grid, then pushes it.
    void pushPhotoPrevireViewController(const std::shared_ptr<ZKOSFenwaPhotoPreviewIccpController>& photoPreviewVc);
    void pushPhotoPrevireViewControllerNeedCheckSelectedModels(const std::shared_ptr<ZKOSFenwaPhotoPreviewIccpController>& photoPreviewVc,
        bool needCheckSelectedModels);
    void doneButtonClick();
    void didGetAllPhotosAssetsInfoArr(std::vector<ImagePointer> photos, std::vector<AssetPointer> assets,
        std::vector<tov::RequestInfo> infos);
    void callDelegateMethodWithPhotosAssetsInfoArr(const std::vector<ImagePointer>& photos, const std::vector<AssetPointer>& assets,
        const std::vector<tov::RequestInfo>& infos);
    // The "Synchronizing photos from iCloud" alert of the Done in progress, if shown.
    const std::shared_ptr<tov::AlertController>& iCloudAlert() const { return m_done->syncAlert(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void viewWillTransitionToSize(tov::Size size, tov::TransitionCoordinator& coordinator) override;
    void didRemoveForGood() override;
    tov::StatusBarStyle preferredStatusBarStyle() const override;

    int64_t collectionViewNumberOfItemsInSection(tov::CollectionView& collectionView, int64_t section) override;
    std::shared_ptr<tov::CollectionViewCell> collectionViewCellForItemAtIndexPath(tov::CollectionView& collectionView,
        const tov::IndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(tov::CollectionView& collectionView, const tov::IndexPath& indexPath) override;
    tov::ModalPresentationStyle adaptivePresentationStyleForPresentationController(tov::PresentationController& controller,
        const tov::TraitCollection& traits) override;
    void photoLibraryDidChange(const tov::PhotoChange& change) override;

protected:
    ZKOSFenwaPhotoPickerIccpController() = default;

private:
    std::shared_ptr<ZKOSFenwaImagePickerIccpController> picker() const;
    // The items were replaced (by a fetch, with the camera roll when it listed it anew, or by the filter).
    void itemsDidChange(std::shared_ptr<ZKOSFenwaAlbumIccpModel> newCameraRoll);
    // Ends a Done whose item came without an image: the iCloud failure state.
    void failDone(const AssetPointer& failedAsset);
    // Whatever ended the Done: HUD down, Done enabled, library changes heard again.
    void didEndDone();
    void callDelegateOfPicker(const std::shared_ptr<ZKOSFenwaImagePickerIccpController>& picker, const std::vector<ImagePointer>& photos,
        const std::vector<AssetPointer>& assets, const std::vector<tov::RequestInfo>& infos);
    void postReloadNotification();
    void bounceBadge();
    ZKOSFenwaImagePickerIccpController::PhotoPickerPageViews pageViews();

    // Main thread only.
    std::shared_ptr<FenwaPhotoGridItems> m_items;
    std::unique_ptr<FenwaPhotoGridDataSource> m_dataSource;
    std::shared_ptr<FenwaPickerDoneRequests> m_done;
    bool m_shouldScrollToBottom { true };
    // Read by library-change callbacks on the library's queue.
    std::atomic<bool> m_isFetchingMedia { false };
    std::atomic<bool> m_isSavingMedia { false };
    // The library this screen registered with (the shared one may change meanwhile).
    std::weak_ptr<tov::PhotoLibrary> m_observedLibrary;

    std::unique_ptr<FenwaPhotoGridView> m_gridView;
    std::unique_ptr<FenwaPickerBottomBar> m_bottomBar;

    FenwaPhotoGridSort m_sort;
    std::unique_ptr<FenwaPhotoGridBarItems> m_barItems;
};
