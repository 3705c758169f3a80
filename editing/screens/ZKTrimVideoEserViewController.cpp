/*
 * Lets the user pick a start and end on a video's timeline while it plays, then either hands
 * control back to a delegate or writes the chosen part to a file and opens the result screen. The
 * player is shared by the picture layer and the timeline view, which reports stops and trim
 * changes back here; the reported bounds are what an export reads. An export first goes through
 * the composition exporter, and when that yields no path and a photo library asset is known,
 * through an export session for that asset. Both routes end in the same step, which closes the
 * waiting view and looks for the written file.
 */
#include "editing/screens/ZKTrimVideoEserViewController.h"

#include "editing/engine/ZKCompositionEsecExporter.h"
#include "editing/engine/ZKTimelineEsec.h"
#include "editing/engine/ZKVideoEsecItem.h"
#include "editing/overlays/ZKCompositionEsecBuilderFactory.h"
#include "editing/screens/ZKEditEserOutputPath.h"
#include "editing/screens/ZKEditEserWaitingHUD.h"
#include "editing/screens/ZKSaveVideoFileEserViewController.h"
#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/base/ZKObjectDispatch.h"
#include "frame/base/ZKStringFormat.h"
#include "frame/ui/ZKExportBarItem.h"
#include "picker/service/NSBundleFenwaImagePicker.h"
#include "timeline/ZKVideoTimelineTrrmmView.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainThread.h"
#include "platform/media/Asset.h"
#include "platform/media/AssetExportPreset.h"
#include "platform/media/AssetExportSession.h"
#include "platform/media/MediaConstants.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/mediakit/PlayerLayer.h"
#include "platform/photos/ImageManager.h"
#include "platform/photos/VideoRequestOptions.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

using namespace tov;

namespace {

constexpr double kTimelineHeight = 100;
// Between the timeline and the bottom safe area (and banner).
constexpr double kBottomGap = 10;
constexpr double kStateIconSize = 60;
constexpr double kFailedToastSeconds = 2;
// The fallback session's range, as the photo library expects it.
constexpr int32_t kFallbackTimescale = 600;

// The key doubles as the fallback, so a text without a translation shows up as its English key.
std::string localized(const std::string& key)
{
    return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault(key, key);
}

std::string clockText(double seconds)
{
    // Truncated to whole seconds, negative shown as 0.
    const auto whole = static_cast<int64_t>(std::trunc(static_cast<float>(seconds)));
    // 59.9 gives 59 and -3.2 gives 0, so the clock lags by up to a second but never runs ahead.
    return ZKStringFormat::getNewTimeFromDurationSecond(std::max<int64_t>(whole, 0));
}

// The error_code overload keeps a missing or unreadable path from throwing; it just counts as no
// file. A directory is refused too.
bool fileExists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

}

std::shared_ptr<ZKTrimVideoEserViewController> ZKTrimVideoEserViewController::create()
{
    return std::shared_ptr<ZKTrimVideoEserViewController>(new ZKTrimVideoEserViewController());
}

// Needs a shared_ptr that already owns the screen, so it can be used from viewDidLoad on but not
// from the constructor.
std::shared_ptr<ZKTrimVideoEserViewController> ZKTrimVideoEserViewController::self()
{
    return std::static_pointer_cast<ZKTrimVideoEserViewController>(shared_from_this());
}

// Tells a usable trim from one to ignore. With a duration of 10, 2 to 5 passes, while 0 to 0
// (nothing chosen) and 3 to 12 (past the end) fail. A NaN in any argument fails as well, since its
// comparison is false.
bool ZKTrimVideoEserViewController::isRangeSet(double start, double stop, double duration)
{
    return 0 <= start && start < stop && stop <= duration;
}

// Both export routes write to the path built here from the source file's name.
std::string ZKTrimVideoEserViewController::destFilePath() const
{
    return ZKEditEserOutputPath::destFilePathForSourceFileName(m_sourceFileName);
}

