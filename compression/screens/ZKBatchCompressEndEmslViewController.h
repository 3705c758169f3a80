#pragma once

// The video result screen: every compressed video with its values before and after,
// the totals, and what the user does with the results: save one or all into Photos
// (into the source's own album, else "Compressed"), share one or all, play a source or
// a result, send them all as one zip (written on a worker under the waiting HUD, made
// in Library/Caches/Skerrow, which leaving empties), delete sources from Photos, and
// keep or drop the files in My Creation with
// the auto-save switch. Leaving (the toolkit's removed-for-good hook, not a
// destructor) drops the files when the switch is off, tells the home screen and
// empties the caches. The steps that differ for photos are virtual, so the image
// result screen derives from this one. Main thread only; the compress screen pushes it.

#include "compression/engine/ZKAssetEmslModel.h"
#include "compression/engine/ZKCompressVideoEmslFactory.h"
#include "compression/screens/ZKBrimvaleEndEmslTableViewCellDelegate.h"
#include "frame/screen/ZKBaseViewController.h"
#include "platform/ui/ActivityItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ZKBatchCompressEndEmslViewController : public ZKBaseViewController,
                                             public tov::TableViewDataSource,
                                             public tov::TableViewDelegate,
                                             public ZKBrimvaleEndEmslTableViewCellDelegate {
public:
    using Models = std::vector<std::shared_ptr<ZKAssetEmslModel>>;
    static constexpr const char* kAutoSaveKey = "Key_Auto_Save_Compress_Result_To_MyCreation";
    static constexpr const char* kPopToRootNotification = "Notification_PopToRootViewController";
    // The album of results whose source is in no user album.
    static constexpr const char* kDefaultAlbum = "Compressed";

    static std::shared_ptr<ZKBatchCompressEndEmslViewController> create();
    std::string className() const override { return "ZKBatchCompressEndEmslViewController"; }

    const Models& videoAssetModels() const { return m_videoAssetModels; }
    void setVideoAssetModels(Models models) { m_videoAssetModels = std::move(models); }
    const std::shared_ptr<ZKCompressVideoEmslFactory>& factory() const { return m_factory; }
    void setFactory(std::shared_ptr<ZKCompressVideoEmslFactory> factory) { m_factory = std::move(factory); }

    const std::shared_ptr<tov::TableView>& mTableView() const { return m_tableView; }
    const std::shared_ptr<tov::Label>& beforeTitleLabel() const { return m_beforeTitleLabel; }
    const std::shared_ptr<tov::Label>& afterTitleLabel() const { return m_afterTitleLabel; }
    const std::shared_ptr<tov::Button>& saveAllButton() const { return m_saveAllButton; }
    const std::shared_ptr<tov::Button>& moreButton() const { return m_moreButton; }
    const std::shared_ptr<tov::Button>& archiveButton() const { return m_archiveButton; }
    const std::shared_ptr<tov::Button>& beforeDeleteButton() const { return m_beforeDeleteButton; }
    const std::shared_ptr<tov::Switch>& autoSaveSwitch() const { return m_autoSaveSwitch; }
    const std::shared_ptr<tov::Label>& autoSaveLabel() const { return m_autoSaveLabel; }
    const std::shared_ptr<tov::Label>& notEnoughSpaceLabel() const { return m_notEnoughSpaceLabel; }
    double notEnoughSpaceHeight() const { return m_notEnoughSpaceHeight; }
    // How far the button area (the four buttons and the switch row above them) stands
    // above the bottom safe area: the banner's height.
    double bottomViewConstraint() const { return m_bottomViewConstraint; }
    void setBannerAdViewHeight(double height) override;

    // The album a result of the source goes into: its first titled user album, else "Compressed".
    static std::string albumNameForAsset(const tov::PhotoAsset& asset);
    // "Failed", with the free-space part when twice the written size is not free.
    static std::string saveFailedMessage(const ZKAssetEmslModel& model);
    // Where Send(zip) writes: the first result's name with ".zip" in Library/Caches/Skerrow,
    // numbered while taken; "" without results.
    static std::string archivePathForModels(const Models& models);

    // The waiting HUD while the zip is written; null otherwise.
    std::shared_ptr<tov::ProgressHUD> extractWaitingView;

    void onBackBarItemTouched();
    void onSaveAllButtonTouched();
    void onBatchShareButtonTouched();
    // Zips every result and shares the archive; "Failed" when it could not be made.
    void onArchiveButtonTouched();
    void showCompressVideoActionWaitingView();
    void dismissCompressVideoActionWaitingView();
    void onBeforeDeleteButtonTouched();
    void onDeleteAllOriginalVideo();
    void onAutoSaveSwitchValueChanged();
    void onNotEnoughSpaceLabelTapped();
    void calculateAllFileSize();
    void detectRemainingSpace();
    void shareFilesWithActivityItemsSourceView(std::vector<tov::ActivityItem> items, const std::shared_ptr<tov::View>& sourceView);

    void onAfterPreviewButtonTouchedWithCell(ZKBrimvaleEndEmslTableViewCell& cell) override;
    void onAfterShareButtonTouchedWithCell(ZKBrimvaleEndEmslTableViewCell& cell) override;
    void onAfterSaveButtonTouchedWithCell(ZKBrimvaleEndEmslTableViewCell& cell) override;
    void onBeforePreviewButtonTouchedWithCell(ZKBrimvaleEndEmslTableViewCell& cell) override;
    void onBeforeDeleteButtonTouchedWithCell(ZKBrimvaleEndEmslTableViewCell& cell) override;

    int64_t tableViewNumberOfRowsInSection(tov::TableView&, int64_t) override { return static_cast<int64_t>(m_videoAssetModels.size()); }
    std::shared_ptr<tov::TableViewCell> tableViewCellForRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath) override;

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void didRemoveForGood() override;

