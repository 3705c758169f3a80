#pragma once

// The batch image compression screen: one output dimension (a percentage of each
// photo's size, or one custom pixel size for all) and one quality for every picked
// photo; each row shows the photo's size before and the target size and estimated
// bytes after. Start compresses them all, one after the other, through the shared
// queue under a HUD with Cancel; the image result screen follows with the photos that
// were written. The run is kept by the run tracker: Start is ignored while a run is
// on, every photo is counted once by its end or failure (a photo the driver refuses,
// such as one with a zero side, included), Cancel ends the run and hides the HUD at
// once. Main thread only; the home screen creates it and pushes it.

#include "compression/engine/ZKAssetEmslModel.h"
#include "compression/engine/ZKCompressImageFactory.h"
#include "compression/screens/ZKBatchCompressImageTableViewCellDelegate.h"
#include "compression/screens/ZKCustomDimensionEmslDialog.h"
#include "compression/sheets/ZKCompressRunEmslTracker.h"
#include "compression/sheets/ZKCompressRunEmslTrackerDelegate.h"
#include "frame/screen/ZKBaseViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/HorizontalSelectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ZKBatchCompressImageViewController : public ZKBaseViewController,
                                           public tov::TableViewDataSource,
                                           public tov::TableViewDelegate,
                                           public tov::HorizontalSelectionViewDataSource,
                                           public tov::HorizontalSelectionViewDelegate,
                                           public ZKCustomDimensionEmslDialogDelegate,
                                           public ZKBatchCompressImageTableViewCellDelegate,
                                           public ZKCompressRunEmslTrackerDelegate {
public:
    using Models = std::vector<std::shared_ptr<ZKAssetEmslModel>>;
    // The width of the rows' thumbnails, in points.
    static constexpr double kThumbnailRequestWidth = 200;

    static std::shared_ptr<ZKBatchCompressImageViewController> create();
    std::string className() const override { return "ZKBatchCompressImageViewController"; }

    // Inputs.
    const Models& imageAssetModels() const { return m_imageAssetModels; }
    void setImageAssetModels(const Models& value) { m_imageAssetModels = value; }

    const std::shared_ptr<ZKCompressImageFactory>& factory() const { return m_factory; }
    const std::shared_ptr<ZKCompressRunEmslTracker>& runTracker() const { return m_runTracker; }
    // Tests run the screen over a queue of their own; set before the view loads.
    void setRunTracker(std::shared_ptr<ZKCompressRunEmslTracker> tracker) { m_runTracker = std::move(tracker); }
    // How the result screen is made for the photos written (tests replace it).
    std::function<std::shared_ptr<tov::ViewController>(const Models&)> makeResultScreen;

    int32_t originalPictureWidth() const { return m_originalPictureWidth; }
    int32_t originalPictureHeight() const { return m_originalPictureHeight; }
    float originalPictureAspectRatio() const { return m_originalPictureAspectRatio; }
    bool fixAspectRatio() const { return m_fixAspectRatio; }
    int32_t customizeWidth() const { return m_customizeWidth; }
    int32_t customizeHeight() const { return m_customizeHeight; }
    const std::shared_ptr<ZKCustomDimensionEmslDialog>& customDimensionDialog() const { return m_dialog; }
    std::shared_ptr<tov::ProgressHUD> compressWaitingView() const { return m_compressWaitingView.lock(); }

    const std::shared_ptr<tov::TableView>& mTableView() const { return m_tableView; }
    const std::shared_ptr<tov::Label>& dimensionsTitleLabel() const { return m_dimensionsTitleLabel; }
    const std::shared_ptr<tov::Label>& dimensionsValueLabel() const { return m_dimensionsValueLabel; }
    const std::shared_ptr<tov::Label>& qualityTitleLabel() const { return m_qualityTitleLabel; }
    const std::shared_ptr<tov::Button>& customizeButton() const { return m_customizeButton; }
    const std::shared_ptr<tov::HorizontalSelectionView>& dimensionsHorizontalView() const { return m_dimensionsHorizontalView; }
    const std::shared_ptr<tov::HorizontalSelectionView>& qualityHorizontalView() const { return m_qualityHorizontalView; }
    // The line between the list and the photo options.
    const std::shared_ptr<tov::View>& optionsSeparatorView() const { return m_optionsSeparatorView; }

    // The JPEG size a photo is expected to have at the target size; quality is the
    // factory's estimate factor, clamped to 0..1.
    static uint64_t estimateJPEGSizeWithOriginalFileSizeOriginalSizeTargetSizeQuality(uint64_t originalFileSize, tov::Size originalSize,
        tov::Size targetSize, double quality);
    // 2 × round(side × scale / 2), half away from zero: always even.
    static double evenScaledSide(double side, float scale);

    void updateDimensionsValueLabel();
    void updateImageAssetModels();
    void reloadTableViewDataAndUpdateAssets();
    void onBackBarItemTouched();
    void onStartBarItemTouched();
    void onCustomizeButtonTouched();
    void cancelConvertWork();
    void showCompressWaitingView();
    void dismissCompressWaitingView();

    bool needLoadAndShowBrimvaleBannerView() override { return false; }
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void didRemoveForGood() override;

    int64_t tableViewNumberOfRowsInSection(tov::TableView&, int64_t) override { return static_cast<int64_t>(m_imageAssetModels.size()); }
    std::shared_ptr<tov::TableViewCell> tableViewCellForRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath) override;
    void customDimensionDialogDidAcceptSize(int32_t width, int32_t height) override;
    void customDimensionDialogDidChangeFixAspectRatio(bool fixAspectRatio) override;
    void customDimensionDialogDidClose() override;
    int64_t numberOfItemsInHorizontalSelectionView(tov::HorizontalSelectionView& strip) override;
    std::optional<std::string> horizontalSelectionViewTitleForItemAtIndex(tov::HorizontalSelectionView& strip, int64_t index) override;
    void horizontalSelectionViewDidSelectItemAtIndex(tov::HorizontalSelectionView& strip, int64_t index) override;
    void batchCompressImageTableViewCellBeforePreviewTouched(ZKBatchCompressImageTableViewCell& cell) override;
    void compressRunDidStartItem(int64_t started, int64_t total) override;
    void compressRunProgress(float) override { }
    void compressRunDidEnd(const Models& successes, bool cancelled) override;