void ZKTrimVideoEserViewController::closeScreen(std::function<void()> completion)
{
    // The presenter closes the whole stack, also while this screen shows an alert of
    // its own (dismissing from here would only take the alert away).
    std::shared_ptr<ViewController> presented = navigationController();
    // Outside a navigation controller the screen itself is what was presented, so its own
    // presenter is asked.
    if (!presented)
        presented = self();
    if (auto presenter = presented->presentingViewController())
        presenter->dismissViewController(true, std::move(completion));
    else
        dismissViewController(true, std::move(completion));
}

// Only creates the views and their nesting; apart from the icon they get their frames in
// viewDidLayoutSubviews. The player layer is added later, which is why viewDidLoad has to slip it
// in below the label and the icon.
void ZKTrimVideoEserViewController::buildViews()
{
    m_topView = View::create();
    m_videoLayer = View::create();
    m_videoLayer->setBackgroundColor(Color::black());
    m_topView->addSubview(m_videoLayer);
    m_playerTimeLabel = Label::create();
    m_playerTimeLabel->setTextColor(Color::white());
    m_playerTimeLabel->setFont(Font::systemFont(14));
    m_playerTimeLabel->accessibilityIdentifier = "playerTime";
    m_videoLayer->addSubview(m_playerTimeLabel);
    m_playerStateImageView = ImageView::create(Rect { 0, 0, kStateIconSize, kStateIconSize });
    m_playerStateImageView->setContentMode(ContentMode::ScaleAspectFit);
    // Touches on the icon fall through to the video view, whose recognizer toggles playback.
    m_playerStateImageView->userInteractionEnabled = false;
    m_videoLayer->addSubview(m_playerStateImageView);
    m_bottomView = View::create();
    m_trimmerView = View::create();
    m_bottomView->addSubview(m_trimmerView);
    m_bottomSafeView = View::create();
    m_bottomSafeView->setBackgroundColor(Color::black());
    for (const auto& part : { m_topView, m_bottomView, m_bottomSafeView })
        view()->addSubview(part);
    setStateIcon(false);
}

// The icon shows what the next tap will do: the pause picture while playing, the play picture
// while stopped.
void ZKTrimVideoEserViewController::setStateIcon(bool playing)
{
    m_playerStateImageView->setImage(ImageResources::named(playing ? "zkos_eoes_pause" : "zkos_eoes_play"));
}

