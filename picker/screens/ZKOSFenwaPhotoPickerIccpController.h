#pragma once

// The grid of one photo-library album inside the media picker: square cells in the
// picker's column count, a sort menu and (when videos may be picked) a bit-rate
// filter menu in the navigation bar, and, when the picker shows select buttons, a
// bottom bar with Preview, Full image and Done with the selected count. It selects
// and deselects through the picker's selection, and its Done turns the selection
// into display images (at most three requests at once) and hands them, in selection
// order, with the assets to the picker's delegate. Its camera cell (camera roll only,
// when the picker offers taking what may be picked) checks the camera permission and
// ends in the picker's alerts: this device has no camera, so nothing is ever taken.
// Main thread only. Its items (FenwaPhotoGridItems) are fetched, sized and filtered on a
// default-priority global queue; the item list is replaced on the main thread only.
// Library changes arrive on the library's queue and are moved to main. The picker's
// navigation stack holds the grid; its blocks and requests hold it weakly.

#include "picker/screens/FenwaPhotoGridCellRouting.h"
#include "picker/screens/FenwaPhotoGridItems.h"
#include "picker/screens/FenwaPhotoGridSort.h"
#include "picker/screens/FenwaPickerDoneCollector.h"
#include "picker/screens/ZKOSFenwaImagePickerIccpController.h"
#include "picker/service/ZKOSFenwaAlbumIccpModel.h"
#include "picker/service/ZKOSFenwaAssetIccpModel.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/photos/PhotoLibraryChangeObserver.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ImageView.h"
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
class ZKPopOverTableViewController;
class ZKVideoBitrateFilterViewController;

class ZKOSFenwaPhotoPickerIccpController : public tov::ViewController,
                                           public tov::CollectionViewDataSource,
                                           public tov::CollectionViewDelegate,
                                           public tov::PresentationControllerDelegate,
                                           public tov::PhotoLibraryChangeObserver {
public:
    using AssetModels = std::vector<std::shared_ptr<ZKOSFenwaAssetIccpModel>>;
    using ImagePointer = std::shared_ptr<tov::Image>;
    using AssetPointer = std::shared_ptr<const tov::PhotoAsset>;

    static constexpr const char* kAssetCellIdentifier = "FenwaAssetCell";
    static constexpr const char* kCameraCellIdentifier = "FenwaAssetCameraCell";
    // Margins and spacing around and between cells.
    static constexpr double kSpacing = 5;
    // The bottom bar's height above the safe area.
    static constexpr double kToolBarHeight = 50;
    // Requests the Done runs at once.
    static constexpr int kMaxConcurrentRequests = 3;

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

    const std::shared_ptr<FenwaCollectionView>& collectionView() const { return m_collectionView; }
    const std::shared_ptr<tov::CollectionViewFlowLayout>& layout() const { return m_layout; }
    const std::shared_ptr<tov::Label>& noDataLabel() const { return m_noDataLabel; }
    const std::shared_ptr<tov::View>& bottomToolBar() const { return m_bottomToolBar; }
    const std::shared_ptr<tov::Button>& previewButton() const { return m_previewButton; }
    const std::shared_ptr<tov::Button>& originalPhotoButton() const { return m_originalPhotoButton; }
    const std::shared_ptr<tov::Label>& originalPhotoLabel() const { return m_originalPhotoLabel; }
    const std::shared_ptr<tov::Button>& doneButton() const { return m_doneButton; }
    const std::shared_ptr<tov::ImageView>& numberImageView() const { return m_numberImageView; }
    const std::shared_ptr<tov::Label>& numberLabel() const { return m_numberLabel; }
    const std::shared_ptr<tov::OperationQueue>& operationQueue() const { return m_operationQueue; }

    // Sort and filter.
    const FenwaPhotoGridSort& currentSort() const { return m_sort; }
    int64_t currentSortType() const { return m_sort.sortType; }
    bool currentSortAsc() const { return m_sort.ascending; }
    int64_t filterType() const { return m_items->filterType(); }
    const std::shared_ptr<tov::BarButtonItem>& filterItem() const { return m_filterItem; }
    const std::shared_ptr<tov::BarButtonItem>& sortItem() const { return m_sortItem; }
    const std::shared_ptr<ZKPopOverTableViewController>& popOverViewController() const { return m_popOverViewController; }
    const std::shared_ptr<ZKVideoBitrateFilterViewController>& filterViewController() const { return m_filterViewController; }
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
    const std::shared_ptr<tov::AlertController>& iCloudAlert() const { return m_iCloudAlert; }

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
    bool showTakePhotoBtn() const { return m_showTakePhotoBtn; }
    // The cells as they stand: the items and the camera cell's place.
    FenwaPhotoGridCellRouting cellRouting() const;
    // The items were replaced (by a fetch, with the camera roll when it listed it anew, or by the filter).
    void itemsDidChange(std::shared_ptr<ZKOSFenwaAlbumIccpModel> newCameraRoll);
    void applyFilterTint();
    // Ends a Done whose item came without an image: the iCloud failure state.
    void failDone(const AssetPointer& failedAsset);
    void callDelegateOfPicker(const std::shared_ptr<ZKOSFenwaImagePickerIccpController>& picker, const std::vector<ImagePointer>& photos,
        const std::vector<AssetPointer>& assets, const std::vector<tov::RequestInfo>& infos);
    void postReloadNotification();
    void bounceBadge();
    // The camera cell's path: the permission check, then opening the camera.
    void takePhoto();
    void showCameraAccessAlert();
    void pushImagePickerController();
    ZKOSFenwaImagePickerIccpController::PhotoPickerPageViews pageViews();

    // Main thread only.
    std::shared_ptr<FenwaPhotoGridItems> m_items;
    bool m_showTakePhotoBtn { false };
    bool m_shouldScrollToBottom { true };
    double m_offsetItemCount { 0 };
    // Read by library-change callbacks on the library's queue.
    std::atomic<bool> m_isFetchingMedia { false };
    std::atomic<bool> m_isSavingMedia { false };
    // The library this screen registered with (the shared one may change meanwhile).
    std::weak_ptr<tov::PhotoLibrary> m_observedLibrary;

    std::shared_ptr<FenwaCollectionView> m_collectionView;
    std::shared_ptr<tov::CollectionViewFlowLayout> m_layout;
    std::shared_ptr<tov::Label> m_noDataLabel;
    std::shared_ptr<tov::View> m_bottomToolBar;
    std::shared_ptr<tov::Button> m_previewButton;
    std::shared_ptr<tov::Button> m_originalPhotoButton;
    std::shared_ptr<tov::Label> m_originalPhotoLabel;
    std::shared_ptr<tov::Button> m_doneButton;
    std::shared_ptr<tov::ImageView> m_numberImageView;
    std::shared_ptr<tov::Label> m_numberLabel;
    std::shared_ptr<tov::View> m_divideLine;
    std::shared_ptr<tov::OperationQueue> m_operationQueue;

    FenwaPhotoGridSort m_sort;
    std::shared_ptr<tov::BarButtonItem> m_sortItem;
    std::shared_ptr<tov::BarButtonItem> m_filterItem;
    std::shared_ptr<ZKPopOverTableViewController> m_popOverViewController;
    std::shared_ptr<ZKVideoBitrateFilterViewController> m_filterViewController;

    std::shared_ptr<tov::AlertController> m_iCloudAlert;
};
