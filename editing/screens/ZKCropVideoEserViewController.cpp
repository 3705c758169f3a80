/*
 * Lets the user pick a crop over a looping preview and exports the video cut to it. viewDidLoad
 * builds the views, starts the player and prepares the video item; once the player reports that it
 * is ready, the crop view is laid exactly over the visible picture. Menu taps only change the
 * ratio held by the crop view. The export button turns the crop frame into pixels, stores it in
 * the item and runs the exporter, whose completion opens the result or shows a failure message.
 * Export has no effect until the item has been prepared.
 */
#include "editing/screens/ZKCropVideoEserViewController.h"

#include "editing/engine/ZKCompositionEsecExporter.h"
#include "editing/engine/ZKCropVideoEsecItem.h"
#include "editing/engine/ZKTimelineEsec.h"
#include "editing/overlays/ZKCompositionEsecBuilderFactory.h"
#include "editing/screens/ZKCropEserImageView.h"
#include "editing/screens/ZKEditEserOutputPath.h"
#include "editing/screens/ZKEditEserWaitingHUD.h"
#include "editing/screens/ZKPlayerControlEoprView.h"
#include "editing/screens/ZKSaveVideoFileEserViewController.h"
#include "editing/screens/ZKToolbarMenuEserItem.h"
#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKColorConstructors.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/ui/ZKExportBarItem.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/MainThread.h"
#include "platform/mediakit/PlayerLayer.h"
#include "platform/mediakit/PlayerView.h"
#include "platform/mediakit/VideoPlayerController.h"
#include "platform/mediakit/VideoPlayerManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

using namespace tov;

namespace {

constexpr double kMenuHeight = 60;
constexpr double kItemWidth = 50;
constexpr int kItemCount = 6;
// The menu fits six items side by side from this width on; wider menus spread them.
constexpr double kPackedMenuWidth = kItemCount * kItemWidth;
// The player component reports this load state once the item is ready to play.
constexpr uint32_t kReadyToPlayLoadState = 4;
constexpr double kFailedToastSeconds = 2;

// Rounds to the nearest even number, halves away from zero: 101 becomes 102 and 100.9 becomes 100.
double evenRound(double v)
{
    return 2 * std::round(v / 2);
}

double evenFloor(double v)
{
    return 2 * std::floor(v / 2);
}

}

// The position in this table is what a menu item carries as its dockedNumber, and
// refreshToolSettings reads kItemCount entries, so the order and the count have to change together
// with the menu. A ratio of 0 means free.
const std::vector<ZKCropVideoEserViewController::Ratio>& ZKCropVideoEserViewController::ratios()
{
    static const std::vector<Ratio> table {
        { "Free", "zkos_eoes_cropview_ratio_free", 0 },
        { "1:1", "zkos_eoes_cropview_ratio_1_1", 1 },
        { "4:3", "zkos_eoes_cropview_ratio_4_3", 4.0 / 3 },
        { "3:4", "zkos_eoes_cropview_ratio_3_4", 0.75 },
        { "16:9", "zkos_eoes_cropview_ratio_16_9", 16.0 / 9 },
        { "9:16", "zkos_eoes_cropview_ratio_9_16", 0.5625 },
    };
    return table;
}

std::shared_ptr<ZKCropVideoEserViewController> ZKCropVideoEserViewController::create()
{
    return std::shared_ptr<ZKCropVideoEserViewController>(new ZKCropVideoEserViewController());
}

std::shared_ptr<ZKCropVideoEserViewController> ZKCropVideoEserViewController::self()
{
    return std::static_pointer_cast<ZKCropVideoEserViewController>(shared_from_this());
}