void ZKTrimVideoEserViewController::viewDidLoad()
{
    ZKBaseViewController::viewDidLoad();
    setTitle(ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("Trim video", "Trim video"));
    // The bar items, the tap recognizer and the time observer are all kept alive by objects this
    // screen owns. A strong pointer in their closures would form a cycle and the screen would
    // never be freed.
    std::weak_ptr<ZKTrimVideoEserViewController> weakSelf = self();
    navigationItem()->setLeftBarButtonItem(BarButtonItem::createWithSystemItem(BarButtonSystemItem::Cancel, [weakSelf](BarButtonItem&) {
        if (auto screen = weakSelf.lock())
            screen->closeScreen({});
    }));
    auto exportAction = [weakSelf](BarButtonItem&) {
        if (auto screen = weakSelf.lock())
            screen->onExportBarItemTouched();
    };
    // Both buttons run the same action; onExportBarItemTouched looks at m_isCompressTrim again to
    // choose between closing and exporting.
    navigationItem()->setRightBarButtonItem(m_isCompressTrim
            ? BarButtonItem::createWithSystemItem(BarButtonSystemItem::Done, exportAction)
            : ZKExportBarItem::create(BarButtonItemStyle::Done, exportAction));
    view()->setBackgroundColor(Color::black());
    buildViews();

    m_player = Player::createWithPlayerItem(PlayerItem::create(Asset::createWithURL(m_currentURL)));
    m_player->actionAtItemEnd = PlayerActionAtItemEnd::None;
    m_playerLayer = PlayerLayer::create();
    m_playerLayer->setPlayer(m_player);
    m_playerLayer->setVideoGravity(VideoGravity::ResizeAspect);
    // Index 0 puts the picture beneath the time label and the state icon, which would otherwise be
    // covered by it.
    m_videoLayer->layer()->insertSublayer(m_playerLayer, 0);
    m_videoLayer->addGestureRecognizer(TapGestureRecognizer::create([weakSelf](GestureRecognizer&) {
        if (auto screen = weakSelf.lock())
            screen->tapOnVideoLayer();
    }));
    // The player holds the observer's closure, so a strong pointer to the player inside it would
    // keep the player alive for good.
    std::weak_ptr<Player> weakPlayer = m_player;
    // Fires about once per second of playback, on the main queue because it writes to a label.
    m_timeObserver = m_player->addPeriodicTimeObserverForInterval(MediaTime::make(1, 1), DispatchQueue::main(), [weakSelf, weakPlayer](MediaTime time) {
        auto screen = weakSelf.lock();
        auto player = weakPlayer.lock();
        if (!screen || !player)
            return;
        // The duration can be unknown until the item has loaded; the total then counts as 0
        // instead of turning a non-numeric time into text.
        const MediaTime total = player->currentItem() ? player->currentItem()->duration() : MediaTime::invalid();
        const double totalSeconds = total.isNumeric() ? total.seconds() : 0;
        screen->m_playerTimeLabel->setText(clockText(time.seconds()) + "/" + clockText(totalSeconds));
    });
    m_videoLayer->bringSubviewToFront(m_playerStateImageView.get());

    m_factory = std::make_shared<ZKCompositionEsecBuilderFactory>();
    m_videoItems.clear();
    auto item = ZKVideoEsecItem::videoItemWithURL(m_currentURL);
    // The closure holds the item, so it outlives this method until preparation ends. If
    // preparation fails, m_videoItems stays empty.
    item->prepareWithCompletionBlock([weakSelf, item](bool success) {
        if (!success)
            return;
        // The list is read on the main thread by the export, so it is changed there too.
        DispatchQueue::main()->async([weakSelf, item] {
            if (auto screen = weakSelf.lock())
                screen->m_videoItems.push_back(item);
        });
    });
}

// Runs on each appearance, so the duration is checked again every time, but the timeline view is
// built once.
void ZKTrimVideoEserViewController::viewWillAppear(bool animated)
{
    ZKBaseViewController::viewWillAppear(animated);
    auto asset = Asset::createWithURL(m_currentURL);
    const MediaTime assetDuration = asset->duration();
    const float duration = assetDuration.isNumeric() ? static_cast<float>(assetDuration.seconds()) : 0;
    // Written as a negated comparison so that NaN is caught along with zero and negative lengths.
    if (!(duration > 0)) {
        onShowParseFailAlertController();
        return;
    }
    // Coming back from the result screen keeps the existing timeline and with it the user's trim.
    if (m_videoTimelineView)
        return;
    m_videoTimelineView = ZKVideoTimelineTrrmmView::create({ 0, 0, view()->bounds().size.width, m_trimmerView->bounds().size.height });
    m_videoTimelineView->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
    m_videoTimelineView->newWithAsset(asset);
    m_videoTimelineView->playStatusReceiver = std::static_pointer_cast<ZKTimelinePlayStatusTrrmmReceiver>(self());
    m_videoTimelineView->repeatOn = true;
    m_videoTimelineView->setTrimIsEnabled(true);
    m_videoTimelineView->setTrimmerIsHidden(false);
    m_videoTimelineView->moveToAnimate(0, false);
    // The whole clip is selected at first: a 12.5 second video starts with 0 to 12.5.
    m_videoTimelineView->setTrimWithStartEnd(0, static_cast<double>(duration));
    m_videoTimelineView->setPlayer(m_player);
    m_player->actionAtItemEnd = PlayerActionAtItemEnd::None;
    m_trimmerView->addSubview(m_videoTimelineView);
}