protected:
    ZKBatchCompressEndEmslViewController() = default;

    // The steps the image result screen changes.
    virtual std::string screenTitle() const;
    virtual std::string resultTotalsText(uint64_t afterBytes, size_t count) const;
    virtual std::string sourceTotalsText(uint64_t beforeBytes) const;
    // Saves one result; exactly one of the blocks runs, on main.
    using SavedBlock = std::function<void(std::shared_ptr<const tov::PhotoAsset>)>;
    virtual void saveResult(const std::shared_ptr<ZKAssetEmslModel>& model, SavedBlock saved, std::function<void()> failed);
    // What a saved result leaves behind (the registry of compressed videos).
    virtual void recordSavedAsset(const tov::PhotoAsset& asset);
    // The rating count a save-all batch adds.
    virtual int64_t useCountForSaveAll(size_t) const { return 1; }
    // What each result saved by save-all adds to the rating count on top of that.
    virtual int64_t useCountForSavedInBatch() const { return 0; }
    virtual std::string deleteAllAlertTitle() const;
    void showToast(const std::string& message) { showToastMessageAutoDismissAfter(message, 1.0); }
    static std::string appText(const std::string& english);
    static std::string text(const std::string& english);

private:
    std::shared_ptr<ZKBatchCompressEndEmslViewController> self();
    void buildViews();
    void deleteSources(const std::vector<std::shared_ptr<const tov::PhotoAsset>>& assets);
    void updateAutoSaveLabel();

    // Main thread only.
    Models m_videoAssetModels;
    std::shared_ptr<ZKCompressVideoEmslFactory> m_factory;
    std::shared_ptr<tov::TableView> m_tableView;
    std::shared_ptr<tov::Label> m_beforeTitleLabel;
    std::shared_ptr<tov::Label> m_afterTitleLabel;
    std::shared_ptr<tov::Button> m_saveAllButton;
    std::shared_ptr<tov::Button> m_moreButton;
    std::shared_ptr<tov::Button> m_archiveButton;
    std::shared_ptr<tov::Button> m_beforeDeleteButton;
    std::shared_ptr<tov::Switch> m_autoSaveSwitch;
    std::shared_ptr<tov::Label> m_autoSaveLabel;
    std::shared_ptr<tov::Label> m_notEnoughSpaceLabel;
    double m_notEnoughSpaceHeight { 0 };
    double m_bottomViewConstraint { 0 };
};
