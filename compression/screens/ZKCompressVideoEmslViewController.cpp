/*
 * Runs the compress flow from two shared pieces of state: the list of video models and one
 * parameter factory. Loading the view builds the controls, registers the observers, probes the
 * videos and hands the factory to both parameter pages. A change on a page comes back through
 * reloadPreviewTableViewData, which recalculates the estimates, checks the free space and redraws
 * the rows. Start passes the list to the run tracker, whose callbacks drive the waiting HUD and
 * finally push the result screen. The compressed preview reports through its own callbacks but
 * uses the same HUD.
 */
#include "compression/screens/ZKCompressVideoEmslViewController.h"

#include "compression/engine/ZKAssetCompressEmslManager.h"
#include "compression/engine/ZKAssetModelCompressEocuUtil.h"
#include "compression/engine/ZKCompressEmslManager.h"
#include "compression/screens/ZKBatchCompressEndEmslViewController.h"
#include "compression/screens/ZKCompressWaitingEmslHUD.h"
#include "compression/screens/ZKEasyParameterEsrtViewController.h"
#include "compression/screens/ZKExpertParameterEsrtViewController.h"
#include "compression/screens/ZKPreviewEmslTableViewCell.h"
#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKColorConstructors.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/base/ZKMemoryEorsUtil.h"
#include "frame/hub/ZKSettingsConfig.h"
#include "frame/screen/ZKScreenRouter.h"
#include "frame/ui/ZKExportBarItem.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainThread.h"
#include "platform/media/Asset.h"
#include "platform/media/AssetTrack.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/mediakit/PlayerViewController.h"
#include "platform/photos/ImageManager.h"
#include "platform/photos/PhotoAsset.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "settings/shared/ZKOSEncodingTypeInfoEmslViewController.h"

#include <algorithm>
#include <cmath>

namespace {

// The paged container's title bar over the parameter pages.
constexpr double kPageTitleBarHeight = 46;
// Also used as the width of the help button, which makes that button a 44 by 44 square.
constexpr double kBottomBarHeight = 44;
// The help pages the screen opens (the router's page numbers).
constexpr int64_t kHelpPageFreeUpStorage = 1;
constexpr int64_t kHelpPageReduceSize = 3;

}

// The constructor is protected, so std::make_shared could not reach it; the object is built with
// new inside a member instead. It must be owned by a shared_ptr from the start because self()
// depends on that.
std::shared_ptr<ZKCompressVideoEmslViewController> ZKCompressVideoEmslViewController::create()
{
    return std::shared_ptr<ZKCompressVideoEmslViewController>(new ZKCompressVideoEmslViewController());
}

// Works only once a shared_ptr owns the screen, so it must not be called from the constructor. The
// downcast holds because the object is of this class.
std::shared_ptr<ZKCompressVideoEmslViewController> ZKCompressVideoEmslViewController::self()
{
    return std::static_pointer_cast<ZKCompressVideoEmslViewController>(shared_from_this());
}

// The English text serves both as the lookup key and as the fallback, so a string without a
// translation still shows in English. Changing the wording at a call site therefore changes the
// key too.
std::string ZKCompressVideoEmslViewController::appText(const std::string& english)
{
    return ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault(english, english);
}

uint64_t ZKCompressVideoEmslViewController::spaceNeededForEstimates(uint64_t sum)
{
    // Doubling would wrap around for sums above half the 64-bit range, and a wrapped value would
    // look like a small need, so it stops at UINT64_MAX.
    const uint64_t twice = sum > UINT64_MAX / 2 ? UINT64_MAX : sum * 2;
    // An estimate sum of 80,000,000 doubles to 160,000,000 and is raised to 200,000,000, while
    // 150,000,000 gives 300,000,000.
    return std::max(twice, kMinimumSpaceNeeded);
}