void ZKTrimVideoEserViewController::viewDidAppear(bool animated)
{
    ZKBaseViewController::viewDidAppear(animated);
    Application::shared().idleTimerDisabled = true;
    // Starts playback, as long as isPlaying is false at this point. On a return it is, because
    // viewWillDisappear stops the timeline and the report of that stop clears the flag.
    tapOnVideoLayer();
    // With the edge swipe off, a drag that begins at the left edge cannot pop this screen.
    // viewWillDisappear turns it back on for the rest of the stack.
    if (auto stack = navigationController())
        stack->interactivePopGestureRecognizer()->setEnabled(false);
}

void ZKTrimVideoEserViewController::viewWillDisappear(bool animated)
{
    ZKBaseViewController::viewWillDisappear(animated);
    if (m_videoTimelineView)
        m_videoTimelineView->stop();
    if (auto stack = navigationController())
        stack->interactivePopGestureRecognizer()->setEnabled(true);
}

void ZKTrimVideoEserViewController::viewDidLayoutSubviews()
{
    ZKBaseViewController::viewDidLayoutSubviews();
    const Size size = view()->bounds().size;
    const double banner = sizeOfBannerAdView().height;
    const double bottom = bannerAdViewBottomOffsetFromBrimvaleSuperView();
    // Placed first because the other areas are measured from it. For a view 800 high with a banner
    // of 50 and a bottom offset of 34, the timeline spans 606 to 706, the video gets 0 to 606, and
    // the black strip below fills the last 94.
    m_bottomView->setFrame({ 0, size.height - bottom - banner - kBottomGap - kTimelineHeight, size.width, kTimelineHeight });
    m_topView->setFrame({ 0, 0, size.width, m_bottomView->frame().origin.y });
    m_videoLayer->setFrame({ { 0, 0 }, m_topView->frame().size });
    m_playerLayer->setFrame(m_videoLayer->bounds());
    m_bottomSafeView->setFrame({ 0, m_bottomView->frame().maxY(), size.width, banner + kBottomGap + bottom });
    m_trimmerView->setFrame(m_bottomView->bounds());
    if (m_videoTimelineView)
        m_videoTimelineView->setFrame(m_trimmerView->bounds());
    const Rect video = m_videoLayer->bounds();
    m_playerTimeLabel->setFrame({ 12, video.size.height - 28, std::max(video.size.width - 24, 0.0), 20 });
    m_playerStateImageView->setFrame({ (video.size.width - kStateIconSize) / 2, (video.size.height - kStateIconSize) / 2, kStateIconSize, kStateIconSize });
    m_videoLayer->bringSubviewToFront(m_playerTimeLabel.get());
}

// Serves both the user's tap and the automatic start in viewDidAppear.
void ZKTrimVideoEserViewController::tapOnVideoLayer()
{
    // The flag becomes the opposite of what it was before the tap: the tap's own stop
    // reports videoTimelineStopped, which clears it too.
    const bool wasPlaying = isPlaying;
    if (m_videoTimelineView) {
        if (wasPlaying)
            m_videoTimelineView->stop();
        else
            m_videoTimelineView->play();
    }
    setStateIcon(!wasPlaying);
    isPlaying = !wasPlaying;
}

void ZKTrimVideoEserViewController::videoTimelineStopped()
{
    // The flag follows the icon, so the next tap plays.
    setStateIcon(false);
    isPlaying = false;
}

// Copies the bounds out of the timeline view, in seconds. Both export routes use these copies and
// do not ask the view.
void ZKTrimVideoEserViewController::videoTimelineTrimChanged()
{
    if (!m_videoTimelineView)
        return;
    m_startTime = m_videoTimelineView->currentTrimStart();
    m_stopTime = m_videoTimelineView->currentTrimEnd();
}

