/*
 * Lets the user choose a stretch of a video, loops it as a preview and exports it on Done. Loading
 * runs in a chain: the player item arrives, its asset is probed off the main thread, then
 * stripReady sizes the strip and asks for its frames. The range isn't stored; it is worked out in
 * whole seconds from the strip's scroll offset and the edit view's crop rectangle whenever
 * playback, the label or the export needs it. m_isPlaying survives drags, so the loop resumes when
 * they end. The result is reported after the screens are dismissed.
 */
#include "picker/screens/ZKOSFenwaVideoCropIccpController.h"

#include "picker/screens/FenwaCommonTools.h"
#include "picker/screens/FenwaVideoEditView.h"
#include "picker/screens/FenwaVideoPictureCell.h"
#include "picker/screens/FenwaVideoPreviewCell.h"
#include "picker/screens/UIImageMyBundle.h"
#include "picker/screens/ZKOSFenwaImagePickerIccpController.h"
#include "picker/service/NSBundleFenwaImagePicker.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/media/AssetImageGenerator.h"
#include "platform/media/MediaConstants.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/mediakit/PlayerLayer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

namespace {

// Also the least width of the Cancel and Done buttons, so a short title still leaves a square to
// tap.
constexpr double kToolBarHeight = 44;
constexpr double kStripGap = 10;
constexpr double kErrorBarHeight = 28;
// Frames are made no larger than this: the strip's cells are far smaller.
constexpr double kThumbnailSide = 100;
// Times are kept on a 600-tick scale, fine enough for any frame rate.
constexpr int32_t kTimescale = 600;
// The longest range a picker without its own setting allows.
constexpr int64_t kDefaultMaxCropVideoDuration = 30;

tov::Color barColor() { return tov::Color(34 / 255.0, 34 / 255.0, 34 / 255.0, 0.7); }

}

std::shared_ptr<ZKOSFenwaVideoCropIccpController> ZKOSFenwaVideoCropIccpController::create()
{
    return std::shared_ptr<ZKOSFenwaVideoCropIccpController>(new ZKOSFenwaVideoCropIccpController());
}

// The timer, the frame generator and the player may still be at work when the screen goes, so each
// is stopped here. Their callbacks hold the controller weakly and do nothing once it is gone.
ZKOSFenwaVideoCropIccpController::~ZKOSFenwaVideoCropIccpController()
{
    if (m_timer)
        m_timer->invalidate();
    if (m_imageGenerator)
        m_imageGenerator->cancelAllCGImageGeneration();
    if (m_player)
        m_player->pause();
}

// Needs a shared_ptr that already owns the controller, so it can't be used in the constructor.
// Callbacks that may outlive the screen store the result as a weak pointer.
std::shared_ptr<ZKOSFenwaVideoCropIccpController> ZKOSFenwaVideoCropIccpController::self()
{
    return std::static_pointer_cast<ZKOSFenwaVideoCropIccpController>(shared_from_this());
}

// The width between the two margins is split into kStripFrames cells. Before the view has loaded
// its width counts as 0 and the result isn't positive, which is why stripReady tests it before
// dividing. viewIfLoaded is asked so that measuring never loads the view.
double ZKOSFenwaVideoCropIccpController::itemWidth() const
{
    const double width = viewIfLoaded() ? viewIfLoaded()->bounds().size.width : 0;
    return (width - 2 * FenwaVideoEditView::kMargin) / kStripFrames;
}

// The order matters. The play button exists before the toolbar because the toolbar step hands it
// to the picker's configuration block, and the edit view is added after the strip so that it lies
// on top. Loading starts last, since its answers touch the Done button, the edit view and the
// player view.
void ZKOSFenwaVideoCropIccpController::viewDidLoad()
{
    tov::ViewController::viewDidLoad();
    view()->setBackgroundColor(tov::Color(0, 0, 0));
    m_playerView = tov::View::create();
    m_playerView->setBackgroundColor(tov::Color(0, 0, 0));
    view()->addSubview(m_playerView);
    configPlayButton();
    configBottomToolBar();
    configVideoImageCollectionView();
    configVideoEditView();
    configMoviePlayer();
    std::weak_ptr<ZKOSFenwaVideoCropIccpController> weak = self();
    m_resignActiveObservation = tov::NotificationCenter::defaultCenter()->addObserverForName(
        tov::kApplicationWillResignActiveNotification, nullptr, [weak](const tov::Notification&) {
            if (auto controller = weak.lock())
                controller->pausePlayer();
        });
}