// The order of the steps matters. buildViews comes before the first reload because
// detectRemainingSpace writes to the banner label without a null check, and the factory comes
// before the pages because they are handed it. The page container is added last, into the
// parameter view that buildViews made.
void ZKCompressVideoEmslViewController::viewDidLoad()
{
    tov::ViewController::viewDidLoad();
    setTitle(appText("Tovanique"));
    view()->setBackgroundColor(tov::SystemColor::systemBackground());
    // The button closures hold the screen weakly. The screen keeps its bar items and buttons, so a
    // strong capture would form a cycle and the screen would never be freed.
    std::weak_ptr<ZKCompressVideoEmslViewController> weak = self();
    auto back = tov::BarButtonItem::createWithImage(tov::ImageResources::named("zkos_navi_eoes_back"), tov::BarButtonItemStyle::Plain,
        [weak](auto&) {
            if (auto screen = weak.lock())
                screen->onBackBarItemTouched();
        });
    navigationItem()->setLeftBarButtonItem(back);
    auto start = ZKExportBarItem::create(tov::BarButtonItemStyle::Done,
        [weak](auto&) {
            if (auto screen = weak.lock())
                screen->onStartBarItemTouched();
        });
    navigationItem()->setRightBarButtonItem(start);

    buildViews();
    // A maker assigned before the view loads is kept; this default only fills the gap.
    if (!makeResultScreen) {
        makeResultScreen = [](const Models& successes, const std::shared_ptr<ZKCompressVideoEmslFactory>& factory) {
            auto result = ZKBatchCompressEndEmslViewController::create();
            result->setVideoAssetModels(successes);
            result->setFactory(factory);
            return result;
        };
    }
    // A tracker injected through setRunTracker is kept. One injected later would get neither the
    // delegate nor the observer registration made just below.
    if (!m_runTracker)
        m_runTracker = ZKCompressRunEmslTracker::create();
    m_runTracker->setDelegate(self());
    // The tracker, not the screen, listens to the batch compression; the screen hears about a run
    // only through the compressRun callbacks. The screen itself is registered with the other
    // manager, for the short preview. didRemoveForGood undoes both registrations.
    ZKAssetModelCompressEocuUtil::shareInstance()->addObserver(m_runTracker);
    ZKAssetCompressEmslManager::shareInstance()->addObserver(self());

    m_factory = ZKCompressVideoEmslFactory::create();
    // The recommended parameters start from the first video in the list, so firstAssetModel has to
    // be set before they are initialised.
    if (!m_videoAssetModels.empty()) {
        m_factory->firstAssetModel = m_videoAssetModels.front();
        m_factory->initRecommendParameter();
    }
    // Shown before the probe starts. The probe's completion is posted to the main queue even for
    // an empty list, so the dismissal cannot run ahead of this call.
    showLoadingView();
    setupAssetModelFrameRateCompletion(m_videoAssetModels, [weak] {
        if (auto screen = weak.lock()) {
            // The probe may have replaced the first video's bit rate by its track's:
            // the bit-rate sheet's Original row shows what the rows show.
            screen->m_factory->reloadSourceBitRate();
            screen->reloadPreviewTableViewData();
            screen->dismissLoadingView();
        }
    });
    // Fills the rows at once from what the models already hold, without waiting for the probe; the
    // completion above repeats the work with the probed rates.
    reloadPreviewTableViewData();

    // The titles are set before the container gets its data source, since the title callback
    // returns these two members.
    m_easyStr = appText("Normal mode");
    m_expertStr = appText("Advanced mode");
    m_easyParameterViewController = ZKEasyParameterEsrtViewController::create();
    m_expertParameterViewController = ZKExpertParameterEsrtViewController::create();
    m_pageViewController = tov::PagedTitleViewController::create();
    auto& style = m_pageViewController->style;
    style.barHeight = kPageTitleBarHeight;
    style.titleFont = tov::Font::boldSystemFont(16);
    style.selectedTitleFont = tov::Font::boldSystemFont(16);
    style.titleColor = ZKColorConstructors::colorWithHexRGB("#B2B2B2");
    style.selectedTitleColor = ZKColorConstructors::colorWithHexRGB("#1A85FF");
    style.titleWidthFraction = 0.5;
    style.underlineHeight = 2;
    style.underlineWidthFraction = 0.5;
    style.underlineColor = ZKColorConstructors::colorWithHexRGB("#1A85FF");
    // From here the container may ask for pages, and that callback dereferences both page
    // controllers and passes on the factory, so all of them must exist by now.
    m_pageViewController->setDataSource(self());
    // Usual containment order: register the child, insert its view, then tell the child that the
    // move is complete.
    addChildViewController(m_pageViewController);
    m_parameterView->addSubview(m_pageViewController->view());
    m_pageViewController->didMoveToParentViewController(this);
}