// Back is the only choice and closes the screen, since a video without a length cannot be trimmed.
void ZKTrimVideoEserViewController::onShowParseFailAlertController()
{
    auto alert = AlertController::create(localized("Tips:"), localized("Could not parse"), AlertControllerStyle::Alert);
    std::weak_ptr<ZKTrimVideoEserViewController> weakSelf = self();
    alert->addAction(AlertAction::create(FenwaImagePicker::fenwa_localizedStringForKey("Back"), AlertActionStyle::Cancel, [weakSelf](AlertAction&) {
        if (auto screen = weakSelf.lock())
            screen->closeScreen({});
    }));
    presentViewController(alert, true);
}

void ZKTrimVideoEserViewController::showWaitingView()
{
    ZKEditEserWaitingHUD::show(m_convertWaitingView);
}

// Must be reached at every end of an export. The waiting view stays up while the photo library
// route takes over from the first one.
void ZKTrimVideoEserViewController::hideWaitingView()
{
    ZKEditEserWaitingHUD::hide(m_convertWaitingView);
}

void ZKTrimVideoEserViewController::onExportBarItemTouched()
{
    TOV_ASSERT_MAIN_THREAD("ZKTrimVideoEserViewController::onExportBarItemTouched");
    if (m_videoTimelineView)
        m_videoTimelineView->stop();
    std::weak_ptr<ZKTrimVideoEserViewController> weakSelf = self();
    if (m_isCompressTrim) {
        // The delegate is told only after the dismissal has finished, and only if something still
        // holds the screen by then.
        closeScreen([weakSelf] {
            auto screen = weakSelf.lock();
            if (!screen)
                return;
            if (auto listener = screen->delegate.lock())
                listener->trimVideoViewControllerDoneButtonTouched(*screen);
        });
        return;
    }
    if (!m_videoItems.empty()) {
        const auto& item = m_videoItems.front();
        const MediaTime duration = item->asset()->duration();
        if (isRangeSet(m_startTime, m_stopTime, duration.seconds())) {
            const int32_t timescale = duration.timescale;
            // A time range takes a start and a length, not an end: 3 to 8 seconds becomes start 3,
            // length 5. Both use the asset's own timescale, so at 600 units per second they are
            // 1800 and 3000. Without a usable range the item's timeRange is left alone.
            item->timeRange = TimeRange::make(MediaTime::makeWithSeconds(m_startTime, timescale), MediaTime::makeWithSeconds(m_stopTime - m_startTime, timescale));
            item->startTimeInTimeline = MediaTime::makeWithSeconds(m_startTime, timescale);
        }
    }
    m_currentTimeline = std::make_shared<ZKTimelineEsec>();
    m_currentTimeline->setVideos(m_videoItems);
    auto builder = m_factory->builderCompressVideoForTimelineWithType(m_currentTimeline, 4);
    m_exporter = ZKCompositionEsecExporter::initWithCompressVideoComposition(builder ? builder->buildCompressVideoComposition() : nullptr);
    m_exporter->setDestFilePath(destFilePath());
    // Shown before the export begins, so that even a completion arriving at once finds a waiting
    // view to hide.
    showWaitingView();
    m_exporter->beginCompressVideoExportWithProgressHandleCompletion({}, [weakSelf](const std::string& url, const std::optional<Error>& error) {
        if (auto screen = weakSelf.lock())
            screen->exportCompleted(url, error);
    });
}

void ZKTrimVideoEserViewController::exportCompleted(const std::string& url, const std::optional<Error>& error)
{
    if (!url.empty()) {
        // A URL without a file closes the HUD and nothing more.
        pushResultIfWritten(url, std::nullopt);
        return;
    }
    // Makes sure there is an error to show even when the exporter reports neither a path nor a
    // reason.
    const Error firstError = error.value_or(Error::make(kZKCompositionEsecExporterErrorDomain, 1235));
    if (!m_videoAsset) {
        hideWaitingView();
        showFailedToast(firstError);
        return;
    }
    exportThroughPhotoLibrary(firstError);
}