// Cover and player item are requested separately, so neither waits for the other. Either one
// failing with an iCloud error shows the error bar; another error shows no bar.
void ZKOSFenwaVideoCropIccpController::configMoviePlayer()
{
    if (!model)
        return;
    std::weak_ptr<ZKOSFenwaVideoCropIccpController> weak = self();
    auto manager = ZKOSFenwaImageIccpManager::manager();
    manager->getPhotoWithAssetCompletion(model->asset, [weak](std::shared_ptr<tov::Image> photo, const tov::RequestInfo& info, bool) {
        auto controller = weak.lock();
        if (!controller)
            return;
        if (photo)
            controller->m_cover = std::move(photo);
        else if (FenwaCommonTools::isICloudSyncError(info.error))
            controller->showICloudError();
    });
    manager->getVideoWithAssetCompletion(model->asset, [weak](std::shared_ptr<tov::PlayerItem> item, const tov::RequestInfo& info) {
        // The player, its layer and the strip are set up on the main thread, whichever thread the
        // manager answers on.
        tov::dispatchAsyncMain([weak, item, info] {
            auto controller = weak.lock();
            if (!controller)
                return;
            if (!item) {
                if (FenwaCommonTools::isICloudSyncError(info.error))
                    controller->showICloudError();
                // This player has no current item, so playButtonClick returns before it starts
                // anything.
                controller->m_player = tov::Player::create();
                return;
            }
            controller->m_player = tov::Player::createWithPlayerItem(item);
            controller->m_asset = item->asset();
            controller->m_playerLayer = tov::PlayerLayer::layerWithPlayer(controller->m_player);
            // Layout may already have run by the time the item arrives, so the layer takes its
            // first frame here; later passes resize it in viewDidLayoutSubviews.
            controller->m_playerLayer->setFrame(controller->m_playerView->bounds());
            controller->m_playerView->layer()->addSublayer(controller->m_playerLayer);
            // Bound to this item, so another player reaching its end doesn't pause this screen.
            controller->m_playToEndObservation = tov::NotificationCenter::defaultCenter()->addObserverForName(
                tov::kPlayerItemDidPlayToEndTimeNotification, item.get(), [weak](const tov::Notification&) {
                    if (auto owner = weak.lock())
                        owner->pausePlayer();
                });
            controller->generateVideoImage();
        });
    });
}

void ZKOSFenwaVideoCropIccpController::configPlayButton()
{
    m_playButton = tov::Button::create();
    m_playButton->accessibilityIdentifier = "videoCropPlay";
    m_playButton->setImage(MyBundle::fenwa_imageNamedFromMyBundle("FenwaVideoPreviewPlay"), tov::ControlStateNormal);
    m_playButton->setImage(MyBundle::fenwa_imageNamedFromMyBundle("FenwaVideoPreviewPlayHL"), tov::ControlStateHighlighted);
    m_playButton->addTarget(self(), &ZKOSFenwaVideoCropIccpController::playButtonClick, tov::ControlEventTouchUpInside);
    view()->addSubview(m_playButton);
}

void ZKOSFenwaVideoCropIccpController::configBottomToolBar()
{
    auto picker = imagePickerVc.lock();
    m_toolBar = tov::View::create();
    m_toolBar->setBackgroundColor(barColor());

    m_cancelButton = tov::Button::create();
    m_cancelButton->accessibilityIdentifier = "videoCropCancel";
    m_cancelButton->titleLabel()->setFont(tov::Font::systemFont(16));
    std::string cancelTitle = picker ? picker->editViewCancelBtnTitleStr : std::string();
    // The edit page's own title comes first, then the picker's general Cancel title; the localized
    // default is used when the picker is gone.
    if (cancelTitle.empty())
        cancelTitle = picker ? picker->cancelBtnTitleStr : FenwaImagePicker::fenwa_localizedStringForKey("Cancel");
    m_cancelButton->setTitle(cancelTitle, tov::ControlStateNormal);
    m_cancelButton->setTitleColor(tov::Color(1, 1, 1), tov::ControlStateNormal);
    m_cancelButton->addTarget(self(), &ZKOSFenwaVideoCropIccpController::cancelButtonClick, tov::ControlEventTouchUpInside);

    m_doneButton = tov::Button::create();
    m_doneButton->accessibilityIdentifier = "videoCropDone";
    m_doneButton->titleLabel()->setFont(tov::Font::systemFont(16));
    m_doneButton->setTitle(picker ? picker->doneBtnTitleStr : FenwaImagePicker::fenwa_localizedStringForKey("Done"), tov::ControlStateNormal);
    if (picker) {
        m_doneButton->setTitleColor(picker->oKButtonTitleColorNormal, tov::ControlStateNormal);
        m_doneButton->setTitleColor(picker->oKButtonTitleColorDisabled, tov::ControlStateDisabled);
    }
    m_doneButton->addTarget(self(), &ZKOSFenwaVideoCropIccpController::doneButtonClick, tov::ControlEventTouchUpInside);

    m_durationLabel = tov::Label::create();
    m_durationLabel->setFont(tov::Font::systemFont(14));
    m_durationLabel->setTextColor(tov::Color(1, 1, 1));
    m_durationLabel->setTextAlignment(tov::TextAlignment::Center);

    m_toolBar->addSubview(m_cancelButton);
    m_toolBar->addSubview(m_durationLabel);
    m_toolBar->addSubview(m_doneButton);
    view()->addSubview(m_toolBar);
    // Called after the default titles, fonts and colours are set, so the block can override them.
    // The strip and the edit view don't exist yet at this point.
    if (picker && picker->videoEditViewPageUIConfigBlock)
        picker->videoEditViewPageUIConfigBlock({ m_playButton, m_durationLabel, m_cancelButton, m_doneButton });
}