// Creates the controls and wires their actions but gives them no frames; viewDidLayoutSubviews
// does that, so a new control needs a line there as well as in the list at the end.
void ZKCompressVideoEmslViewController::buildViews()
{
    std::weak_ptr<ZKCompressVideoEmslViewController> weak = self();
    m_notEnoughSpaceLabel = tov::Label::create();
    m_notEnoughSpaceLabel->setFont(tov::Font::systemFont(13));
    m_notEnoughSpaceLabel->setTextColor(tov::Color::white());
    m_notEnoughSpaceLabel->setBackgroundColor(ZKColorConstructors::colorWithHexRGB("#FF8557"));
    m_notEnoughSpaceLabel->setTextAlignment(tov::TextAlignment::Center);
    m_notEnoughSpaceLabel->setAdjustsFontSizeToFitWidth(true);
    m_notEnoughSpaceLabel->setMinimumScaleFactor(0.5);
    m_notEnoughSpaceLabel->layer()->setMasksToBounds(true);
    // The label has to accept touches, or the tap recognizer attached below would not receive any.
    m_notEnoughSpaceLabel->userInteractionEnabled = true;
    auto tap = tov::TapGestureRecognizer::create([weak](tov::GestureRecognizer&) {
        if (auto screen = weak.lock())
            screen->onNotEnoughSpaceLabelTapped();
    });
    m_notEnoughSpaceLabel->addGestureRecognizer(tap);

    m_previewTableView = tov::TableView::create();
    m_previewTableView->registerCellFactory(ZKPreviewEmslTableViewCell::kReuseIdentifier,
        [](const std::string& identifier) { return ZKPreviewEmslTableViewCell::create(identifier); });
    m_previewTableView->rowHeight = ZKPreviewEmslTableViewCell::kRowHeight;
    m_previewTableView->setTableFooterView(tov::View::create());
    m_previewTableView->setDataSource(self());
    m_previewTableView->setDelegate(self());

    m_parameterView = tov::View::create();

    m_bottomHelpButton = tov::Button::buttonWithType(tov::ButtonType::Custom);
    m_bottomHelpButton->setTitle("", tov::ControlStateNormal);
    m_bottomHelpButton->setImage(tov::ImageResources::named("zkos_emsl_help"), tov::ControlStateNormal);
    m_bottomHelpButton->setBackgroundColor(tov::Color::clear());
    m_bottomHelpButton->addAction(
        [weak](tov::Control&) {
            if (auto screen = weak.lock())
                screen->onBottomHelpButtonTouched();
        },
        tov::ControlEventTouchUpInside);
    m_bottomMoreButton = tov::Button::buttonWithType(tov::ButtonType::Custom);
    m_bottomMoreButton->setTitle(appText("More Settings") + ">", tov::ControlStateNormal);
    m_bottomMoreButton->titleLabel()->setFont(tov::Font::systemFont(15));
    m_bottomMoreButton->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    m_bottomMoreButton->setTitleColor(ZKColorConstructors::colorWithHexRGB("#1A85FF"), tov::ControlStateNormal);
    m_bottomMoreButton->setBackgroundColor(tov::Color::clear());
    m_bottomMoreButton->addAction(
        [weak](tov::Control&) {
            if (auto screen = weak.lock())
                screen->onBottomMoreButtonTouched();
        },
        tov::ControlEventTouchUpInside);

    // The element type is spelled out because the pointers have different types (table, label,
    // plain view, button) and must be converted to a common one.
    for (const auto& subview : std::initializer_list<std::shared_ptr<tov::View>> { m_previewTableView, m_notEnoughSpaceLabel, m_parameterView,
             m_bottomHelpButton, m_bottomMoreButton })
        view()->addSubview(subview);
}