protected:
    ZKBatchCompressImageViewController() = default;

private:
    std::shared_ptr<ZKBatchCompressImageViewController> self();
    void buildViews();

    // Main thread only.
    Models m_imageAssetModels;
    std::shared_ptr<ZKCompressImageFactory> m_factory;
    std::shared_ptr<ZKCompressRunEmslTracker> m_runTracker;
    int32_t m_originalPictureWidth { 0 };
    int32_t m_originalPictureHeight { 0 };
    float m_originalPictureAspectRatio { 0 };
    bool m_fixAspectRatio { true };
    int32_t m_customizeWidth { 0 };
    int32_t m_customizeHeight { 0 };
    std::shared_ptr<ZKCustomDimensionEmslDialog> m_dialog;
    std::weak_ptr<tov::ProgressHUD> m_compressWaitingView;
    std::shared_ptr<tov::TableView> m_tableView;
    std::shared_ptr<tov::Label> m_dimensionsTitleLabel;
    std::shared_ptr<tov::Label> m_dimensionsValueLabel;
    std::shared_ptr<tov::Label> m_qualityTitleLabel;
    std::shared_ptr<tov::Button> m_customizeButton;
    std::shared_ptr<tov::HorizontalSelectionView> m_dimensionsHorizontalView;
    std::shared_ptr<tov::HorizontalSelectionView> m_qualityHorizontalView;
    std::shared_ptr<tov::View> m_optionsSeparatorView;
};