void ZKOSFenwaVideoCropIccpController::configVideoImageCollectionView()
{
    m_layout = tov::CollectionViewFlowLayout::create();
    m_layout->scrollDirection = tov::CollectionViewScrollDirection::Horizontal;
    m_layout->minimumInteritemSpacing = 0;
    m_layout->minimumLineSpacing = 0;
    m_collectionView = tov::CollectionView::create({}, m_layout);
    m_collectionView->setBackgroundColor(tov::Color(0, 0, 0));
    m_collectionView->showsHorizontalScrollIndicator = false;
    m_collectionView->alwaysBounceHorizontal = false;
    m_collectionView->contentInsetAdjustmentBehavior = tov::ScrollViewContentInsetAdjustment::Never;
    m_collectionView->setContentInset({ 0, FenwaVideoEditView::kMargin, 0, FenwaVideoEditView::kMargin });
    // The strip starts at its first frame, inside the left margin.
    m_collectionView->setContentOffset({ -FenwaVideoEditView::kMargin, 0 });
    m_collectionView->registerCellFactory(kPictureCellIdentifier, [](const std::string& id) { return FenwaVideoPictureCell::create(id); });
    auto me = self();
    // The aliasing shared_ptr points at the data source base of this object but shares the
    // controller's ownership count, so no second owner is created. The delegate below and the edit
    // view's delegate are made the same way.
    m_collectionView->setDataSource(std::shared_ptr<tov::CollectionViewDataSource>(me, static_cast<tov::CollectionViewDataSource*>(this)));
    m_collectionView->setDelegate(std::shared_ptr<tov::CollectionViewDelegate>(me, static_cast<tov::CollectionViewDelegate*>(this)));
    view()->addSubview(m_collectionView);
}

void ZKOSFenwaVideoCropIccpController::configVideoEditView()
{
    m_videoEditView = FenwaVideoEditView::create();
    m_videoEditView->delegate = std::shared_ptr<FenwaVideoEditViewDelegate>(self(), static_cast<FenwaVideoEditViewDelegate*>(this));
    view()->addSubview(m_videoEditView);
}

// Continues the loading once the player item has supplied m_asset. The background block carries
// the asset itself and just a weak pointer to the controller, so a slow probe doesn't hold a
// closed screen.
void ZKOSFenwaVideoCropIccpController::generateVideoImage()
{
    auto asset = m_asset;
    if (!asset)
        return;
    std::weak_ptr<ZKOSFenwaVideoCropIccpController> weak = self();
    // Reading the duration and the tracks waits for the file's probe: off the main thread.
    tov::DispatchQueue::global()->async([weak, asset] {
        const tov::MediaTime duration = asset->duration();
        // An indefinite or invalid duration becomes 0, which keeps a non-number out of the width
        // and time arithmetic.
        const double seconds = duration.isNumeric() ? duration.seconds() : 0;
        const bool hasVideo = !asset->tracksWithMediaType(tov::MediaType::Video).empty();
        tov::dispatchAsyncMain([weak, asset, seconds, hasVideo] {
            if (auto controller = weak.lock())
                controller->stripReady(asset, seconds, hasVideo);
        });
    });
}

