#pragma once

// The picker's full-screen, swipeable preview: one page per item (photo pages zoom,
// video pages play, GIF pages animate), a top bar with Back, the select button and
// the selection index, and a tool bar with Full image, the selection count and Done.
// Paging keeps currentIndex on the page that covers more than half of the screen.
// Selecting follows the picker's limits and reports to its delegate; Done picks the
// shown item when nothing is picked, waits for the download of the page on screen,
// and hands over to the grid (or crops the photo in crop mode).
// Decision: `progress` belongs to the page on screen: it follows only that page's
// download, a request given up for another page sets it to 0, and turning to another
// page reads that page's own progress, so a download left behind never blocks Done.
// Main thread only. The picker's navigation stack holds the pager; options are read
// from the picker (its navigation controller); blocks hold the pager weakly.

#include "picker/screens/FenwaPhotoPreviewPages.h"
#include "picker/service/ZKOSFenwaAssetIccpModel.h"
#include "platform/graphics/Image.h"
#include "platform/photos/PhotoAsset.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ZKOSFenwaAssetPreviewIccpCell;
class ZKOSFenwaImagePickerIccpController;

namespace tov {
class AlertController;
class Button;
class CollectionView;
class CollectionViewFlowLayout;
class Control;
class ImageView;
class Label;
}