// Scales a crop in points to pixels with one factor for both axes, which holds because the crop
// view has the picture's own ratio. A frame of {40, 100, 200, 300} in a view 360 wide over a 1080
// x 1920 video has k = 3 and gives {120, 300, 600, 900}. The negated comparisons reject NaN as
// well as sizes that are too small, and the result is then an empty rectangle.
Rect ZKCropVideoEserViewController::pixelCropRect(const Rect& f, double viewWidth, Size natural)
{
    if (!(viewWidth > 0) || !(natural.width >= 2) || !(natural.height >= 2))
        return {};
    const double k = natural.width / viewWidth;
    // Encoders take even sizes; the crop never reaches outside the picture.
    const double x = std::clamp(evenRound(f.origin.x * k), 0.0, evenFloor(natural.width) - 2);
    // The origin stops 2 pixels short of the even size, which leaves room for the smallest crop
    // and keeps the bounds of the later clamps in order. For a width of 1081 x is at most 1078; 3
    // pixels remain and the width becomes 2.
    const double y = std::clamp(evenRound(f.origin.y * k), 0.0, evenFloor(natural.height) - 2);
    const double w = std::clamp(evenRound(f.size.width * k), 2.0, evenFloor(natural.width - x));
    const double h = std::clamp(evenRound(f.size.height * k), 2.0, evenFloor(natural.height - y));
    return { x, y, w, h };
}

const std::shared_ptr<View>& ZKCropVideoEserViewController::containerView()
{
    if (!m_containerView) {
        m_containerView = View::create(view()->bounds());
        m_containerView->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleBottomMargin;
    }
    return m_containerView;
}

const std::shared_ptr<ZKPlayerControlEoprView>& ZKCropVideoEserViewController::controlView()
{
    if (!m_controlView) {
        m_controlView = ZKPlayerControlEoprView::create();
        // The crop view is fitted to the aspect-fit picture; a fill would no longer match the export.
        m_controlView->pinchChangesScaling = false;
    }
    return m_controlView;
}

const std::shared_ptr<View>& ZKCropVideoEserViewController::bottomToolView()
{
    if (!m_bottomToolView) {
        // The inset comes from the window's root view and stays 0 if there is no key window. It is
        // read once, when the bar is created; viewWillLayoutSubviews then keeps that height.
        double bottomInset = 0;
        if (auto window = Application::shared().keyWindow(); window && window->rootViewController())
            bottomInset = window->rootViewController()->view()->safeAreaInsets().bottom;
        m_bottomToolView = View::create({ 0, 0, view()->bounds().size.width, bottomInset + kMenuHeight });
        m_bottomToolView->setBackgroundColor(Color::black());
        m_bottomToolView->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin;
    }
    return m_bottomToolView;
}

const std::shared_ptr<ScrollView>& ZKCropVideoEserViewController::menuScrollView()
{
    if (!m_menuScrollView) {
        m_menuScrollView = ScrollView::create();
        m_menuScrollView->setFrame({ 0, 0, view()->bounds().size.width, kMenuHeight });
        m_menuScrollView->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleBottomMargin;
        m_menuScrollView->showsHorizontalScrollIndicator = false;
        m_menuScrollView->showsVerticalScrollIndicator = false;
    }
    return m_menuScrollView;
}

// Builds the crop view on first use with a placeholder ratio, which updateCropImageViewFrame
// replaces when the real picture is known. With corners of 44, a spacing of 30 and a margin of 4 -
// 2 = 2, a dragged crop can shrink to 30 + 88 - 4 = 114 points a side, or less if the initial crop
// is smaller.
const std::shared_ptr<ZKCropEserImageView>& ZKCropVideoEserViewController::cropImageView()
{
    if (!m_cropImageView) {
        auto crop = ZKCropEserImageView::create(view()->bounds());
        crop->autoresizingMask = AutoresizingFlexibleWidth | AutoresizingFlexibleHeight;
        crop->setBackgroundColor(Color::clear());
        crop->setImageAspectRatio(0.5625);
        // Has to happen while the crop ratio is still 0, since setShowMidLines ignores calls made
        // with a ratio held.
        crop->setShowMidLines(true);
        crop->setNeedScaleCrop(true);
        crop->setShowCrossLines(true);
        crop->setCornerBorderInImage(false);
        crop->setCropAreaCornerWidth(44);
        crop->setCropAreaCornerHeight(44);
        crop->setMinSpace(30);
        crop->setCropAreaCornerLineColor(Color::white());
        crop->setCropAreaBorderLineColor(Color::white());
        crop->setCropAreaCornerLineWidth(4);
        crop->setCropAreaBorderLineWidth(2);
        crop->setCropAreaMidLineWidth(10);
        crop->setCropAreaMidLineHeight(2);
        crop->setCropAreaMidLineColor(Color::white());
        crop->setCropAreaCrossLineColor(Color::white());
        crop->setCropAreaCrossLineWidth(1);
        // The single-precision value is widened, so the factor is slightly above 0.8. It is only
        // stored here; the setCropAspectRatio call that follows lays the area out with it.
        crop->setInitialScaleFactor(double(0.8f));
        crop->setCropAspectRatio(0);
        m_cropImageView = crop;
    }
    return m_cropImageView;
}