// Lays out from both ends: banner at the top, button bar at the bottom, parameter area above the
// bar, and the table takes what is left. With a height of 800, safe insets of 50 and 34, a
// 30-point banner and a 300-point parameter area, the bar starts at 722, the parameters at 422,
// and the table runs from 80 to 422.
void ZKCompressVideoEmslViewController::viewDidLayoutSubviews()
{
    tov::ViewController::viewDidLayoutSubviews();
    const tov::Rect b = view()->bounds();
    const tov::EdgeInsets safe = view()->safeAreaInsets();
    const double top = safe.top;
    const double bottom = b.height() - safe.bottom;
    // A hidden banner is simply one of height 0, so the same arithmetic serves both states.
    m_notEnoughSpaceLabel->setFrame({ 0, top, b.width(), m_notEnoughSpaceHeight });
    const double bottomBarTop = bottom - kBottomBarHeight;
    // The parameter area may not climb over the banner. In the example above, an area of 700 would
    // start at 22; it is held at 80 instead, which leaves the table a height of 0 and the
    // parameters 642.
    const double parameterTop = std::max(top + m_notEnoughSpaceHeight, bottomBarTop - parameterAreaHeight());
    m_previewTableView->setFrame({ 0, top + m_notEnoughSpaceHeight, b.width(), std::max(0.0, parameterTop - top - m_notEnoughSpaceHeight) });
    m_parameterView->setFrame({ 0, parameterTop, b.width(), std::max(0.0, bottomBarTop - parameterTop) });
    m_bottomHelpButton->setFrame({ 16, bottomBarTop, kBottomBarHeight, kBottomBarHeight });
    m_bottomMoreButton->setFrame({ b.width() - 16 - 160, bottomBarTop, 160, kBottomBarHeight });
    m_bottomMoreButton->contentHorizontalAlignment = tov::ControlContentHorizontalAlignment::Right;
    // The container is created after the other views, so a layout pass can come before it exists.
    if (m_pageViewController)
        m_pageViewController->view()->setFrame(m_parameterView->bounds());
}

double ZKCompressVideoEmslViewController::parameterAreaHeight() const
{
    // The title bar over the taller page's rows, so that no row of either page starts
    // hidden under the bottom bar (the advanced page's last row, Video Mute, did in
    // a fixed area sized for the normal page).
    const size_t count = m_videoAssetModels.size();
    // Stays 0 until the pages are created, leaving only the title bar's 46. With pages of 300 and
    // 350 the result is 46 + 350 = 396. The video count is passed on because a page's rows depend
    // on it.
    double rows = 0;
    if (m_easyParameterViewController)
        rows = std::max(rows, m_easyParameterViewController->rowsHeightForVideoCount(count));
    if (m_expertParameterViewController)
        rows = std::max(rows, m_expertParameterViewController->rowsHeightForVideoCount(count));
    return kPageTitleBarHeight + rows;
}

void ZKCompressVideoEmslViewController::didRemoveForGood()
{
    tov::ViewController::didRemoveForGood();
    // The tracker is null when the view never loaded and none was injected, because viewDidLoad
    // creates it.
    if (m_runTracker)
        ZKAssetModelCompressEocuUtil::shareInstance()->removeObserver(m_runTracker);
    ZKAssetCompressEmslManager::shareInstance()->removeObserver(self());
}

std::string ZKCompressVideoEmslViewController::pagedTitleViewControllerTitleForPage(tov::PagedTitleViewController&, int64_t page)
{
    return page == 0 ? m_easyStr : m_expertStr;
}

// Returns the same two controllers on repeated requests and refreshes their inputs each time. Both
// get the one factory that reloadPreviewTableViewData calculates the estimates from, so the two
// modes work on a single parameter set.
std::shared_ptr<tov::ViewController> ZKCompressVideoEmslViewController::pagedTitleViewControllerViewControllerForPage(
    tov::PagedTitleViewController&, int64_t page)
{
    if (page == 0) {
        m_easyParameterViewController->setFactory(m_factory);
        m_easyParameterViewController->setVideoAssetModels(m_videoAssetModels);
        m_easyParameterViewController->setDelegate(self());
        return m_easyParameterViewController;
    }
    m_expertParameterViewController->setFactory(m_factory);
    m_expertParameterViewController->setVideoAssetModels(m_videoAssetModels);
    m_expertParameterViewController->setDelegate(self());
    return m_expertParameterViewController;
}