// Runs on main with the probed values and fixes the scale used by the range methods: allImgWidth
// points stand for the whole duration. An asset without a video track gets the error bar and no
// strip.
void ZKOSFenwaVideoCropIccpController::stripReady(std::shared_ptr<tov::Asset> asset, double duration, bool hasVideo)
{
    if (!hasVideo) {
        showICloudError();
        return;
    }
    m_videoDuration = duration;
    auto picker = imagePickerVc.lock();
    // A picker limit of 0 or less counts as unset and falls back to 30 seconds.
    const int64_t maxDuration = picker && picker->maxCropVideoDuration > 0 ? picker->maxCropVideoDuration : kDefaultMaxCropVideoDuration;
    const double stripWidth = view()->bounds().size.width - 2 * FenwaVideoEditView::kMargin;
    const double item = itemWidth();
    double allImgWidth = stripWidth;
    int count = kStripFrames;
    if (duration > static_cast<double>(maxDuration)) {
        // A longer video scrolls: the strip keeps the maximum range across the screen.
        allImgWidth = duration * stripWidth / static_cast<double>(maxDuration);
        // Rounded up so that the cells cover the full width even when it isn't a multiple of the
        // cell width; in the 90-second case that is about three times kStripFrames.
        count = item > 0 ? static_cast<int>(std::ceil(allImgWidth / item)) : kStripFrames;
    }
    m_videoEditView->videoDuration = duration;
    m_videoEditView->maxCropVideoDuration = maxDuration;
    m_videoEditView->setAllImgWidth(allImgWidth);
    // Must follow setAllImgWidth: getCropVideoDuration returns 0 while the strip has no width.
    refreshDurationLabel();

    std::vector<tov::MediaTime> times;
    // Each frame is taken at the start of its slice, so the end of the video is never asked for:
    // 30 seconds over 10 frames gives 0, 3, 6 and so on up to 27.
    for (int i = 0; i < count; ++i)
        times.push_back(tov::MediaTime::makeWithSeconds(duration / count * i, kTimescale));
    m_imageGenerator = tov::AssetImageGenerator::create(std::move(asset));
    // Turns frames of a rotated recording upright, the way the player shows them.
    m_imageGenerator->appliesPreferredTrackTransform = true;
    // With zero tolerance the generator must decode the frame at the requested time instead of
    // taking a nearby one that is cheaper to reach.
    m_imageGenerator->requestedTimeToleranceBefore = tov::MediaTime::zero();
    m_imageGenerator->requestedTimeToleranceAfter = tov::MediaTime::zero();
    m_imageGenerator->maximumSize = { kThumbnailSide, kThumbnailSide };
    std::weak_ptr<ZKOSFenwaVideoCropIccpController> weak = self();
    // Answers come one per time, and the strip grows as they arrive instead of waiting for the
    // last. A time that fails adds no cell.
    m_imageGenerator->generateCGImagesAsynchronouslyForTimes(times,
        [weak](tov::MediaTime requested, std::shared_ptr<tov::Image> image, tov::MediaTime, tov::AssetImageGeneratorResult result,
            std::optional<tov::Error>) {
            if (result != tov::AssetImageGeneratorResult::Succeeded || !image)
                return;
            tov::dispatchAsyncMain([weak, requested, image] {
                auto controller = weak.lock();
                if (!controller)
                    return;
                // The two arrays grow together, so one index gives a frame and the time it was
                // requested for.
                controller->m_videoImgArray.push_back(image);
                controller->m_imageTimes.push_back(requested);
                controller->m_collectionView->reloadData();
            });
        });
}

// Done is disabled along with showing the bar because there is no usable video to export; nothing
// in this controller enables it again.
void ZKOSFenwaVideoCropIccpController::showICloudError()
{
    iCloudErrorView()->setHidden(false);
    m_doneButton->setEnabled(false);
}

// Built on first use, so a video that loads without trouble never creates it. It starts hidden,
// and showICloudError reveals it.
std::shared_ptr<tov::View> ZKOSFenwaVideoCropIccpController::iCloudErrorView()
{
    if (m_iCloudErrorView)
        return m_iCloudErrorView;
    const double width = view()->bounds().size.width;
    m_iCloudErrorView = tov::View::create({ { 0, FenwaCommonTools::fenwa_statusBarHeight() + kToolBarHeight }, { width, kErrorBarHeight } });
    auto icon = tov::ImageView::create({ { 20, 0 }, { kErrorBarHeight, kErrorBarHeight } });
    icon->setImage(MyBundle::fenwa_imageNamedFromMyBundle("iCloudError"));
    m_iCloudErrorView->addSubview(icon);
    // The label starts at 53, clear of the icon that ends at 48, and stops 10 points before the
    // right edge: 53 + (width - 63) = width - 10.
    auto label = tov::Label::create({ { 53, 0 }, { width - 63, kErrorBarHeight } });
    label->setFont(tov::Font::systemFont(10));
    label->setTextColor(tov::Color(1, 1, 1));
    label->setText(FenwaImagePicker::fenwa_localizedStringForKey("iCloud sync failed"));
    m_iCloudErrorView->addSubview(label);
    m_iCloudErrorView->setHidden(true);
    view()->addSubview(m_iCloudErrorView);
    return m_iCloudErrorView;
}

