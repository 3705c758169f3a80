#pragma once

// The compress screen: the user reviews the picked videos (one row each, before and
// the estimated after), chooses the parameters on the two pages of a paged container
// ("Normal mode", "Advanced mode"), is warned when space may run short, plays a
// source or a 5-second compressed preview, and compresses them all under a HUD with
// Cancel; the video result screen follows with the videos that succeeded. The run is
// kept by a run tracker (each video counted once, Start ignored while a run is on).
// Main thread only; the home screen creates it and pushes it; it owns its models and
// its parameter set and observes the compress and preview drivers while it lives.

#include "compression/engine/ZKAssetCompressEmslManagerObserver.h"
#include "compression/engine/ZKAssetEmslModel.h"
#include "compression/engine/ZKCompressVideoEmslFactory.h"
#include "compression/screens/ZKEasyParameterEsrtViewControllerDelegate.h"
#include "compression/screens/ZKExpertParameterEsrtViewControllerDelegate.h"
#include "compression/screens/ZKPreviewEmslTableViewCellDelegate.h"
#include "compression/sheets/ZKCompressRunEmslTracker.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PagedTitleViewController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewEditingDataSource.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tov {
class Player;
}
class ZKEasyParameterEsrtViewController;
class ZKExpertParameterEsrtViewController;

