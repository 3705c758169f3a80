/*
 * Carries what the parameter pages have in common: the table, its plain value rows, trimming and
 * the recompute of the video models. A subclass supplies the row titles and the call to its
 * delegate; reloadTableViewData rebuilds the titles through it before the table redraws. Trimming
 * runs from a row tap to a video request, on to the trim screen and back through the done
 * callback, which stores the range on the first model. Video requests may answer on another queue,
 * so their results hop to the main queue before they touch the page or a model.
 */
#include "compression/screens/ZKParameterEsrtPageViewController.h"

#include "compression/engine/ZKAssetModelCompressEocuUtil.h"
#include "compression/engine/ZKCompressEmslManager.h"
#include "compression/engine/ZKSpatialAudioUtil.h"
#include "compression/screens/ZKVideoRowEmslParts.h"
#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/base/ZKUserDefaultsConvenience.h"
#include "frame/hub/ZKSettingsConfig.h"
#include "frame/screen/ZKScreenRouter.h"
#include "frame/screen/ZKTrimRangeScreen.h"
#include "frame/screen/ZKTrimScreenRequest.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/Asset.h"
#include "platform/photos/PhotoAsset.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SystemColor.h"

namespace {

constexpr const char* kValueRowIdentifier = "CellIdentifier";

}

ZKParameterEsrtPageViewController::ZKParameterEsrtPageViewController()
{
    requestVideo = [](const tov::PhotoAsset& asset, const tov::VideoRequestOptions& options, tov::ImageManager::VideoResultHandler handler) {
        return tov::ImageManager::defaultManager()->requestAVAssetForVideo(asset, options, std::move(handler));
    };
}

std::string ZKParameterEsrtPageViewController::appText(const std::string& english)
{
    // The English text is both the lookup key and the fallback.
    return ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault(english, english);
}

ZKParameterEsrtPageViewController::Trim ZKParameterEsrtPageViewController::trimForRange(double start, double stop, double duration)
{
    // A stop slightly past the end is pulled back rather than rejected: with a duration of 10, a
    // stop beyond 10 but within the tolerance becomes 10, and a start of 2 then gives a length of
    // 8.
    if (stop > duration && stop <= duration + kTrimEndTolerance)
        stop = duration;
    // Written as a negated test, so that a NaN in any of the three values also fails it and yields
    // the default Trim.
    if (!(start >= 0 && start < stop && stop <= duration))
        return {};
    Trim trim { static_cast<float>(start), stop - start };
    // begin is a float and may have rounded up past start, pushing the end beyond the video. With
    // start 0.1 and both stop and duration 10, begin becomes about 0.1000000015, so the length
    // drops from 9.9 to about 9.8999999985.
    if (static_cast<double>(trim.begin) + trim.length > duration)
        trim.length = duration - static_cast<double>(trim.begin);
    return trim;
}

void ZKParameterEsrtPageViewController::viewDidLoad()
{
    tov::ViewController::viewDidLoad();
    m_tableView = tov::TableView::create(view()->bounds(), tov::TableViewStyle::Grouped);
    m_tableView->autoresizingMask = tov::AutoresizingFlexibleWidth | tov::AutoresizingFlexibleHeight;
    m_tableView->separatorStyle = tov::TableViewCellSeparatorStyle::SingleLine;
    m_tableView->setTableFooterView(tov::View::create());
    registerRows(*m_tableView);
    // shared_from_this needs a page already owned by a shared_ptr, so the view must not be loaded
    // before then.
    auto self = std::dynamic_pointer_cast<ZKParameterEsrtPageViewController>(shared_from_this());
    m_tableView->setDataSource(self);
    m_tableView->setDelegate(self);
    view()->addSubview(m_tableView);
    // The probe copies the model list as it stands now; models set after the view loads are not
    // probed.
    startSpatialAudioProbe();
}

void ZKParameterEsrtPageViewController::traitCollectionDidChange(const tov::TraitCollection& previous)
{
    tov::ViewController::traitCollectionDidChange(previous);
    styleDidChange(traitCollection().style);
}