// Sends one request per model and counts the answers. Each answer reads the track values where the
// callback runs, then hops to main to store them and advance the count. A missing video, or one
// without a video track, still counts but leaves the model's values as they were.
void ZKCompressVideoEmslViewController::setupAssetModelFrameRateCompletion(const Models& models, std::function<void()> completion)
{
    TOV_ASSERT_MAIN_THREAD("ZKCompressVideoEmslViewController::setupAssetModelFrameRateCompletion");
    if (models.empty()) {
        // Posted rather than called directly, so the caller gets the completion after this
        // function has returned, just as with a filled list.
        if (completion)
            tov::DispatchQueue::main()->async(completion);
        return;
    }
    // Written and counted on main only, so no answer is lost and the completion runs
    // once, after the last one.
    struct Count {
        size_t answered { 0 };
        size_t total { 0 };
        std::function<void()> completion;
    };
    // Shared by the answers, which can arrive long after this function has returned.
    auto count = std::make_shared<Count>();
    count->total = models.size();
    count->completion = std::move(completion);
    for (const auto& model : models) {
        // Captures the model's shared_ptr by value, so a model whose row is deleted during the
        // probe stays alive until its answer is stored.
        auto answer = [model, count](std::shared_ptr<tov::Asset> video, const tov::RequestInfo&) {
            // Reading the tracks may load the file: done here, off main.
            std::optional<int64_t> frameRate;
            // Stays empty unless the track reports a positive rate, so an unknown rate does not
            // overwrite the model's beforeBitRate with 0.
            std::optional<uint64_t> dataRate;
            if (video) {
                const auto tracks = video->tracksWithMediaType(tov::MediaType::Video);
                if (!tracks.empty()) {
                    // Rounds to the nearest whole number, since a plain cast would cut the
                    // fraction off: 29.97 becomes 30, not 29, and 23.976 becomes 24.
                    frameRate = static_cast<int64_t>(std::lround(static_cast<double>(tracks.front()->nominalFrameRate)));
                    if (tracks.front()->estimatedDataRate > 0)
                        dataRate = static_cast<uint64_t>(tracks.front()->estimatedDataRate);
                }
            }
            tov::DispatchQueue::main()->async([model, count, frameRate, dataRate] {
                if (frameRate)
                    model->beforeFrameRate = *frameRate;
                if (dataRate)
                    model->beforeBitRate = *dataRate;
                // With three models of which one has no asset, the count still goes 1, 2, 3 and
                // the completion runs at the third. An answer that skipped this step would leave
                // the loading HUD up.
                if (++count->answered == count->total && count->completion)
                    count->completion();
            });
        };
        if (!model->asset) {
            // Takes the same path as a real answer, including the hop to main, so the total is
            // still reached.
            answer(nullptr, {});
            continue;
        }
        tov::ImageManager::defaultManager()->requestAVAssetForVideo(*model->asset,
            ZKAssetModelCompressEocuUtil::videoRequestOptionsForAsset(*model->asset), answer);
    }
}

// Recalculates the models first, because the space check adds up their afterVideoFileSize and the
// rows are redrawn from the same models.
void ZKCompressVideoEmslViewController::reloadPreviewTableViewData()
{
    TOV_ASSERT_MAIN_THREAD("ZKCompressVideoEmslViewController::reloadPreviewTableViewData");
    // Without a format there is nothing to calculate from; the models keep their present figures,
    // and the space check and redraw still run.
    if (m_factory && m_factory->formatParameter) {
        auto manager = ZKCompressEmslManager::shareInstance();
        for (const auto& model : m_videoAssetModels)
            manager->caculateBrimvaleCompressModelForWithFactory(*model, *m_factory);
    }
    detectRemainingSpace();
    if (m_previewTableView)
        m_previewTableView->reloadData();
}