void ZKCropVideoEserViewController::viewDidLoad()
{
    ZKBaseViewController::viewDidLoad();
    setTitle(ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("Crop Video", "Crop Video"));
    m_factory = std::make_shared<ZKCompositionEsecBuilderFactory>();
    std::weak_ptr<ZKCropVideoEserViewController> weakSelf = self();
    navigationItem()->setLeftBarButtonItem(BarButtonItem::createWithSystemItem(BarButtonSystemItem::Cancel, [weakSelf](BarButtonItem&) {
        if (auto screen = weakSelf.lock())
            screen->dismissViewController(true);
    }));
    navigationItem()->setRightBarButtonItem(ZKExportBarItem::create(BarButtonItemStyle::Done,
        [weakSelf](BarButtonItem&) {
            if (auto screen = weakSelf.lock())
                screen->onStartWorkBarItemTouched();
        }));
    view()->setBackgroundColor(Color::black());
    view()->addSubview(containerView());
    view()->addSubview(bottomToolView());
    bottomToolView()->addSubview(menuScrollView());
    refreshToolSettings();

    controlView()->addSubview(cropImageView());
    // The crop view goes behind the other subviews of the control view, so the playback controls
    // stay visible and within reach above it.
    controlView()->sendSubviewToBack(cropImageView().get());
    m_player = VideoPlayerController::create(VideoPlayerManager::create(), containerView());
    m_player->setControlView(controlView());
    m_player->pauseWhenAppResignActive = true;
    m_player->allowOrentitaionRotation = false;
    m_player->playerDidToEnd = [](const std::shared_ptr<VideoPlayerManager>& manager) { manager->replay(); };
    // Readiness may be reported before or after the final layout. The flag lets
    // viewDidLayoutSubviews repeat the fitting later, and the call here covers a layout that is
    // already done.
    m_player->playerLoadStateChanged = [weakSelf](const std::shared_ptr<VideoPlayerManager>&, uint32_t state) {
        if (state != kReadyToPlayLoadState)
            return;
        if (auto screen = weakSelf.lock()) {
            screen->m_pictureReady = true;
            screen->updateCropImageViewFrame();
        }
    };
    // Set after the callbacks, so a load state reported at once is not missed.
    m_player->setAssetURL(m_currentURL);

    m_videoItems.clear();
    auto item = ZKCropVideoEsecItem::videoItemWithURL(m_currentURL);
    item->prepareWithCompletionBlock([weakSelf, item](bool success) {
        if (!success)
            return;
        // m_videoItems is also read by the export button on the main thread, so the item is added
        // there. A failed preparation adds nothing, which leaves the export button without effect.
        DispatchQueue::main()->async([weakSelf, item] {
            if (auto screen = weakSelf.lock())
                screen->m_videoItems.push_back(item);
        });
    });
}

void ZKCropVideoEserViewController::viewWillAppear(bool animated)
{
    ZKBaseViewController::viewWillAppear(animated);
    if (m_player)
        m_player->setViewControllerDisappear(false);
}

// A crop drag that starts near the left edge could be taken for the swipe that goes back. The
// recognizer belongs to the navigation controller and serves its other screens too, so
// viewWillDisappear turns it on again.
void ZKCropVideoEserViewController::viewDidAppear(bool animated)
{
    ZKBaseViewController::viewDidAppear(animated);
    if (auto stack = navigationController())
        stack->interactivePopGestureRecognizer()->setEnabled(false);
}

void ZKCropVideoEserViewController::viewWillDisappear(bool animated)
{
    ZKBaseViewController::viewWillDisappear(animated);
    if (m_player)
        m_player->setViewControllerDisappear(true);
    if (auto stack = navigationController())
        stack->interactivePopGestureRecognizer()->setEnabled(true);
}