void ZKParameterEsrtPageViewController::reloadTableViewData()
{
    TOV_ASSERT_MAIN_THREAD("ZKParameterEsrtPageViewController::reloadTableViewData");
    // Cleared first because setupParameterSectionItems appends. Before the view loads there is no
    // table, and just the title list is rebuilt.
    m_parameterSectionItems.clear();
    setupParameterSectionItems();
    if (m_tableView)
        m_tableView->reloadData();
}

int64_t ZKParameterEsrtPageViewController::tableViewNumberOfRowsInSection(tov::TableView&, int64_t)
{
    return static_cast<int64_t>(m_parameterSectionItems.size());
}

std::shared_ptr<tov::View> ZKParameterEsrtPageViewController::tableViewViewForHeaderInSection(tov::TableView&, int64_t)
{
    auto header = tov::View::create({ 0, 0, view()->bounds().width(), kSectionHeaderHeight });
    header->setBackgroundColor(tov::Color::clear());
    return header;
}

std::shared_ptr<tov::View> ZKParameterEsrtPageViewController::tableViewViewForFooterInSection(tov::TableView&, int64_t)
{
    auto footer = tov::View::create({ 0, 0, view()->bounds().width(), 0.1 });
    footer->setBackgroundColor(tov::Color::clear());
    return footer;
}