// Lays out from the bottom up: the toolbar, then the strip above it, and the player gets what is
// left below the status bar.
void ZKOSFenwaVideoCropIccpController::viewDidLayoutSubviews()
{
    tov::ViewController::viewDidLayoutSubviews();
    const double width = view()->bounds().size.width;
    const double height = view()->bounds().size.height;
    // The bar reaches down through the bottom safe area, while its buttons keep to the top 44
    // points.
    const double barHeight = kToolBarHeight + FenwaCommonTools::fenwa_safeAreaInsets().bottom;
    m_toolBar->setFrame({ { 0, height - barHeight }, { width, barHeight } });
    m_cancelButton->sizeToFit();
    // Relies on the sizeToFit just before it, whose width is read back here and raised to 44 if
    // the title is narrower.
    m_cancelButton->setFrame({ { 12, 0 }, { std::max(m_cancelButton->frame().size.width, kToolBarHeight), kToolBarHeight } });
    m_doneButton->sizeToFit();
    const double doneWidth = std::max(m_doneButton->frame().size.width, kToolBarHeight);
    m_doneButton->setFrame({ { width - doneWidth - 12, 0 }, { doneWidth, kToolBarHeight } });
    // Fills the gap between the buttons. At width 375 with a 50-point Cancel and a 44-point Done,
    // Cancel ends at 62 and Done starts at 319, which leaves the label 257 points.
    m_durationLabel->setFrame({ { m_cancelButton->frame().origin.x + m_cancelButton->frame().size.width, 0 },
        { m_doneButton->frame().origin.x - m_cancelButton->frame().origin.x - m_cancelButton->frame().size.width, kToolBarHeight } });

    const double item = itemWidth();
    // With height 800, a bottom inset of 34 and cells 30 wide, the bar is 78 high and the strip
    // starts at 800 - 78 - 10 - 60 = 652.
    const double stripTop = height - barHeight - kStripGap - 2 * item;
    // Cells are as tall as the strip, which keeps them in a single row. The edit view gets the
    // same frame as the strip so that its handles line up with the frames beneath.
    m_layout->itemSize = { item, 2 * item };
    m_collectionView->setFrame({ { 0, stripTop }, { width, 2 * item } });
    m_videoEditView->setFrame({ { 0, stripTop }, { width, 2 * item } });

    const double top = FenwaCommonTools::fenwa_statusBarHeight();
    // On a very short screen the remaining height could turn negative; it stops at 0.
    m_playerView->setFrame({ { 0, top }, { width, std::max(0.0, stripTop - kStripGap - top) } });
    if (m_playerLayer)
        m_playerLayer->setFrame(m_playerView->bounds());
    // The button covers the whole picture, so a tap anywhere on it starts or pauses playback.
    m_playButton->setFrame(m_playerView->frame());
    // Runs at the end of every layout pass, so frames set by the block aren't overwritten by the
    // ones above.
    if (auto picker = imagePickerVc.lock(); picker && picker->videoEditViewPageDidLayoutSubviewsBlock)
        picker->videoEditViewPageDidLayoutSubviewsBlock({ m_playButton, m_durationLabel, m_cancelButton, m_doneButton });
}

void ZKOSFenwaVideoCropIccpController::viewWillDisappear(bool animated)
{
    tov::ViewController::viewWillDisappear(animated);
    pausePlayer();
}

// MARK: Range