void ZKCropVideoEserViewController::viewWillLayoutSubviews()
{
    ZKBaseViewController::viewWillLayoutSubviews();
    const Size size = view()->bounds().size;
    // The tool bar keeps the height it was created with and the container takes the rest, so the
    // two meet without a gap at any screen size.
    const double toolHeight = bottomToolView()->frame().size.height;
    containerView()->setFrame({ 0, 0, size.width, size.height - toolHeight });
    bottomToolView()->setFrame({ 0, containerView()->frame().maxY(), size.width, toolHeight });
}

void ZKCropVideoEserViewController::viewDidLayoutSubviews()
{
    ZKBaseViewController::viewDidLayoutSubviews();
    // The player can be ready before the screen has its final size (loaded during a
    // transition): a frame fitted then lies over a picture that has since moved, and an
    // untouched export would crop that stale region. Refitting resets the user's crop,
    // so only a picture that really moved is followed.
    if (m_pictureReady && pictureRect() != cropImageView()->frame())
        updateCropImageViewFrame();
}

// Rebuilds the menu and marks the first item, the free ratio, which is also what the crop view
// starts with. It does not touch the crop view's ratio itself.
void ZKCropVideoEserViewController::refreshToolSettings()
{
    auto menu = menuScrollView();
    // Iterates over a copy, because removeFromSuperview changes the list of subviews during the
    // loop.
    for (const auto& subview : std::vector<std::shared_ptr<View>>(menu->subviews())) {
        if (std::dynamic_pointer_cast<ZKToolbarMenuEserItem>(subview))
            subview->removeFromSuperview();
    }
    const double width = menu->frame().size.width;
    const double height = menu->frame().size.height;
    // Six items have seven gaps, counting both ends: at a width of 390 the 90 spare points make
    // gaps of about 12.86. At 300 or less the gap is 0 and the items are packed.
    const double gap = width - kPackedMenuWidth > 0 ? (width - kPackedMenuWidth) / 7 : 0;
    std::weak_ptr<ZKCropVideoEserViewController> weakSelf = self();
    double x = 0;
    for (int i = 0; i < kItemCount; ++i) {
        auto info = std::make_shared<ZKVideoToolEserInfo>();
        info->title = ratios()[i].title;
        info->iconImagePath = ratios()[i].icon;
        info->available = true;
        info->dockedNumber = i;
        auto item = ZKToolbarMenuEserItem::create(
            { gap + x, 0, kItemWidth, height },
            [weakSelf](GestureRecognizer& recognizer) {
                if (auto screen = weakSelf.lock())
                    screen->onMenuViewTaped(recognizer);
            },
            info);
        item->selectedBgColor = ZKColorConstructors::colorWithHexRGB("#2493E9");
        item->setSelected(i == 0);
        menu->addSubview(item);
        x += gap + kItemWidth;
    }
    // The content is at least one point wider than the view, so the menu can be dragged even when
    // the items fit: 391 for a width of 390. In a view 280 wide the six packed items give 300. The
    // height of 0 rules out vertical scrolling.
    menu->setContentSize({ std::max(x, width + 1), 0 });
}

// The tapped item's dockedNumber selects the entry in ratios(). Tapping the item that is already
// selected also calls setCropAspectRatio, so it returns the crop to its initial size.
void ZKCropVideoEserViewController::onMenuViewTaped(GestureRecognizer& recognizer)
{
    auto tapped = recognizer.view();
    auto item = tapped ? std::dynamic_pointer_cast<ZKToolbarMenuEserItem>(tapped->shared_from_this()) : nullptr;
    if (!item || !item->toolInfo())
        return;
    const int n = static_cast<int>(std::trunc(item->toolInfo()->dockedNumber));
    if (n >= 0 && n < kItemCount)
        cropImageView()->setCropAspectRatio(ratios()[n].ratio);
    // Only one item may be marked, so the siblings are cleared first and the tapped one is set
    // afterwards.
    if (auto menu = item->superview()) {
        for (const auto& sibling : menu->subviews()) {
            if (auto other = std::dynamic_pointer_cast<ZKToolbarMenuEserItem>(sibling))
                other->setSelected(false);
        }
    }
    item->setSelected(true);
}

