/*
 * Lets the user set a speed and compression options for one video, then exports it as a short
 * preview or as the full result. Sheet choices go into a parameter set, from which the compress
 * manager recomputes the asset model; the mute switch writes to the model directly, and the speed
 * is read from the parameter set at export. An export builds a session from both objects, shows a
 * progress HUD that also blocks a second start, and on success opens the result screen or a
 * temporary preview. The video URL, and a prepared asset model if there is one, must be set before
 * viewDidLoad runs.
 */
#include "editing/screens/ZKSpeedVideoViewController.h"

#include "compression/engine/ZKAssetModelCompressEocuUtil.h"
#include "compression/engine/ZKCompressEmslManager.h"
#include "compression/engine/ZKCompressVideoBitRateEmslParameter.h"
#include "compression/engine/ZKCompressVideoFrameRateEmslParameter.h"
#include "compression/engine/ZKCompressVideoOutputFormatParameter.h"
#include "compression/engine/ZKCompressVideoResolutionEmslParameter.h"
#include "compression/engine/ZKOSFilesizeCata.h"
#include "compression/sheets/ZKParameterSheetsEmsl.h"
#include "editing/engine/ZKVideoSpeedExportSession.h"
#include "editing/screens/ZKEditEserVideoPlayer.h"
#include "editing/screens/ZKSaveVideoFileEserViewController.h"
#include "editing/screens/ZKSpeedTableViewCell.h"
#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKFileManagerPaths.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/hub/ZKSettingsConfig.h"
#include "frame/ui/ZKExportBarItem.h"
#include "library/items/ZKFileEoesModel.h"
#include "library/items/ZKFilesPreviewEoesController.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Sandbox.h"
#include "platform/media/Asset.h"
#include "platform/media/AssetTrack.h"
#include "platform/media/MediaConstants.h"
#include "platform/mediakit/VideoPlayerController.h"
#include "platform/mediakit/VideoPlayerManager.h"
#include "platform/mediakit/VideoPlayerStandardControlView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Switch.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

using namespace tov;