int64_t ZKOSFenwaVideoCropIccpController::getCropVideoStartSecond() const
{
    // The strip's width is the scale from points to seconds; without one there is nothing to
    // divide by and the start is 0.
    const double allImgWidth = m_videoEditView->allImgWidth();
    if (allImgWidth <= 0)
        return 0;
    // How far the strip has scrolled from its start, plus where the left handle stands in it.
    const double scrolled = m_collectionView->contentOffset().x + m_collectionView->contentInset().left;
    const double left = m_videoEditView->cropRect().origin.x - FenwaVideoEditView::kMargin;
    // Example: a 90-second video on a 900-point strip, scrolled by 150 with the left handle at 44,
    // gives 194 / 900 x 90 = 19.4, which rounds to 19.
    const double seconds = std::round((scrolled + left) / allImgWidth * std::round(m_videoDuration));
    // Overscrolling at the left edge gives a negative value, which becomes 0. At the other end the
    // start can't pass the last whole second: 12 for a video of 12.7 seconds. The inner max keeps
    // the upper bound from falling below the lower one, as std::clamp requires.
    return static_cast<int64_t>(std::clamp(seconds, 0.0, std::max(0.0, std::floor(m_videoDuration))));
}

int64_t ZKOSFenwaVideoCropIccpController::getCropVideoDuration() const
{
    const double allImgWidth = m_videoEditView->allImgWidth();
    if (allImgWidth <= 0)
        return 0;
    // Same scale as the start: a crop rectangle 300 points wide on a 900-point strip of 90 seconds
    // selects 30. The scroll offset plays no part, so scrolling moves the range without changing
    // its length.
    return static_cast<int64_t>(std::round(m_videoEditView->cropRect().size.width / allImgWidth * std::round(m_videoDuration)));
}

tov::MediaTime ZKOSFenwaVideoCropIccpController::getCropStartTime() const
{
    // Whole seconds convert exactly: second 19 becomes 11400 ticks of 1/600.
    return tov::MediaTime::make(getCropVideoStartSecond() * kTimescale, kTimescale);
}

tov::TimeRange ZKOSFenwaVideoCropIccpController::getCropVideoTimeRange() const
{
    return tov::TimeRange::make(getCropStartTime(), tov::MediaTime::make(getCropVideoDuration() * kTimescale, kTimescale));
}

tov::MediaTime ZKOSFenwaVideoCropIccpController::getTimeOfSeek() const
{
    // Seeking and export share one start, so the preview begins at the second where the cut does.
    return getCropStartTime();
}

void ZKOSFenwaVideoCropIccpController::refreshDurationLabel()
{
    // The cast matches %ld, because int64_t isn't long on every platform.
    m_durationLabel->setText(FenwaImagePicker::fenwa_localizedFormat("Selected for %ld seconds", static_cast<long>(getCropVideoDuration())));
}

// MARK: Playback

void ZKOSFenwaVideoCropIccpController::playButtonClick(tov::Control&)
{
    if (m_isPlaying) {
        pausePlayer();
        return;
    }
    // Until the item has loaded, or after it failed to load, a tap does nothing and the play icon
    // stays.
    if (!m_player || !m_player->currentItem())
        return;
    m_isPlaying = true;
    // Removing the icon uncovers the picture; the button itself stays and takes the tap that
    // pauses.
    m_playButton->setImage(nullptr, tov::ControlStateNormal);
    playCropVideo();
}

// The full stop, used by the button, the end of the item, leaving the screen and the app becoming
// inactive. Clearing m_isPlaying means that a later drag won't restart playback, unlike the pauses
// made during drags. The player may still be null here if its item hasn't arrived.
void ZKOSFenwaVideoCropIccpController::pausePlayer()
{
    m_isPlaying = false;
    stopTimer();
    if (m_player)
        m_player->pause();
    if (m_videoEditView)
        m_videoEditView->resetIndicatorLine();
    if (m_playButton)
        m_playButton->setImage(MyBundle::fenwa_imageNamedFromMyBundle("FenwaVideoPreviewPlay"), tov::ControlStateNormal);
}

void ZKOSFenwaVideoCropIccpController::seekToCropStart()
{
    // Zero tolerances make the player land on the exact start; a looser seek could stop at a
    // nearby keyframe and show a picture from outside the range.
    if (m_player)
        m_player->seekToTimeToleranceBeforeToleranceAfter(getTimeOfSeek(), tov::MediaTime::zero(), tov::MediaTime::zero());
}

// Plays one pass of the range and schedules the next. The timer set at the end calls back here, so
// the loop is a chain of passes, each reading the current range anew. The old timer is stopped
// first so that two never run side by side.
void ZKOSFenwaVideoCropIccpController::playCropVideo()
{
    if (!m_player)
        return;
    stopTimer();
    seekToCropStart();
    m_player->play();
    tov::NotificationCenter::defaultCenter()->postNotificationName(FenwaVideoPreviewCell::kVideoPlayNotification, m_player);
    const auto length = static_cast<double>(getCropVideoDuration());
    // The indicator crosses the crop rectangle in the length of the selection, so it keeps step
    // with the picture.
    m_videoEditView->indicatorLineAnimateWithDurationCropRect(length, m_videoEditView->cropRect());
    starTimer();
}