// Gives the visible picture, without the bars around it, in the coordinates of the control view.
// That is the crop view's parent, so the result can be used as its frame or compared with it. It
// is empty while there is no player view or the video has no size yet. m_controlView exists
// whenever m_player does, as viewDidLoad creates it first.
Rect ZKCropVideoEserViewController::pictureRect() const
{
    if (!m_player)
        return {};
    const auto& playerView = m_player->currentPlayerManager()->view();
    if (!playerView)
        return {};
    const Rect video = playerView->playerLayer()->videoRect();
    if (video.size.width == 0 || video.size.height == 0)
        return {};
    return playerView->convertRectToView(video, m_controlView.get());
}

// Uses the ratio of the very rectangle it sets as the frame, so the picture area fills the crop
// view apart from rounding. pixelCropRect depends on that, because the export passes the frame's
// width as the picture's width. Setting the ratio also resets the crop, so call this only when the
// picture has moved or first appears.
void ZKCropVideoEserViewController::updateCropImageViewFrame()
{
    const Rect picture = pictureRect();
    if (picture.size.width == 0 || picture.size.height == 0)
        return;
    cropImageView()->setFrame(picture);
    cropImageView()->setImageAspectRatio(picture.size.width / picture.size.height);
}

void ZKCropVideoEserViewController::showWaitingView()
{
    ZKEditEserWaitingHUD::show(m_convertWaitingView);
}

void ZKCropVideoEserViewController::hideWaitingView()
{
    ZKEditEserWaitingHUD::hide(m_convertWaitingView);
}

void ZKCropVideoEserViewController::onStartWorkBarItemTouched()
{
    TOV_ASSERT_MAIN_THREAD("ZKCropVideoEserViewController::onStartWorkBarItemTouched");
    // The list stays empty until preparation has succeeded, so a tap before that is ignored.
    if (m_videoItems.empty())
        return;
    if (m_player && m_player->currentPlayerManager()->isPlaying())
        m_player->currentPlayerManager()->pause();
    const auto& item = m_videoItems.front();
    const double viewWidth = cropImageView()->frame().size.width;
    // Without a width there is no scale from points to pixels, and pixelCropRect would return an
    // empty crop.
    if (viewWidth == 0)
        return;
    // The crop has to be stored in the item before the builder reads the timeline below. The
    // content frame leaves out the border, so the exported picture is what is seen inside the
    // lines.
    item->setCropVideoFrame(pixelCropRect(cropImageView()->cropContentFrame(), viewWidth, item->naturalSize()));
    m_currentTimeline = std::make_shared<ZKTimelineEsec>();
    m_currentTimeline->setVideos({ m_videoItems.begin(), m_videoItems.end() });
    auto builder = m_factory->builderCompressVideoForTimelineWithType(m_currentTimeline, 5);
    // The exporter is held in a member because the export goes on after this method returns; a
    // local one could be destroyed before it completes.
    m_exporter = ZKCompositionEsecExporter::initWithCompressVideoComposition(builder ? builder->buildCompressVideoComposition() : nullptr);
    m_exporter->setDestFilePath(ZKEditEserOutputPath::destFilePathForSourceFileName(m_sourceFileName));
    showWaitingView();
    std::weak_ptr<ZKCropVideoEserViewController> weakSelf = self();
    m_exporter->beginCompressVideoExportWithProgressHandleCompletion({}, [weakSelf](const std::string& url, const std::optional<Error>& error) {
        if (auto screen = weakSelf.lock())
            screen->exportCompleted(url, error);
    });
}

// Judges the outcome by the file alone and leaves the error argument unused. The waiting view is
// hidden before the check, so it goes away after a failure as well.
void ZKCropVideoEserViewController::exportCompleted(const std::string& url, const std::optional<Error>&)
{
    hideWaitingView();
    // With an error code passed in, is_regular_file returns false for a path it cannot examine and
    // does not throw.
    std::error_code error;
    // A failure, or a URL without a file, says so instead of opening an empty result.
    if (url.empty() || !std::filesystem::is_regular_file(url, error)) {
        showToastMessageAutoDismissAfter(ZKLocalizeEoesUtil::localizedStringForKeyWithDefault("Failed", "Failed"), kFailedToastSeconds);
        return;
    }
    auto result = ZKSaveVideoFileEserViewController::create();
    result->setVideoFilePath(url);
    if (auto stack = navigationController())
        stack->pushViewController(result, true);
}