void ZKTrimVideoEserViewController::showFailedToast(const Error& error)
{
    showToastMessageAutoDismissAfter(localized("Failed") + ": " + error.localizedDescription(), kFailedToastSeconds);
}

// Second attempt, from the photo library's asset. The first export's error travels along, and it
// is the one shown if this attempt fails too.
void ZKTrimVideoEserViewController::exportThroughPhotoLibrary(const Error& firstError)
{
    VideoRequestOptions options;
    // Lets the library download a video that is not stored on the device.
    options.networkAccessAllowed = true;
    options.deliveryMode = VideoRequestDeliveryMode::FastFormat;
    options.version = VideoRequestVersion::Original;
    std::weak_ptr<ZKTrimVideoEserViewController> weakSelf = self();
    const double assetDuration = m_videoAsset->duration;
    ImageManager::defaultManager()->requestExportSessionForVideo(*m_videoAsset, options, kAssetExportPresetHighestQuality,
        [weakSelf, firstError, assetDuration](std::shared_ptr<AssetExportSession> session, const RequestInfo&) {
            ZKObjectDispatch::dispatch_main_sync_safe([weakSelf, firstError, assetDuration, session] {
                auto screen = weakSelf.lock();
                if (!screen)
                    return;
                // A missing session is treated like one that supports no file type: both end with
                // the first error.
                const auto types = session ? session->supportedFileTypes() : std::vector<std::string> {};
                if (types.empty()) {
                    screen->hideWaitingView();
                    screen->showFailedToast(firstError);
                    return;
                }
                // MPEG-4 is preferred, else the first supported type is taken; the list is known
                // not to be empty here.
                session->outputFileType = std::find(types.begin(), types.end(), kFileTypeMPEG4) != types.end() ? kFileTypeMPEG4 : types.front();
                if (isRangeSet(screen->m_startTime, screen->m_stopTime, assetDuration)) {
                    // At 600 units per second, 2.5 to 7 seconds becomes start 1500 and length
                    // 2700.
                    session->timeRange = TimeRange::make(MediaTime::makeWithSeconds(screen->m_startTime, kFallbackTimescale),
                        MediaTime::makeWithSeconds(screen->m_stopTime - screen->m_startTime, kFallbackTimescale));
                }
                // Asked for once and passed on, so the completion looks for exactly the file the
                // session was told to write.
                const std::string destination = screen->destFilePath();
                session->outputURL = destination;
                // The handler holds the session, which keeps it alive until the export ends. The
                // outcome is then judged by whether the file exists.
                session->exportAsynchronouslyWithCompletionHandler([weakSelf, firstError, destination, session] {
                    ZKObjectDispatch::dispatch_main_sync_safe([weakSelf, firstError, destination] {
                        if (auto screen = weakSelf.lock())
                            screen->pushResultIfWritten(destination, firstError);
                    });
                });
            });
        });
}

// Shared end of both routes. With a failure given, a missing file brings up the toast; with
// nullopt it ends silently.
void ZKTrimVideoEserViewController::pushResultIfWritten(const std::string& path, const std::optional<Error>& failure)
{
    hideWaitingView();
    if (!fileExists(path)) {
        if (failure)
            showFailedToast(*failure);
        return;
    }
    // With any other next type the work ends here: the file stays on disk and no result screen
    // opens.
    if (m_nextType != 0)
        return;
    auto result = ZKSaveVideoFileEserViewController::create();
    result->setVideoFilePath(path);
    result->setVideoAsset(m_videoAsset);
    if (auto stack = navigationController())
        stack->pushViewController(result, true);
}