void ZKCompressVideoEmslViewController::detectRemainingSpace()
{
    uint64_t sum = 0;
    // Adds with a ceiling, so a huge estimate cannot wrap the total round to a small one and hide
    // the warning. Three estimates of 40,000,000 give 120,000,000, and the check then asks for
    // 240,000,000.
    for (const auto& model : m_videoAssetModels)
        sum = model->afterVideoFileSize > UINT64_MAX - sum ? UINT64_MAX : sum + model->afterVideoFileSize;
    if (ZKMemoryEorsUtil::hasEnoughSpaceForConvert(spaceNeededForEstimates(sum))) {
        m_notEnoughSpaceHeight = 0;
        m_notEnoughSpaceLabel->setText("");
    } else {
        m_notEnoughSpaceHeight = kNotEnoughSpaceHeight;
        const std::string freeSpace = ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Free space", "Free space") + ": "
            + ZKMemoryEorsUtil::freeDiskSpaceInString();
        m_notEnoughSpaceLabel->setText(ZKLocalizeEoesUtil::joinedPhrases(freeSpace, appText("Compression may fail, to free up space")) + " >");
    }
    // The banner's height feeds the frames of the table and the parameter area, so a change only
    // shows after a new layout pass.
    view()->setNeedsLayout();
}

std::shared_ptr<tov::TableViewCell> ZKCompressVideoEmslViewController::tableViewCellForRowAtIndexPath(tov::TableView& table,
    const tov::IndexPath& indexPath)
{
    // The cast relies on the cell factory registered under this identifier in buildViews, which
    // makes cells of exactly this type.
    auto cell = std::static_pointer_cast<ZKPreviewEmslTableViewCell>(table.dequeueReusableCellWithIdentifier(ZKPreviewEmslTableViewCell::kReuseIdentifier));
    // A row past the end of the list still gets a cell, since the table must be given one, but no
    // model is assigned to it here.
    if (indexPath.row < static_cast<int64_t>(m_videoAssetModels.size()))
        cell->setAssetModel(m_videoAssetModels[static_cast<size_t>(indexPath.row)]);
    cell->setDelegate(self());
    cell->selectionStyle = tov::TableViewCellSelectionStyle::None;
    return cell;
}

void ZKCompressVideoEmslViewController::tableViewCommitEditingStyleForRowAtIndexPath(tov::TableView&, tov::TableViewCellEditingStyle style,
    const tov::IndexPath& indexPath)
{
    if (style == tov::TableViewCellEditingStyle::Delete)
        deleteRowAtIndex(indexPath.row);
}

// Removes the model first, then brings whatever depends on the list up to date: estimates, banner
// and rows, then the loaded pages, then the layout. An index outside the list is ignored.
void ZKCompressVideoEmslViewController::deleteRowAtIndex(int64_t row)
{
    TOV_ASSERT_MAIN_THREAD("ZKCompressVideoEmslViewController::deleteRowAtIndex");
    if (row < 0 || row >= static_cast<int64_t>(m_videoAssetModels.size()))
        return;
    m_videoAssetModels.erase(m_videoAssetModels.begin() + row);
    reloadPreviewTableViewData();
    // A page whose view is not loaded has no rows to redraw; it receives the list when the
    // container asks for it. For a loaded page the new list must be set before the reload.
    if (m_easyParameterViewController->isViewLoaded()) {
        m_easyParameterViewController->setVideoAssetModels(m_videoAssetModels);
        m_easyParameterViewController->reloadTableViewData();
    }
    if (m_expertParameterViewController->isViewLoaded()) {
        m_expertParameterViewController->setVideoAssetModels(m_videoAssetModels);
        m_expertParameterViewController->reloadTableViewData();
    }
    // One video fewer may add or take away the pages' trim row.
    view()->setNeedsLayout();
    // With the last video gone there is nothing left to compress, so the screen closes itself.
    if (m_videoAssetModels.empty())
        onBackBarItemTouched();
}

void ZKCompressVideoEmslViewController::onBackBarItemTouched()
{
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}