std::shared_ptr<tov::TableViewCell> ZKParameterEsrtPageViewController::valueRow(tov::TableView& table, const std::string& title,
    const std::string& detail)
{
    // A reused cell comes with whatever an earlier row left on it, so its texts, fonts and
    // accessories are all set again below.
    auto cell = table.dequeueReusableCellWithIdentifier(kValueRowIdentifier);
    if (!cell)
        cell = tov::TableViewCell::create(tov::TableViewCellStyle::Value1, kValueRowIdentifier);
    cell->textLabel()->setText(title);
    cell->textLabel()->setNumberOfLines(0);
    cell->textLabel()->setAdjustsFontSizeToFitWidth(true);
    cell->textLabel()->setMinimumScaleFactor(0.5);
    cell->textLabel()->setFont(tov::Font::systemFont(16));
    cell->detailTextLabel()->setText(detail);
    cell->detailTextLabel()->setNumberOfLines(0);
    cell->detailTextLabel()->setAdjustsFontSizeToFitWidth(true);
    cell->detailTextLabel()->setMinimumScaleFactor(0.5);
    cell->detailTextLabel()->setFont(tov::Font::systemFont(15, tov::FontWeight::Medium));
    // Clears an accessory such as a mute switch left by an earlier row; a caller that wants its
    // own sets it after this method returns.
    cell->setAccessoryView(nullptr);
    cell->setAccessoryType(tov::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

std::string ZKParameterEsrtPageViewController::trimRowDetailText() const
{
    if (m_videoAssetModels.empty())
        return {};
    const auto& model = *m_videoAssetModels.front();
    // A trimDuration of 0 stands for no trim: a 60-second video trimmed to 15 shows the length for
    // 15, an untrimmed one that for 60.
    return ZKVideoRowEmslParts::playLengthText(model.trimDuration != 0 ? model.trimDuration : model.duration);
}

void ZKParameterEsrtPageViewController::recomputeAllModels()
{
    if (!m_factory)
        return;
    auto manager = ZKCompressEmslManager::shareInstance();
    for (const auto& model : m_videoAssetModels)
        manager->caculateBrimvaleCompressModelForWithFactory(*model, *m_factory);
}

void ZKParameterEsrtPageViewController::startSpatialAudioProbe()
{
    const bool wanted = ZKUserDefaultsConvenience::boolForKeyOr(*tov::UserDefaults::standard(), kPreserveSpatialAudioKey, false);
    // The probe requests each video, so it starts only when the stored setting is on (a missing
    // one counts as off) and the device supports it.
    if (!wanted || !ZKSpatialAudioUtil::checkDeviceSupportAudioProperty())
        return;
    // The delayed block gets its own copies and no pointer to the page, so it can run on the
    // background queue after the page has gone or its list has changed.
    const Models models = m_videoAssetModels;
    const RequestVideo request = requestVideo;
    tov::DispatchQueue::global()->after(kSpatialAudioProbeDelay, [models, request] {
        for (const auto& model : models) {
            if (!model->asset)
                continue;
            std::weak_ptr<ZKAssetEmslModel> weakModel = model;
            request(*model->asset, ZKAssetModelCompressEocuUtil::videoRequestOptionsForAsset(*model->asset),
                [weakModel](std::shared_ptr<tov::Asset> video, const tov::RequestInfo&) {
                    // Probing reads the file, so it stays on the library's queue; only
                    // the answer goes to main, where the models live.
                    const bool spatial = video && ZKSpatialAudioUtil::isSpatialAudio(video);
                    // A failed request arrives as a null video and is stored as false.
                    tov::DispatchQueue::main()->async([weakModel, spatial] {
                        if (auto target = weakModel.lock())
                            target->keepSpatialAudio = spatial;
                    });
                });
        }
    });
}

void ZKParameterEsrtPageViewController::onShowTrimVideoViewController()
{
    TOV_ASSERT_MAIN_THREAD("ZKParameterEsrtPageViewController::onShowTrimVideoViewController");
    // Trimming applies to exactly one video; with several, or with no library asset behind it, the
    // tap does nothing.
    if (m_videoAssetModels.size() != 1 || !m_videoAssetModels.front()->asset)
        return;
    const auto asset = m_videoAssetModels.front()->asset;
    const std::string sourceFileName = ZKAssetModelCompressEocuUtil::originalFilenameOfAsset(*asset);
    // The request can outlast the page, so the callback holds it weakly and checks it on the main
    // queue, where the trim screen is presented.
    std::weak_ptr<ZKParameterEsrtPageViewController> weak = std::dynamic_pointer_cast<ZKParameterEsrtPageViewController>(shared_from_this());
    requestVideo(*asset, ZKAssetModelCompressEocuUtil::videoRequestOptionsForAsset(*asset),
        [weak, sourceFileName, asset](std::shared_ptr<tov::Asset> video, const tov::RequestInfo&) {
            tov::DispatchQueue::main()->async([weak, sourceFileName, asset, video] {
                if (auto page = weak.lock())
                    page->openTrimScreen(video, sourceFileName, asset);
            });
        });
}

void ZKParameterEsrtPageViewController::openTrimScreen(const std::shared_ptr<tov::Asset>& video, const std::string& sourceFileName,
    const std::shared_ptr<const tov::PhotoAsset>& asset)
{
    // No playable video (a failed download, a missing file): say so, as the home screen does.
    if (!video || video->url().empty()) {
        ZKSettingsConfig::shareInstance()->showTipViewWithMessage(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Failed", "Failed"));
        return;
    }
    ZKTrimScreenRequest request;
    request.currentURL = video->url();
    request.nextType = 0;
    request.sourceFileName = sourceFileName;
    request.videoAsset = asset;
    request.isCompressTrim = true;
    // This link brings the chosen range back, through trimVideoViewControllerDoneButtonTouched.
    request.delegate = std::dynamic_pointer_cast<ZKParameterEsrtPageViewController>(shared_from_this());
    auto screen = ZKScreenRouter::shared().screenForRoute(ZKScreenRouter::Route::TrimVideo, { request });
    if (!screen)
        return;
    auto navigation = tov::NavigationController::create(screen);
    navigation->modalPresentationStyle = tov::ModalPresentationStyle::FullScreen;
    presentViewController(navigation, true);
}

void ZKParameterEsrtPageViewController::trimVideoViewControllerDoneButtonTouched(ZKTrimRangeScreen& trimScreen)
{
    TOV_ASSERT_MAIN_THREAD("ZKParameterEsrtPageViewController::trimVideoViewControllerDoneButtonTouched");
    if (m_videoAssetModels.empty())
        return;
    auto& model = *m_videoAssetModels.front();
    // An unusable range gives the default Trim, which replaces any earlier trim on the model.
    const Trim trim = trimForRange(trimScreen.startTime(), trimScreen.stopTime(), model.duration);
    model.trimBeginTime = trim.begin;
    model.trimDuration = trim.length;
    // Runs after the trim is stored, so that the recompute, the rows and the delegate all work
    // from the new range.
    recomputeAllModels();
    reloadTableViewData();
    tellDelegateToRefresh();
}