void ZKOSFenwaVideoCropIccpController::starTimer()
{
    // A range that rounds to no second still loops, once a second.
    const double interval = std::max(1.0, static_cast<double>(getCropVideoDuration()));
    std::weak_ptr<ZKOSFenwaVideoCropIccpController> weak = self();
    // Though created as repeating, the timer is replaced at each firing, because playCropVideo
    // stops it and starts a new one.
    m_timer = tov::Timer::scheduledTimer(interval, true, [weak](tov::Timer&) {
        if (auto controller = weak.lock())
            controller->playCropVideo();
    });
}

// Does nothing when no timer is set, so callers needn't check first.
void ZKOSFenwaVideoCropIccpController::stopTimer()
{
    if (m_timer)
        m_timer->invalidate();
    m_timer.reset();
}

// Pauses the player directly instead of through pausePlayer, which would clear m_isPlaying;
// editViewCropRectEndChange needs that flag to know whether to resume. The seek shows the frame at
// the new start while the handle is held.
void ZKOSFenwaVideoCropIccpController::editViewCropRectBeginChange()
{
    m_isDraging = true;
    stopTimer();
    if (m_player)
        m_player->pause();
    m_videoEditView->resetIndicatorLine();
    seekToCropStart();
    refreshDurationLabel();
}

void ZKOSFenwaVideoCropIccpController::editViewCropRectEndChange()
{
    m_isDraging = false;
    refreshDurationLabel();
    // Resumes from the new start with a new timer, but just when playback was on before the handle
    // moved.
    if (m_isPlaying)
        playCropVideo();
}

// MARK: Strip

int64_t ZKOSFenwaVideoCropIccpController::collectionViewNumberOfItemsInSection(tov::CollectionView&, int64_t)
{
    return static_cast<int64_t>(m_videoImgArray.size());
}

std::shared_ptr<tov::CollectionViewCell> ZKOSFenwaVideoCropIccpController::collectionViewCellForItemAtIndexPath(
    tov::CollectionView& collectionView, const tov::IndexPath& indexPath)
{
    auto cell = std::static_pointer_cast<FenwaVideoPictureCell>(
        collectionView.dequeueReusableCellWithReuseIdentifierForIndexPath(kPictureCellIdentifier, indexPath));
    // The index is within range because the item count comes from this same array, which reloads
    // the strip after each frame added.
    cell->imgView()->setImage(m_videoImgArray[static_cast<size_t>(indexPath.item())]);
    return cell;
}

void ZKOSFenwaVideoCropIccpController::scrollViewWillBeginDragging(tov::ScrollView& scrollView)
{
    // Stays set through the deceleration that may follow, so the seeks in scrollViewDidScroll go
    // on until the strip has come to rest.
    m_isDraging = true;
    m_offsetXAtDragStart = scrollView.contentOffset().x;
    stopTimer();
    if (m_player)
        m_player->pause();
    m_videoEditView->resetIndicatorLine();
}

void ZKOSFenwaVideoCropIccpController::scrollViewDidScroll(tov::ScrollView&)
{
    // Offset changes not caused by the user, such as those from setup or layout, must not seek the
    // player.
    if (!m_isDraging)
        return;
    seekToCropStart();
    refreshDurationLabel();
}

void ZKOSFenwaVideoCropIccpController::scrollViewDidEndDraggingWillDecelerate(tov::ScrollView& scrollView, bool willDecelerate)
{
    // A strip released without momentum sends no end of deceleration, so the closing steps are run
    // from here.
    if (!willDecelerate)
        scrollViewDidEndDecelerating(scrollView);
}

void ZKOSFenwaVideoCropIccpController::scrollViewDidEndDecelerating(tov::ScrollView&)
{
    m_isDraging = false;
    // One last seek and label update for the resting position, after which playback resumes if it
    // was on before the drag.
    seekToCropStart();
    refreshDurationLabel();
    if (m_isPlaying)
        playCropVideo();
}

// MARK: Cancel and Done

void ZKOSFenwaVideoCropIccpController::cancelButtonClick(tov::Control&)
{
    pausePlayer();
    // Closes just this screen and reports no result; the picker stays open.
    dismissViewController(true);
}