class ZKOSFenwaPhotoPreviewIccpController : public tov::ViewController,
                                            public tov::CollectionViewDataSource,
                                            public tov::CollectionViewDelegate {
public:
    using AssetModel = std::shared_ptr<ZKOSFenwaAssetIccpModel>;
    using ImagePointer = std::shared_ptr<tov::Image>;
    using AssetPointer = std::shared_ptr<const tov::PhotoAsset>;

    static constexpr const char* kPhotoCellIdentifier = "FenwaPhotoPreviewCell";
    static constexpr const char* kVideoCellIdentifier = "FenwaVideoPreviewCell";
    static constexpr const char* kGifCellIdentifier = "FenwaGifPreviewCell";
    // Neighbouring pages are 20 points of black apart.
    static constexpr double kPageGap = 20;

    static std::shared_ptr<ZKOSFenwaPhotoPreviewIccpController> create();
    ~ZKOSFenwaPhotoPreviewIccpController() override;
    std::string className() const override { return "ZKOSFenwaPhotoPreviewIccpController"; }

    // The pages; left empty by the opener, the pager shows the picker's selection.
    std::vector<AssetModel> models;
    // Preview-only mode: images beside the picker's selected assets (a private copy is kept).
    const std::vector<ImagePointer>& photos() const { return m_pages.photos(); }
    void setPhotos(std::vector<ImagePointer> photos) { m_pages.setPhotos(std::move(photos)); }
    // Preview-only mode: the assets beside photos, as the pager keeps them in step.
    const std::vector<AssetPointer>& previewAssets() const { return m_pages.assets(); }
    void setPreviewAssets(std::vector<AssetPointer> assets) { m_pages.setAssets(std::move(assets)); }
    int64_t currentIndex() const;
    void setCurrentIndex(int64_t index) { m_pages.setPage(index); }
    bool isSelectOriginalPhoto() const { return m_isSelectOriginalPhoto; }
    // Also records that the opener chose it, so the picker's value does not replace it.
    void setIsSelectOriginalPhoto(bool value);
    bool isCropImage { false };
    bool isHideNaviBar() const { return m_isHideNaviBar; }
    // The download progress of the page on screen, 0...1.
    double progress() const { return m_pages.progress(); }
    // The "Synchronizing photos from iCloud" alert while it is open.
    const std::shared_ptr<tov::AlertController>& alertView() const { return m_alertView; }

    std::function<void(bool isSelectOriginalPhoto)> backButtonClickBlock;
    std::function<void(bool isSelectOriginalPhoto)> doneButtonClickBlock;
    std::function<void(const ImagePointer& cropImage, const AssetPointer& asset)> doneButtonClickBlockCropMode;
    std::function<void(const std::vector<ImagePointer>& photos, const std::vector<AssetPointer>& assets, bool isSelectOriginalPhoto)>
        doneButtonClickBlockWithPreviewType;

    // The views, for tests and the picker's hooks.
    const std::shared_ptr<tov::CollectionView>& collectionView() const { return m_collectionView; }
    const std::shared_ptr<tov::View>& naviBar() const { return m_naviBar; }
    const std::shared_ptr<tov::Button>& backButton() const { return m_backButton; }
    const std::shared_ptr<tov::Button>& selectButton() const { return m_selectButton; }
    const std::shared_ptr<tov::Label>& indexLabel() const { return m_indexLabel; }
    const std::shared_ptr<tov::View>& toolBar() const { return m_toolBar; }
    const std::shared_ptr<tov::Button>& originalPhotoButton() const { return m_originalPhotoButton; }
    const std::shared_ptr<tov::Label>& originalPhotoLabel() const { return m_originalPhotoLabel; }
    const std::shared_ptr<tov::Button>& doneButton() const { return m_doneButton; }
    const std::shared_ptr<tov::ImageView>& numberImageView() const { return m_numberImageView; }
    const std::shared_ptr<tov::Label>& numberLabel() const { return m_numberLabel; }
    const std::shared_ptr<tov::View>& cropBgView() const { return m_cropBgView; }
    const std::shared_ptr<tov::View>& cropView() const { return m_cropView; }

    // Actions.
    void backButtonClick(tov::Control&);
    // Selects or deselects the item on screen (refreshing the bars when asked).
    void selectRefreshCount(bool refreshCount);
    void select(tov::Control&) { selectRefreshCount(true); }
    void originalPhotoButtonClick(tov::Control&);
    void doneButtonClick();
    void didTapPreviewCell();
    void refreshNaviBarAndBottomBarState();
    void showPhotoBytes();

    // View controller.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void viewWillTransitionToSize(tov::Size size, tov::TransitionCoordinator& coordinator) override;
    bool prefersStatusBarHidden() const override { return true; }

    // Collection view.
    int64_t collectionViewNumberOfItemsInSection(tov::CollectionView&, int64_t section) override;
    std::shared_ptr<tov::CollectionViewCell> collectionViewCellForItemAtIndexPath(tov::CollectionView&, const tov::IndexPath& indexPath) override;
    void collectionViewWillDisplayCellForItemAtIndexPath(tov::CollectionView&, tov::CollectionViewCell& cell, const tov::IndexPath&) override;
    void collectionViewDidEndDisplayingCellForItemAtIndexPath(tov::CollectionView&, tov::CollectionViewCell& cell, const tov::IndexPath&) override;
    void scrollViewDidScroll(tov::ScrollView& scrollView) override;

protected:
    ZKOSFenwaPhotoPreviewIccpController() = default;

private:
    std::shared_ptr<ZKOSFenwaPhotoPreviewIccpController> self();
    std::shared_ptr<ZKOSFenwaImagePickerIccpController> picker() const;
    AssetModel currentModel() const;
    std::shared_ptr<ZKOSFenwaAssetPreviewIccpCell> currentCell() const;
    bool isPreviewOnlyMode() const;
    void configCollectionView();
    void configCustomNaviBar();
    void configBottomToolBar();
    void configCropView();
    void callPageHook(int which) const;
    void reportSelection(const AssetModel& model, bool selected);
    void photoProgressChanged(const AssetModel& model, double progress);
    void didICloudSyncStatusChanged();
    void setCurrentPage(int64_t page);
    void cropDone();
    double pageWidth() const;

    // Main thread only.
    FenwaPhotoPreviewPages m_pages;
    bool m_isSelectOriginalPhoto { false };
    bool m_isSelectOriginalPhotoSet { false };
    bool m_isHideNaviBar { false };
    std::shared_ptr<tov::AlertController> m_alertView;
    // The page offset kept across a size change, in pages.
    double m_offsetItemCount { 0 };
    bool m_didScrollToStart { false };

    std::shared_ptr<tov::CollectionViewFlowLayout> m_layout;
    std::shared_ptr<tov::CollectionView> m_collectionView;
    std::shared_ptr<tov::View> m_naviBar;
    std::shared_ptr<tov::Button> m_backButton;
    std::shared_ptr<tov::Button> m_selectButton;
    std::shared_ptr<tov::Label> m_indexLabel;
    std::shared_ptr<tov::View> m_toolBar;
    std::shared_ptr<tov::Button> m_originalPhotoButton;
    std::shared_ptr<tov::Label> m_originalPhotoLabel;
    std::shared_ptr<tov::Button> m_doneButton;
    std::shared_ptr<tov::ImageView> m_numberImageView;
    std::shared_ptr<tov::Label> m_numberLabel;
    std::shared_ptr<tov::View> m_cropBgView;
    std::shared_ptr<tov::View> m_cropView;
};