void ZKCompressVideoEmslViewController::onStartBarItemTouched()
{
    TOV_ASSERT_MAIN_THREAD("ZKCompressVideoEmslViewController::onStartBarItemTouched");
    // A start that the tracker refuses returns here, before the idle timer is touched.
    if (!m_runTracker->start(m_videoAssetModels))
        return;
    // The device stays awake from then on; this screen never switches the timer back on.
    tov::DispatchQueue::main()->after(kIdleTimerDelay, [] { tov::Application::shared().idleTimerDisabled = true; });
}

// Called by the HUD's Cancel button. It does not take the HUD down itself; for a run, that happens
// in compressRunDidEnd.
void ZKCompressVideoEmslViewController::cancelConvertWork()
{
    m_runTracker->cancel();
}

void ZKCompressVideoEmslViewController::compressRunDidStartItem(int64_t started, int64_t total)
{
    // The first item opens a fresh HUD, replacing one that may be left over. Later items reuse it
    // and change only the label, unless the HUD has gone meanwhile, in which case a new one is
    // shown.
    if (started == 1 || !compressWaitingView())
        showCompressWaitingView();
    if (auto hud = compressWaitingView())
        hud->label()->setText(ZKCompressRunEmslTracker::labelText(started, total));
}

void ZKCompressVideoEmslViewController::compressRunProgress(float fraction)
{
    // Progress that arrives when no HUD is up is dropped.
    if (auto hud = compressWaitingView()) {
        hud->setProgress(fraction);
        hud->detailsLabel()->setText(ZKCompressRunEmslTracker::progressDetailText(fraction));
    }
}

// The unnamed flag says whether the run was cancelled and is not used: videos finished before a
// cancel still lead to the result screen. With no successes the user stays here.
void ZKCompressVideoEmslViewController::compressRunDidEnd(const Models& successes, bool)
{
    dismissCompressWaitingView();
    if (successes.empty() || !makeResultScreen)
        return;
    auto result = makeResultScreen(successes, m_factory);
    if (auto navigation = navigationController(); navigation && result)
        navigation->pushViewController(result, true);
}