void ZKOSFenwaVideoCropIccpController::doneButtonClick(tov::Control&)
{
    auto picker = imagePickerVc.lock();
    // m_exporting blocks a second tap while an export runs. It isn't cleared afterwards because
    // success and failure both close the screen.
    if (!model || m_exporting)
        return;
    auto manager = ZKOSFenwaImageIccpManager::manager();
    if (model->asset && manager->isAssetCannotBeSelected(*model->asset))
        return;
    // Stops the preview before the export begins; the range is read from the strip and the edit
    // view, so pausing doesn't alter it.
    pausePlayer();
    m_exporting = true;
    if (picker)
        picker->showProgressHUD();
    std::weak_ptr<ZKOSFenwaVideoCropIccpController> weak = self();
    // Shared ending for success and failure. It holds the picker strongly, so the progress display
    // is taken down even if this screen has gone, while the controller is held weakly.
    auto finish = [weak, picker] {
        if (picker)
            picker->hideProgressHUD();
        if (auto controller = weak.lock())
            controller->dismissAndCallDelegateMethod();
    };
    manager->getVideoOutputPathWithAssetPresetNameTimeRangeSuccessFailure(
        model->asset, picker ? picker->presetName : std::string(),
        getCropVideoTimeRange(),
        [weak, finish](const std::string& outputPath) {
            // Stored before finish runs, because finish leads to callDelegateMethod, which chooses
            // success or failure by whether m_outputPath is set.
            if (auto controller = weak.lock())
                controller->m_outputPath = outputPath;
            finish();
        },
        [weak, finish](const std::string& message, const std::optional<tov::Error>&) {
            if (auto controller = weak.lock())
                controller->m_errorMsg = message;
            finish();
        });
}

void ZKOSFenwaVideoCropIccpController::dismissAndCallDelegateMethod()
{
    // Both the screen and the picker go first; the report follows once they have.
    auto keep = self();
    auto picker = imagePickerVc.lock();
    // The captures hold both objects until the dismissals are over. callDelegateMethod locks the
    // weak imagePickerVc again, and this captured picker keeps that lock from failing.
    dismissViewController(false, [keep, picker] {
        if (!picker) {
            keep->callDelegateMethod();
            return;
        }
        picker->dismissViewController(true, [keep, picker] { keep->callDelegateMethod(); });
    });
}

void ZKOSFenwaVideoCropIccpController::callDelegateMethod()
{
    auto picker = imagePickerVc.lock();
    if (!picker)
        return;
    auto delegate = picker->pickerDelegate();
    // A stored path means the export succeeded; without one the failure report at the end is sent
    // with m_errorMsg.
    if (m_outputPath) {
        if (picker->saveEditedVideoToAlbum) {
            std::weak_ptr<ZKOSFenwaImagePickerIccpController> weakPicker = picker;
            // Saving to the album doesn't hold up the result: the cover and path are reported
            // without waiting, and just a failed save is passed on later, to whatever delegate the
            // picker has by then.
            ZKOSFenwaImageIccpManager::manager()->saveVideoWithUrlCompletion(*m_outputPath,
                [weakPicker](std::shared_ptr<const tov::PhotoAsset>, const std::optional<tov::Error>& error) {
                    auto owner = weakPicker.lock();
                    if (!error || !owner)
                        return;
                    if (auto listener = owner->pickerDelegate())
                        listener->imagePickerControllerDidFailToSaveEditedVideoWithError(*owner, *error);
                });
        }
        // Made from the exported file rather than taken from m_cover, which was loaded for the
        // uncut video.
        auto cover = ZKOSFenwaImageIccpManager::getImageWithVideoURL(*m_outputPath);
        if (delegate)
            delegate->imagePickerControllerDidFinishPickingAndEditingVideoOutputPathError(*picker, cover, m_outputPath, std::nullopt);
        // The delegate and the block are independent; when both are set, both receive the result.
        if (picker->didFinishPickingAndEditingVideoHandle)
            picker->didFinishPickingAndEditingVideoHandle(cover, m_outputPath, std::nullopt);
        return;
    }
    // On failure the cover and the path are empty and the message is the sole content.
    if (delegate)
        delegate->imagePickerControllerDidFinishPickingAndEditingVideoOutputPathError(*picker, nullptr, std::nullopt, m_errorMsg);
    if (picker->didFinishPickingAndEditingVideoHandle)
        picker->didFinishPickingAndEditingVideoHandle(nullptr, std::nullopt, m_errorMsg);
}