namespace {

constexpr double kValueRowHeight = 44;
constexpr double kDefaultFrameRate = 30;

std::string appText(const std::string& text)
{
    return ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault(text, text);
}

std::string localized(const std::string& key, const std::string& text)
{
    return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault(key, text);
}

std::string keepInForeground()
{
    return localized("Keep the application in the foreground", "Keep the application in the foreground");
}

void removeFile(const std::string& path)
{
    // The error_code overload keeps a failed removal from throwing, for instance when an export is
    // cancelled before its file has been created.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}

std::shared_ptr<ZKSpeedVideoViewController> ZKSpeedVideoViewController::create()
{
    return std::shared_ptr<ZKSpeedVideoViewController>(new ZKSpeedVideoViewController());
}

ZKSpeedVideoViewController::~ZKSpeedVideoViewController() = default;

std::shared_ptr<ZKSpeedVideoViewController> ZKSpeedVideoViewController::self()
{
    // Works once a shared_ptr owns the screen, so it must not be called from the constructor.
    return std::static_pointer_cast<ZKSpeedVideoViewController>(shared_from_this());
}

// MARK: Settings

int64_t ZKSpeedVideoViewController::getSelectedIndexForParameter(const ZKCompressVideoEmslParameter& parameter)
{
    return ZKParameterSheetsEmsl::getSelectedIndexForParameter(parameter);
}

std::string ZKSpeedVideoViewController::fileTypeFromFileExtension(const std::string& extension)
{
    return ZKAssetModelCompressEocuUtil::fileTypeFromFileExtension(extension);
}

std::map<std::string, std::string> ZKSpeedVideoViewController::fetchColorMetadataInfoWithFilePath(const std::string& path)
{
    // The flag is present from the start, so the early returns below still give the caller a
    // usable map. The colour keys are added later and may be missing.
    std::map<std::string, std::string> info { { "isBT2020PQorHLG", "false" } };
    std::error_code error;
    if (path.empty() || !std::filesystem::exists(path, error))
        return info;
    const auto tracks = Asset::createWithURL(path)->tracksWithMediaType(MediaType::Video);
    if (tracks.empty() || tracks.front()->formatDescriptions.empty())
        return info;
    const FormatDescription& format = tracks.front()->formatDescriptions.front();
    // Both conditions are needed: a track with BT.2020 primaries but an ordinary transfer function
    // is reported as "false".
    const bool hdr = format.colorPrimaries == kColorPrimariesITU_R_2020
        && (format.transferFunction == kTransferFunctionSMPTE_ST_2084_PQ || format.transferFunction == kTransferFunctionITU_R_2100_HLG);
    info["isBT2020PQorHLG"] = hdr ? "true" : "false";
    if (!format.colorPrimaries.empty())
        info["colorPrimaries"] = format.colorPrimaries;
    if (!format.transferFunction.empty())
        info["transferFunction"] = format.transferFunction;
    if (!format.yCbCrMatrix.empty())
        info["ycbcrMatrix"] = format.yCbCrMatrix;
    return info;
}

std::string ZKSpeedVideoViewController::outputFileName(const std::shared_ptr<const PhotoAsset>& asset, const std::string& outputFormat)
{
    // Each step has a fallback: no asset gives an empty original name, an empty format becomes
    // "mp4", and if no name can be built the result is "Video.mp4".
    const std::string original = asset ? ZKAssetModelCompressEocuUtil::originalFilenameOfAsset(*asset) : std::string();
    const std::string format = outputFormat.empty() ? "mp4" : outputFormat;
    return ZKAssetModelCompressEocuUtil::outputFileName(original, format, "Video").value_or("Video.mp4");
}

VideoOutputSettings ZKSpeedVideoViewController::videoOutputSettingsForModel(const ZKAssetEmslModel& model, const std::map<std::string, std::string>& colors)
{
    VideoOutputSettings settings;
    // Codec 0 selects H.264 and any other value selects HEVC. The profile below follows the same
    // flag, because a profile belongs to one codec and must not be paired with the other.
    const bool hevc = model.videoCodec != 0;
    settings.codec = hevc ? kVideoCodecTypeHEVC : kVideoCodecTypeH264;
    settings.width = model.afterVideoSize.width;
    settings.height = model.afterVideoSize.height;
    settings.compressionProperties.averageBitRate = static_cast<int32_t>(model.afterBitRate);
    settings.compressionProperties.profileLevel = hevc ? kProfileLevelHEVCMainAutoLevel : kProfileLevelH264BaselineAutoLevel;
    // BT.709 is the starting point for each of the three colour values, and it stays in place for
    // H.264 and for sources that are not HDR.
    VideoColorProperties color { kColorPrimariesITU_R_709_2, kTransferFunctionITU_R_709_2, kYCbCrMatrixITU_R_709_2 };
    const auto hdr = colors.find("isBT2020PQorHLG");
    if (hevc && hdr != colors.end() && hdr->second == "true") {
        // HEVC carries the source's HDR as it is; H.264 gets it tone-mapped to BT.709.
        settings.compressionProperties.profileLevel = kProfileLevelHEVCMain10AutoLevel;
        // Replaces a value if the source named one. An HDR source without a stated matrix
        // therefore keeps the BT.709 matrix set above.
        auto take = [&colors](const char* key, std::string& value) {
            if (auto found = colors.find(key); found != colors.end())
                value = found->second;
        };
        take("colorPrimaries", color.colorPrimaries);
        take("transferFunction", color.transferFunction);
        take("ycbcrMatrix", color.yCbCrMatrix);
    }
    settings.colorProperties = color;
    return settings;
}

AudioOutputSettings ZKSpeedVideoViewController::audioOutputSettings()
{
    AudioOutputSettings settings;
    settings.formatID = kAudioFormatMPEG4AAC;
    // The channel count and the stereo layout tag below describe the same thing and must be
    // changed together.
    settings.numberOfChannels = 2;
    settings.sampleRate = 44100;
    settings.encoderBitRate = 128000;
    AudioChannelLayout layout;
    layout.channelLayoutTag = kAudioChannelLayoutTagStereo;
    settings.channelLayout = layout;
    return settings;
}

// MARK: Views

const std::shared_ptr<View>& ZKSpeedVideoViewController::containerView()
{
    if (!m_containerView)
        m_containerView = View::create();
    return m_containerView;
}

const std::shared_ptr<VideoPlayerStandardControlView>& ZKSpeedVideoViewController::controlView()
{
    if (!m_controlView)
        m_controlView = ZKEditEserVideoPlayer::makeControlView();
    return m_controlView;
}

void ZKSpeedVideoViewController::viewDidLoad()
{
    ZKBaseViewController::viewDidLoad();
    setTitle(appText("Video Speed"));
    // The screen owns its navigation item, which holds these handlers, so a strong capture would
    // form a cycle and keep the screen alive. The weak pointer also makes a late tap do nothing.
    std::weak_ptr<ZKSpeedVideoViewController> weakSelf = self();
    navigationItem()->setLeftBarButtonItem(BarButtonItem::createWithSystemItem(BarButtonSystemItem::Cancel, [weakSelf](BarButtonItem&) {
        if (auto screen = weakSelf.lock())
            screen->onCacelBarItemTouched();
    }));
    auto exportItem = ZKExportBarItem::create(BarButtonItemStyle::Done, [weakSelf](BarButtonItem&) {
        if (auto screen = weakSelf.lock())
            screen->onStartWorkBarItemTouched();
    });
    exportItem->accessibilityIdentifier = "export";
    auto previewItem = BarButtonItem::createWithImage(ImageResources::named("zkot_navi_convert_preview"), BarButtonItemStyle::Plain, [weakSelf](BarButtonItem&) {
        if (auto screen = weakSelf.lock())
            screen->onPreviewBarItemTouched();
    });
    previewItem->accessibilityIdentifier = "preview";
    navigationItem()->setRightBarButtonItems({ exportItem, previewItem });
    view()->setBackgroundColor(SystemColor::systemBackground());

    view()->addSubview(containerView());
    m_player = ZKEditEserVideoPlayer::makePlayer(containerView(), controlView(), m_videoURL);

    // These localized titles also identify the rows: cells, heights and sheets are chosen by
    // comparing text. They must therefore be set before the table loads and stay distinct in each
    // language.
    videoSpeedStr = appText("Adjust Speed");
    outputFormatStr = appText("Output Format");
    videoCodecStr = appText("Codecs");
    videoResolutionStr = appText("Video Resolution");
    videoFrameRateStr = localized("Frame Rate", "Frame Rate");
    videoBitRateStr = appText("Bit rate");
    videoMuteStr = appText("Video Mute");

    // A model supplied from outside is kept, since it carries the asset; the empty one avoids null
    // checks in the table and export code.
    if (!m_assetModel)
        m_assetModel = ZKAssetEmslModel::create();
    m_factory = ZKCompressVideoEmslFactory::create();
    m_factory->convertMode = 1;
    m_factory->firstAssetModel = m_assetModel;
    m_factory->initRecommendParameter();
    if (auto asset = m_assetModel->asset) {
        // The model and parameter set are captured by shared pointer, so the completion can finish
        // its work even if the screen has closed by then. It does not touch the screen or its
        // table.
        auto model = m_assetModel;
        auto factory = m_factory;
        const double duration = asset->duration;
        ZKOSFilesizeCata::calculateFileSizeInBytesWithCompletionBlock(*asset, [model, factory, duration](uint64_t bytes, std::optional<Error>) {
            // The source's size and bit rate are filled in before the recalculation, so that it
            // works from the real values.
            model->beforeVideoFileSize = bytes;
            // 0 for a duration that is not positive, rather than a division by it.
            model->beforeBitRate = ZKAssetEmslModel::bitRateForFileSize(bytes, duration);
            ZKCompressEmslManager::shareInstance()->caculateBrimvaleCompressModelForWithFactory(*model, *factory);
        });
    }

    m_tableView = TableView::create(view()->bounds(), TableViewStyle::Grouped);
    m_tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self()));
    m_tableView->setDataSource(std::static_pointer_cast<TableViewDataSource>(self()));
    m_tableView->setTableFooterView(View::create());
    // The speed row is dequeued by index path and cast to its own type, which relies on this
    // registration. The other rows are created on demand in tableViewCellForRowAtIndexPath.
    m_tableView->registerCellFactory(ZKSpeedTableViewCell::kReuseIdentifier,
        [](const std::string& identifier) { return ZKSpeedTableViewCell::create(TableViewCellStyle::Default, identifier); });
    view()->addSubview(m_tableView);
    setupConstraint();
}