void ZKCompressVideoEmslViewController::showLoadingView()
{
    // Takes down an earlier HUD first, so the weak pointer does not lose track of one still on
    // screen.
    dismissLoadingView();
    auto hud = tov::ProgressHUD::showHUDAddedTo(nullptr, true);
    if (!hud)
        return;
    hud->setMode(tov::ProgressHUDMode::Indeterminate);
    hud->removeFromSuperViewOnHide = true;
    hud->label()->setText(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Loading", "Loading"));
    hud->setContentColor(tov::Color::black());
    m_loadingView = hud;
}

// Can be called with no HUD up: the weak pointer then yields null and only the reset runs.
void ZKCompressVideoEmslViewController::dismissLoadingView()
{
    if (auto hud = m_loadingView.lock())
        hud->hideAnimated(false);
    m_loadingView.reset();
}

// Serves both the full run and the short preview. The Cancel closure holds the screen weakly, so
// the HUD does not keep it alive.
void ZKCompressVideoEmslViewController::showCompressWaitingView()
{
    dismissCompressWaitingView();
    std::weak_ptr<ZKCompressVideoEmslViewController> weak = self();
    m_compressWaitingView = ZKCompressWaitingEmslHUD::show([weak] {
        if (auto screen = weak.lock())
            screen->cancelConvertWork();
    });
}

void ZKCompressVideoEmslViewController::dismissCompressWaitingView()
{
    if (auto hud = m_compressWaitingView.lock())
        hud->hideAnimated(false);
    m_compressWaitingView.reset();
}

// Reachable only while the banner has a height, that is, when space is short. If the router has no
// page or the screen is not in a navigation stack, nothing happens.
void ZKCompressVideoEmslViewController::onNotEnoughSpaceLabelTapped()
{
    auto page = ZKScreenRouter::shared().screenForRoute(ZKScreenRouter::Route::HelpPage, { kHelpPageFreeUpStorage });
    if (auto navigation = navigationController(); navigation && page)
        navigation->pushViewController(page, true);
}

void ZKCompressVideoEmslViewController::onBottomHelpButtonTouched()
{
    auto page = ZKScreenRouter::shared().screenForRoute(ZKScreenRouter::Route::HelpPage, { kHelpPageReduceSize });
    if (auto navigation = navigationController(); navigation && page)
        navigation->pushViewController(page, true);
}

void ZKCompressVideoEmslViewController::onBottomMoreButtonTouched()
{
    auto sheet = ZKOSEncodingTypeInfoEmslViewController::create();
    sheet->modalPresentationStyle = tov::ModalPresentationStyle::Custom;
    presentViewController(sheet, true);
}

// Last step of both previews, the source and the compressed one; playback starts once the player
// screen has been presented.
void ZKCompressVideoEmslViewController::presentPlayer(const std::shared_ptr<tov::Player>& player)
{
    auto screen = tov::PlayerViewController::create();
    screen->setPlayer(player);
    presentViewController(screen, true);
    player->play();
}

void ZKCompressVideoEmslViewController::compressVideoTableViewCellBrimvaleBeforePreviewTouched(ZKPreviewEmslTableViewCell& cell)
{
    const auto model = cell.assetModel();
    if (!model || !model->asset)
        return;
    ZKCompressEmslManager::shareInstance()->setupAudioSession();
    // Fetching the video can take a while, and the user may leave in the meantime. The weak
    // pointer lets the screen go, and the answer is then ignored.
    std::weak_ptr<ZKCompressVideoEmslViewController> weak = self();
    tov::ImageManager::defaultManager()->requestAVAssetForVideo(*model->asset,
        ZKAssetModelCompressEocuUtil::videoRequestOptionsForAsset(*model->asset),
        [weak](std::shared_ptr<tov::Asset> video, const tov::RequestInfo&) {
            // The answer may come on another thread, while the tip and the player screen belong to
            // the main one.
            tov::DispatchQueue::main()->async([weak, video] {
                auto screen = weak.lock();
                if (!screen)
                    return;
                // No playable video (a failed download, a missing file): say so.
                if (!video) {
                    ZKSettingsConfig::shareInstance()->showTipViewWithMessage(
                        ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Failed", "Failed"));
                    return;
                }
                screen->presentPlayer(tov::Player::createWithPlayerItem(tov::PlayerItem::create(video)));
            });
        });
}

void ZKCompressVideoEmslViewController::compressVideoTableViewCellBrimvaleAfterPreviewTouched(ZKPreviewEmslTableViewCell& cell)
{
    const auto model = cell.assetModel();
    // The cell may still hold a model that was removed from the list, so only a model still listed
    // here is compressed.
    if (!model || std::find(m_videoAssetModels.begin(), m_videoAssetModels.end(), model) == m_videoAssetModels.end())
        return;
    ZKCompressEmslManager::shareInstance()->setupAudioSession();
    // Returns no result here; the outcome arrives in the three assetCompressManager callbacks
    // below, which show the HUD, play the clip or just clear the HUD.
    ZKAssetCompressEmslManager::shareInstance()->compressBrimvaleAndTrimVideoAssetModelSeconds(model, kPreviewSeconds);
}

void ZKCompressVideoEmslViewController::assetCompressManagerBrimvaleDidStartCompressAndTrim(const std::shared_ptr<ZKAssetCompressEmslManager>&)
{
    showCompressWaitingView();
    // Showing the HUD replaces an earlier one, so the label is set on the new HUD afterwards.
    if (auto hud = compressWaitingView())
        hud->label()->setText(appText("Preview"));
}

void ZKCompressVideoEmslViewController::assetCompressManagerDidEndCompressAndTrim(const std::shared_ptr<ZKAssetCompressEmslManager>&,
    const std::shared_ptr<ZKAssetEmslModel>& model)
{
    // The HUD goes first, so it does not lie over the player. Without a model or an output path,
    // nothing is played.
    dismissCompressWaitingView();
    if (model && !model->destFilePath.empty())
        presentPlayer(tov::Player::createWithURL(model->destFilePath));
}

void ZKCompressVideoEmslViewController::assetCompressManagerBrimvaleDidCompressAndTrimFailed(const std::shared_ptr<ZKAssetCompressEmslManager>&)
{
    dismissCompressWaitingView();
}