class ZKCompressVideoEmslViewController : public tov::ViewController,
                                          public tov::TableViewDataSource,
                                          public tov::TableViewEditingDataSource,
                                          public tov::TableViewDelegate,
                                          public tov::PagedTitleViewControllerDataSource,
                                          public ZKEasyParameterEsrtViewControllerDelegate,
                                          public ZKExpertParameterEsrtViewControllerDelegate,
                                          public ZKPreviewEmslTableViewCellDelegate,
                                          public ZKCompressRunEmslTrackerDelegate,
                                          public ZKAssetCompressEmslManagerObserver {
public:
    using Models = std::vector<std::shared_ptr<ZKAssetEmslModel>>;

    // Space asked for: twice the estimates, never less than this.
    static constexpr uint64_t kMinimumSpaceNeeded = 200'000'000;
    // The banner's height when it shows.
    static constexpr double kNotEnoughSpaceHeight = 30;
    // The system idle timer goes off this long after Start.
    static constexpr double kIdleTimerDelay = 3;
    // The after-preview's length in seconds.
    static constexpr int64_t kPreviewSeconds = 5;

    static std::shared_ptr<ZKCompressVideoEmslViewController> create();
    std::string className() const override { return "ZKCompressVideoEmslViewController"; }

    // Inputs.
    const Models& videoAssetModels() const { return m_videoAssetModels; }
    void setVideoAssetModels(const Models& value) { m_videoAssetModels = value; }

    const std::shared_ptr<ZKCompressVideoEmslFactory>& factory() const { return m_factory; }
    const std::shared_ptr<ZKCompressRunEmslTracker>& runTracker() const { return m_runTracker; }
    // Tests run the screen over a queue of their own; set before the view loads.
    void setRunTracker(std::shared_ptr<ZKCompressRunEmslTracker> tracker) { m_runTracker = std::move(tracker); }
    const std::shared_ptr<ZKEasyParameterEsrtViewController>& easyParameterViewController() const { return m_easyParameterViewController; }
    const std::shared_ptr<ZKExpertParameterEsrtViewController>& expertParameterViewController() const
    {
        return m_expertParameterViewController;
    }
    const std::shared_ptr<tov::PagedTitleViewController>& pageViewController() const { return m_pageViewController; }
    const std::shared_ptr<tov::Label>& notEnoughSpaceLabel() const { return m_notEnoughSpaceLabel; }
    double notEnoughSpaceHeight() const { return m_notEnoughSpaceHeight; }
    const std::shared_ptr<tov::TableView>& previewTableView() const { return m_previewTableView; }
    const std::shared_ptr<tov::Button>& bottomHelpButton() const { return m_bottomHelpButton; }
    const std::shared_ptr<tov::Button>& bottomMoreButton() const { return m_bottomMoreButton; }
    std::shared_ptr<tov::ProgressHUD> compressWaitingView() const { return m_compressWaitingView.lock(); }
    std::shared_ptr<tov::ProgressHUD> loadingView() const { return m_loadingView.lock(); }

    // Space needed for estimates adding up to sum bytes: twice the sum, at least 200 MB.
    static uint64_t spaceNeededForEstimates(uint64_t sum);
    // The probe of every model's frame rate and data rate; completion runs once, on
    // main, after the last answer (answers are written on main, as they come).
    void setupAssetModelFrameRateCompletion(const Models& models, std::function<void()> completion);

    void reloadPreviewTableViewData();
    void detectRemainingSpace();
    void onBackBarItemTouched();
    void onStartBarItemTouched();
    void cancelConvertWork();
    void onNotEnoughSpaceLabelTapped();
    void onBottomHelpButtonTouched();
    void onBottomMoreButtonTouched();
    // Removes the row's video (the swipe's delete).
    void deleteRowAtIndex(int64_t row);

    void showLoadingView();
    void dismissLoadingView();
    void showCompressWaitingView();
    void dismissCompressWaitingView();

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void didRemoveForGood() override;

    // Pages.
    void easyParameterViewControllerNeedRefreshPreviewTableView() override { reloadPreviewTableViewData(); }
    void expertParameterViewControllerNeedRefreshPreviewTableView() override { reloadPreviewTableViewData(); }
    int64_t numberOfPagesInPagedTitleViewController(tov::PagedTitleViewController&) override { return 2; }
    std::string pagedTitleViewControllerTitleForPage(tov::PagedTitleViewController&, int64_t page) override;
    std::shared_ptr<tov::ViewController> pagedTitleViewControllerViewControllerForPage(tov::PagedTitleViewController&, int64_t page) override;

    // Rows.
    void compressVideoTableViewCellBrimvaleBeforePreviewTouched(ZKPreviewEmslTableViewCell& cell) override;
    void compressVideoTableViewCellBrimvaleAfterPreviewTouched(ZKPreviewEmslTableViewCell& cell) override;
    int64_t tableViewNumberOfRowsInSection(tov::TableView&, int64_t) override { return static_cast<int64_t>(m_videoAssetModels.size()); }
    std::shared_ptr<tov::TableViewCell> tableViewCellForRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(tov::TableView&, const tov::IndexPath&) override { return true; }
    void tableViewCommitEditingStyleForRowAtIndexPath(tov::TableView&, tov::TableViewCellEditingStyle style, const tov::IndexPath& indexPath) override;

    // The run.
    void compressRunDidStartItem(int64_t started, int64_t total) override;
    void compressRunProgress(float fraction) override;
    void compressRunDidEnd(const Models& successes, bool cancelled) override;

    // The after-preview.
    void assetCompressManagerBrimvaleDidStartCompressAndTrim(const std::shared_ptr<ZKAssetCompressEmslManager>&) override;
    void assetCompressManagerDidEndCompressAndTrim(const std::shared_ptr<ZKAssetCompressEmslManager>&,
        const std::shared_ptr<ZKAssetEmslModel>& model) override;
    void assetCompressManagerBrimvaleDidCompressAndTrimFailed(const std::shared_ptr<ZKAssetCompressEmslManager>&) override;

    // How the result screen is made for the successes (tests replace it).
    std::function<std::shared_ptr<tov::ViewController>(const Models&, const std::shared_ptr<ZKCompressVideoEmslFactory>&)> makeResultScreen;

protected:
    ZKCompressVideoEmslViewController() = default;

private:
    std::shared_ptr<ZKCompressVideoEmslViewController> self();
    void buildViews();
    // The height that the pages' title bar and the taller page's rows take.
    double parameterAreaHeight() const;
    void presentPlayer(const std::shared_ptr<tov::Player>& player);
    static std::string appText(const std::string& english);

    // Main thread only.
    Models m_videoAssetModels;
    std::shared_ptr<ZKCompressVideoEmslFactory> m_factory;
    std::shared_ptr<ZKCompressRunEmslTracker> m_runTracker;
    std::shared_ptr<ZKEasyParameterEsrtViewController> m_easyParameterViewController;
    std::shared_ptr<ZKExpertParameterEsrtViewController> m_expertParameterViewController;
    std::shared_ptr<tov::PagedTitleViewController> m_pageViewController;
    std::shared_ptr<tov::Label> m_notEnoughSpaceLabel;
    double m_notEnoughSpaceHeight { 0 };
    std::shared_ptr<tov::TableView> m_previewTableView;
    std::shared_ptr<tov::View> m_parameterView;
    std::shared_ptr<tov::Button> m_bottomHelpButton;
    std::shared_ptr<tov::Button> m_bottomMoreButton;
    std::weak_ptr<tov::ProgressHUD> m_loadingView;
    std::weak_ptr<tov::ProgressHUD> m_compressWaitingView;
    std::string m_easyStr;
    std::string m_expertStr;
};