// Splits the safe area in two, the player above and the table below: 800 points of usable height
// give 400 each. It is repeated after each layout pass because bounds and safe area insets may
// change. The table must exist by then, so viewDidLoad calls this last.
void ZKSpeedVideoViewController::setupConstraint()
{
    const Rect bounds = view()->bounds();
    const EdgeInsets safe = view()->safeAreaInsets();
    const double width = bounds.size.width - safe.left - safe.right;
    // Clamped so that insets taller than the view give a height of 0 and not a negative frame.
    const double height = std::max(bounds.size.height - safe.top - safe.bottom, 0.0);
    containerView()->setFrame({ safe.left, safe.top, width, height * 0.5 });
    m_tableView->setFrame({ safe.left, containerView()->frame().maxY(), width, height - height * 0.5 });
}

void ZKSpeedVideoViewController::viewDidLayoutSubviews()
{
    ZKBaseViewController::viewDidLayoutSubviews();
    setupConstraint();
}

void ZKSpeedVideoViewController::viewWillAppear(bool animated)
{
    ZKBaseViewController::viewWillAppear(animated);
    if (m_player)
        m_player->setViewControllerDisappear(false);
    // The row list is empty until this call, so the first appearance is what fills the table.
    // Later appearances refresh it, for instance on return from the result screen.
    reloadTableViewData();
}

void ZKSpeedVideoViewController::viewWillDisappear(bool animated)
{
    ZKBaseViewController::viewWillDisappear(animated);
    if (m_player)
        m_player->setViewControllerDisappear(true);
}

// MARK: Table

void ZKSpeedVideoViewController::setupParameterSectionItems()
{
    m_parameterSectionItems = { videoSpeedStr, videoMuteStr, outputFormatStr, videoCodecStr, videoResolutionStr, videoFrameRateStr, videoBitRateStr };
}

void ZKSpeedVideoViewController::reloadTableViewData()
{
    m_parameterSectionItems.clear();
    setupParameterSectionItems();
    if (m_tableView)
        m_tableView->reloadData();
}

std::string ZKSpeedVideoViewController::titleAt(const IndexPath& indexPath) const
{
    // An index outside the list yields an empty title, so callers need no range check of their
    // own.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(m_parameterSectionItems.size()))
        return {};
    return m_parameterSectionItems[static_cast<size_t>(indexPath.row)];
}

int64_t ZKSpeedVideoViewController::tableViewNumberOfRowsInSection(TableView&, int64_t)
{
    return static_cast<int64_t>(m_parameterSectionItems.size());
}

std::shared_ptr<TableViewCell> ZKSpeedVideoViewController::tableViewCellForRowAtIndexPath(TableView& table, const IndexPath& indexPath)
{
    const std::string title = titleAt(indexPath);
    if (title == videoSpeedStr) {
        auto cell = std::static_pointer_cast<ZKSpeedTableViewCell>(table.dequeueReusableCellWithIdentifierForIndexPath(ZKSpeedTableViewCell::kReuseIdentifier, indexPath));
        // The parameter set has to be assigned first, since reloadDurationLabel returns at once
        // without it. Assigning it on each use also covers a reused cell.
        cell->factory = m_factory;
        cell->reloadDurationLabel();
        return cell;
    }
    auto cell = table.dequeueReusableCellWithIdentifier(kValueCellIdentifier);
    if (!cell)
        cell = TableViewCell::create(TableViewCellStyle::Value1, kValueCellIdentifier);
    cell->textLabel()->setText(title);
    cell->textLabel()->setFont(Font::systemFont(16));
    cell->detailTextLabel()->setFont(Font::systemFont(15, FontWeight::Medium));
    for (const auto& label : { cell->textLabel(), cell->detailTextLabel() }) {
        label->setNumberOfLines(0);
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(0.5);
    }
    // A reused cell may still carry the mute switch, so the accessory is reset for each row and
    // set again below for the mute row.
    cell->setAccessoryView(nullptr);
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    std::string detail;
    if (title == outputFormatStr)
        detail = m_factory->formatParameter->selectedOption;
    else if (title == videoCodecStr)
        detail = m_factory->videoCodecTypeToString();
    else if (title == videoResolutionStr)
        detail = m_factory->resolutionParameter->selectedOption;
    else if (title == videoFrameRateStr)
        detail = m_factory->frameRateParameter->selectedOption + " fps";
    else if (title == videoBitRateStr)
        detail = m_factory->bitRateParameter->selectedOption + " kbps";
    // Set even when empty: the mute row has no detail text, and a reused cell would otherwise show
    // the value of another row.
    cell->detailTextLabel()->setText(detail);
    if (title == videoMuteStr) {
        // A new switch is built on each reload and takes its state from the model, so reloading
        // after a sheet choice does not lose the mute setting.
        m_videoMuteSwitch = Switch::create();
        m_videoMuteSwitch->accessibilityIdentifier = "videoMute";
        m_videoMuteSwitch->setOn(m_assetModel->isVideoMute, false);
        std::weak_ptr<ZKSpeedVideoViewController> weakSelf = self();
        m_videoMuteSwitch->addAction(
            [weakSelf](Control& sender) {
                if (auto screen = weakSelf.lock())
                    screen->onVideoMuteSwitchValueChanged(static_cast<Switch&>(sender));
            },
            ControlEventValueChanged);
        cell->setAccessoryType(TableViewCellAccessoryType::None);
        cell->setAccessoryView(m_videoMuteSwitch);
    }
    return cell;
}

std::optional<double> ZKSpeedVideoViewController::tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& indexPath)
{
    return titleAt(indexPath) == videoSpeedStr ? ZKSpeedTableViewCell::cellHeight() : kValueRowHeight;
}

void ZKSpeedVideoViewController::tableViewDidSelectRowAtIndexPath(TableView& table, const IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    const std::string title = titleAt(indexPath);
    // The titles must be passed in this fixed order: format, codec, resolution, frame rate, bit
    // rate. The screen is its own delegate, so the choice comes back through
    // baseDoneButtonPressedAction.
    ZKParameterSheetsEmsl::openSheetForTitle(*this, title, { outputFormatStr, videoCodecStr, videoResolutionStr, videoFrameRateStr, videoBitRateStr },
        *m_factory, previousResolutionStr, previousFrameRateStr, std::static_pointer_cast<ZKOSBaseActionSheetEmslDelegate>(self()));
}

void ZKSpeedVideoViewController::recomputeModel()
{
    ZKCompressEmslManager::shareInstance()->caculateBrimvaleCompressModelForWithFactory(*m_assetModel, *m_factory);
}

void ZKSpeedVideoViewController::baseDoneButtonPressedAction(int64_t action, ZKOSBaseActionEmslSheet& sheet)
{
    TOV_ASSERT_MAIN_THREAD("ZKSpeedVideoViewController::baseDoneButtonPressedAction");
    // The order matters: the sheet's choice goes into the parameter set, the model is recomputed
    // from that set, and the rows are then redrawn from the new values.
    ZKParameterSheetsEmsl::applySheetResult(*m_factory, action, sheet, { previousResolutionStr, previousFrameRateStr });
    recomputeModel();
    reloadTableViewData();
}

void ZKSpeedVideoViewController::onVideoMuteSwitchValueChanged(Switch& sender)
{
    // Read again when an export starts, so neither the model nor the table needs recomputing here.
    m_assetModel->isVideoMute = sender.isOn();
}

// MARK: Export

void ZKSpeedVideoViewController::onCacelBarItemTouched()
{
    // Dismissing the navigation controller closes the whole editing stack; the screen dismisses
    // itself when it was presented without one.
    std::shared_ptr<ViewController> presented = navigationController();
    if (!presented)
        presented = self();
    presented->dismissViewController(true);
}

void ZKSpeedVideoViewController::onPreviewBarItemTouched() { onStartConvert(true); }

void ZKSpeedVideoViewController::onStartWorkBarItemTouched() { onStartConvert(false); }

void ZKSpeedVideoViewController::onStartConvert(bool isPreview)
{
    TOV_ASSERT_MAIN_THREAD("ZKSpeedVideoViewController::onStartConvert");
    // Happens before the check for a running export, so playback stops even when the request is
    // then ignored.
    if (m_player)
        m_player->currentPlayerManager()->pause();
    // One export at a time: the HUD covers the screen while it runs.
    if (convertWaitingView())
        return;
    // A preview is temporary and is deleted when its viewer closes, while a full export goes to
    // Documents, where the result screen expects it.
    const std::string folder = isPreview ? Sandbox::current()->temporaryDirectory().string() : ZKFileManagerPaths::pathInDocuments();
    const std::string path = ZKFileManagerPaths::renameFileNameForDestFilePath(
        (std::filesystem::path(folder) / outputFileName(m_assetModel->asset, m_assetModel->outputFormat)).string());

    auto session = ZKVideoSpeedExportSession::create();
    session->outputFileType = fileTypeFromFileExtension(m_assetModel->outputFormat);
    session->outputURL = path;
    session->speedValue = m_factory->speedValue;
    session->audioTrackDisabled = m_assetModel->isVideoMute;
    // A frame rate of 0 in the model means none was determined, and 30 is used in its place.
    session->outputFrameRate = m_assetModel->afterFrameRate == 0 ? kDefaultFrameRate : static_cast<double>(m_assetModel->afterFrameRate);
    // Colours are read from the source file at export time, so the settings match the video being
    // converted and not some earlier state.
    session->videoOutputSettings = videoOutputSettingsForModel(*m_assetModel, fetchColorMetadataInfoWithFilePath(m_videoURL));
    session->audioOutputSettings = audioOutputSettings();
    if (isPreview) {
        // The limit is in seconds of source video, so it grows with the speed: at 2x, twice
        // kPreviewSeconds is read and plays back in about kPreviewSeconds. At 0.5x half as much is
        // enough. A shorter source is used in full.
        const float previewSeconds = kPreviewSeconds * m_factory->speedValue;
        const auto duration = static_cast<float>(m_assetModel->duration);
        session->previewDuration = duration > previewSeconds ? previewSeconds : duration;
    }
    // Stored before the HUD appears, because the HUD's cancel button reaches the export through
    // this member.
    m_assetExportSession = session;
    showConvertWaitingView();
    if (isPreview) {
        // Comes after showConvertWaitingView, which sets the general waiting text that this
        // replaces.
        if (auto hud = convertWaitingView())
            hud->label()->setText(appText("Generating a partial preview..."));
    }

    // The screen holds the session, so the callbacks refer back to it weakly. The path is copied
    // into them, which lets the cancel and failure paths delete a partial file even after the
    // screen has gone.
    std::weak_ptr<ZKSpeedVideoViewController> weakSelf = self();
    session->adjustSpeedVideoAssetSuccessBlockCancelBlockFailedBlockProgressBlock(
        m_videoURL,
        [weakSelf, path, isPreview] {
            if (auto screen = weakSelf.lock()) {
                // The HUD goes first, so that it does not cover the screen opened next and a new
                // export can start later.
                screen->dismissConvertWaitingView();
                screen->onCompletePreviewConvertTaskIsPreview(path, isPreview);
            }
        },
        [weakSelf, path] {
            // Cancelling ends quietly because the user asked for it; a failure does the same
            // cleanup and also shows a tip.
            removeFile(path);
            if (auto screen = weakSelf.lock())
                screen->dismissConvertWaitingView();
        },
        [weakSelf, path](const Error&) {
            removeFile(path);
            if (auto screen = weakSelf.lock()) {
                screen->dismissConvertWaitingView();
                ZKSettingsConfig::shareInstance()->showTipViewWithMessage(localized("Failed", "Failed"));
            }
        },
        [weakSelf](float progress) {
            auto screen = weakSelf.lock();
            auto hud = screen ? screen->convertWaitingView() : nullptr;
            // A progress report can arrive after the HUD has been dismissed or the screen closed,
            // and is then dropped.
            if (!hud)
                return;
            hud->setProgress(progress);
            char percent[32];
            // Progress is a fraction: 0.4567 is shown as "45.67%".
            std::snprintf(percent, sizeof percent, "%.2f%%", static_cast<double>(progress) * 100);
            hud->detailsLabel()->setText(ZKLocalizeEoesUtil::joinedPhrases(keepInForeground(), percent));
        });
}

void ZKSpeedVideoViewController::showConvertWaitingView()
{
    // Removes an earlier HUD first, since m_convertWaitingView can track a single one.
    dismissConvertWaitingView();
    const auto windows = Application::shared().windows();
    // On the window the HUD also covers the navigation bar and so its export and preview buttons.
    // The screen's own view serves when there is no window.
    std::shared_ptr<View> host = windows.empty() ? view() : std::static_pointer_cast<View>(windows.front());
    auto hud = ProgressHUD::showHUDAddedTo(host, false);
    hud->setMode(ProgressHUDMode::AnnularDeterminate);
    hud->removeFromSuperViewOnHide = true;
    hud->label()->setText(localized("Converting, please wait!", "Converting, please wait!"));
    hud->detailsLabel()->setText(keepInForeground());
    hud->setContentColor(Color::black());
    hud->button()->setTitle(localized("cancel", "Cancel"), ControlStateNormal);
    std::weak_ptr<ZKSpeedVideoViewController> weakSelf = self();
    hud->button()->addAction(
        [weakSelf](Control&) {
            if (auto screen = weakSelf.lock())
                screen->cancelConvertWork();
        },
        ControlEventTouchUpInside);
    hud->showAnimated(true);
    // Held weakly: the host view keeps the HUD alive, and the pointer empties by itself once the
    // HUD has been removed and released.
    m_convertWaitingView = hud;
}

void ZKSpeedVideoViewController::dismissConvertWaitingView()
{
    if (auto hud = m_convertWaitingView.lock())
        hud->hideAnimated(false);
    // Cleared at once, without waiting for the HUD to be released, because onStartConvert takes a
    // HUD found here as a running export.
    m_convertWaitingView.reset();
}

void ZKSpeedVideoViewController::cancelConvertWork()
{
    if (!m_assetExportSession)
        return;
    // This just asks the session to stop; hiding the HUD and deleting the partial file are left to
    // the cancel callback. The reset makes a second tap on cancel return early.
    m_assetExportSession->cancelExport();
    m_assetExportSession.reset();
}

void ZKSpeedVideoViewController::onCompletePreviewConvertTaskIsPreview(const std::string& path, bool isPreview)
{
    if (!isPreview) {
        auto result = ZKSaveVideoFileEserViewController::create();
        result->setVideoFilePath(path);
        result->setVideoAsset(m_assetModel->asset);
        // The push needs a navigation stack; without one the exported file simply stays in
        // Documents.
        if (auto stack = navigationController())
            stack->pushViewController(result, true);
        return;
    }
    auto item = ZKFileEoesModel::initWithFilePath(path);
    // A null item means the exported file could not be turned into a viewable one, so the user
    // gets the same tip as for a failed export.
    if (!item) {
        ZKSettingsConfig::shareInstance()->showTipViewWithMessage(localized("Failed", "Failed"));
        return;
    }
    auto preview = ZKFilesPreviewEoesController::create();
    preview->setFileModels({ item });
    // The temporary file must outlive the viewer that plays it, so it is deleted on dismissal. The
    // path is captured by value, and cleanup does not depend on this screen.
    preview->setOnFilesPreviewViewDidDismiss([path] { ZKFileManagerPaths::deleteFileAtPath(path); });
    presentViewController(preview, true);
}
