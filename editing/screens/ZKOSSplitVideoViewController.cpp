/*
 * Cuts one video into several files, at markers set on a timeline or at a fixed step in seconds,
 * and opens the result screen once all pieces are written. doneAction turns the chosen mode into
 * Segments; startRun makes a model for each and starts the run tracker, which hands them to the
 * split queue. Reports from the split util pass through the assetModelSplit methods to the
 * tracker, whose compressRun calls drive the waiting HUD. viewDidLoad must come before layout and
 * before those reports, because they use its views and tracker unchecked.
 */
#include "editing/screens/ZKOSSplitVideoViewController.h"

#include "compression/sheets/ZKCompressRunEmslTracker.h"
#include "editing/engine/ZKAssetModelSplitVideoEmslUtil.h"
#include "editing/engine/ZKSplitAssetOperationDoesQueue.h"
#include "editing/engine/ZKVideoEsecItem.h"
#include "editing/screens/ZKSplitVideoEndDoesViewController.h"
#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKColorConstructors.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/ui/ZKExportBarItem.h"
#include "timeline/TimelineScrollerCore.h"
#include "timeline/ZKOSFrameImagesDoesView.h"
#include "timeline/ZKOSTimelineDoesScroller.h"
#include "timeline/ZKOSTimelineDoesView.h"
#include "timeline/ZKOSVideoTimelineDoesView.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"
#include "platform/media/Player.h"
#include "platform/mediakit/PlayerLayer.h"
#include "platform/photos/PhotoAsset.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInputTraits.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <sstream>

using namespace tov;

namespace {

// Heights, gaps and sizes of the rows that viewDidLayoutSubviews stacks upwards from the bottom
// edge.
constexpr double kTimelineHeight = 120;
constexpr double kModeBarHeight = 40;
constexpr double kGap = 20;
constexpr double kSplitButtonSize = 44;
constexpr double kPlayButtonSize = 60;
constexpr double kMarkerToastSeconds = 1;
constexpr double kTextHUDSeconds = 1.5;
constexpr double kFailedToastSeconds = 1.5;
// Upper limit of the seconds suggested first, and the step doneAction falls back to when the
// detail label is empty.
constexpr int64_t kDefaultAutoSeconds = 10;
constexpr const char* kBarColor = "#4D4B4B";

// The English text is both key and default, so rewording it at a call site also changes the key
// that is looked up.
std::string appText(const std::string& text)
{
    return ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault(text, text);
}

// For texts whose key differs from the default shown, such as "cancel" and "Cancel".
std::string localized(const std::string& key, const std::string& text)
{
    return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault(key, text);
}

std::shared_ptr<Label> makeRowLabel(const std::string& text, TextAlignment alignment)
{
    auto label = Label::create();
    label->setTextAlignment(alignment);
    label->setFont(Font::systemFont(16));
    label->setNumberOfLines(1);
    // Long translations stay on one line and shrink instead, down to 0.3 of 16 points, which is
    // 4.8.
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.3);
    label->setTextColor(Color::white());
    label->setText(text);
    return label;
}

// The whole seconds shown first in the auto row and the entry field.
int64_t initialAutoSeconds(double duration)
{
    // Written as a negation so that a NaN duration gives 0 as well.
    if (!(duration > 0))
        return 0;
    // A video of 7.9 s gives 7, one of 25 s gives 10, and one of 0.5 s gives 0.
    return std::min<int64_t>(static_cast<int64_t>(std::trunc(duration)), kDefaultAutoSeconds);
}

// Closes a list of cut points into segments, merging a last piece that is too short.
std::vector<ZKOSSplitVideoViewController::Segment> segmentsBetween(const std::vector<double>& points)
{
    // The points must be in ascending order, as both callers deliver them; each neighbouring pair
    // becomes one segment of begin and length, so the segments join without gaps.
    std::vector<ZKOSSplitVideoViewController::Segment> segments;
    // Comparing i + 1 with the size keeps the unsigned arithmetic from wrapping on an empty list;
    // fewer than two points give no segment.
    for (size_t i = 0; i + 1 < points.size(); ++i)
        segments.push_back({ points[i], points[i + 1] - points[i] });
    // Only the last piece is tested, and a sole segment is kept however short. If 0.2 is below the
    // limit, points 0, 10, 20 and 20.2 give 0 to 10 and 10 to 20.2.
    if (segments.size() > 1 && segments.back().length < ZKOSSplitVideoViewController::kShortestLastSegment) {
        const double tail = segments.back().length;
        segments.pop_back();
        segments.back().length += tail;
    }
    return segments;
}

}

// The object goes into a shared_ptr at once because self() relies on shared_from_this, which needs
// an owning pointer. For the same reason self() cannot be used in the constructor or destructor.
std::shared_ptr<ZKOSSplitVideoViewController> ZKOSSplitVideoViewController::create()
{
    return std::shared_ptr<ZKOSSplitVideoViewController>(new ZKOSSplitVideoViewController());
}

ZKOSSplitVideoViewController::~ZKOSSplitVideoViewController() = default;

std::shared_ptr<ZKOSSplitVideoViewController> ZKOSSplitVideoViewController::self()
{
    return std::static_pointer_cast<ZKOSSplitVideoViewController>(shared_from_this());
}

// MARK: Segments

std::vector<ZKOSSplitVideoViewController::Segment> ZKOSSplitVideoViewController::freeModeSegments(std::vector<double> markers, double duration)
{
    // An unknown length reaches this as 0, or possibly NaN, and both give an empty list, which
    // doneAction reports as a failure.
    if (!(duration > 0))
        return {};
    // A marker at or past the end would make an empty segment, which the exporter
    // takes for the whole video.
    std::erase_if(markers, [duration](double time) { return !(time > kEarliestMarker && time < duration); });
    // The two ends are added as points of their own, so a video without markers becomes one
    // segment over its full length. Markers 12 and 5 in a 20 s video give 0, 5, 12, 20: segments
    // of 5, 7 and 8 s.
    markers.push_back(0);
    markers.push_back(duration);
    std::sort(markers.begin(), markers.end());
    // Two equal points would make a segment of length zero. unique drops only neighbours that are
    // exactly equal, so it has to follow the sort.
    markers.erase(std::unique(markers.begin(), markers.end()), markers.end());
    return segmentsBetween(markers);
}

// Cuts at every multiple of the step and ends with whatever is left. 25 s at 10 gives points 0,
// 10, 20, 25; a step longer than the video gives one segment over all of it.
std::vector<ZKOSSplitVideoViewController::Segment> ZKOSSplitVideoViewController::autoModeSegments(double duration, int64_t seconds)
{
    if (seconds <= 0 || !(duration > 0))
        return {};
    const double step = static_cast<double>(seconds);
    const auto whole = static_cast<int64_t>(std::trunc(duration / step));
    // One more piece is counted only when something is left after the whole steps. For 20 s at 10,
    // whole is 2 and nothing remains, so no begin point falls on the end to make an empty segment.
    const int64_t count = whole + (duration > step * static_cast<double>(whole) ? 1 : 0);
    std::vector<double> points;
    for (int64_t i = 0; i < count; ++i)
        points.push_back(step * static_cast<double>(i));
    points.push_back(duration);
    return segmentsBetween(points);
}

// Accepts plain digits only, without sign, blank or decimal point, and demands at least 1 and
// strictly less than the duration: for a 10 s video "9" passes and "10" does not.
std::optional<int64_t> ZKOSSplitVideoViewController::parseAutoSeconds(const std::string& text, double duration)
{
    // Eighteen digits always fit into int64_t, so the length limit keeps stoll from throwing on
    // overflow, and the digit test keeps it from throwing on text it cannot read.
    if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int64_t value = std::stoll(text);
    if (value <= 0 || !(static_cast<double>(value) < duration))
        return std::nullopt;
    return value;
}

std::string ZKOSSplitVideoViewController::waitingLabelText(int64_t started, int64_t total)
{
    // started 2 and total 5 end the text with "2/5".
    return appText("Spliting, please waiting") + " " + std::to_string(started) + "/" + std::to_string(total);
}

// MARK: Lazily made views

const std::shared_ptr<View>& ZKOSSplitVideoViewController::splitModeView()
{
    // The getters in this group build their view on first use and return the same one afterwards.
    // They only create it; viewDidLoad puts the views into their parents and viewDidLayoutSubviews
    // gives them frames.
    if (!m_splitModeView) {
        m_splitModeView = View::create();
        m_splitModeView->setBackgroundColor(ZKColorConstructors::colorWithHexRGB(kBarColor));
    }
    return m_splitModeView;
}

const std::shared_ptr<Label>& ZKOSSplitVideoViewController::splitModeLabel()
{
    if (!m_splitModeLabel)
        m_splitModeLabel = makeRowLabel(appText("Split mode"), TextAlignment::Left);
    return m_splitModeLabel;
}

const std::shared_ptr<SegmentedControl>& ZKOSSplitVideoViewController::splitModeSegmentedControl()
{
    if (!m_splitModeSegmentedControl) {
        m_splitModeSegmentedControl = SegmentedControl::create({ appText("Freely Split"), appText("Auto Split") });
        m_splitModeSegmentedControl->setSelectedSegmentIndex(0);
        m_splitModeSegmentedControl->accessibilityIdentifier = "splitMode";
        // The control belongs to the screen and keeps this handler, so a strong pointer here would
        // form a cycle and the screen would never be freed. The other handlers hold the screen
        // weakly for the same reason.
        std::weak_ptr<ZKOSSplitVideoViewController> weakSelf = self();
        m_splitModeSegmentedControl->addAction(
            [weakSelf](Control& sender) {
                if (auto screen = weakSelf.lock())
                    screen->splitModeSegmentedControlActionWithSender(static_cast<SegmentedControl&>(sender).selectedSegmentIndex());
            },
            ControlEventValueChanged);
    }
    return m_splitModeSegmentedControl;
}

const std::shared_ptr<View>& ZKOSSplitVideoViewController::autoView()
{
    if (!m_autoView) {
        m_autoView = View::create();
        // Has to agree with segment 0 being selected at the start, the free mode, in which the
        // timeline is visible in the same place.
        m_autoView->setHidden(true);
    }
    return m_autoView;
}

const std::shared_ptr<View>& ZKOSSplitVideoViewController::autoContentView()
{
    if (!m_autoContentView) {
        m_autoContentView = View::create();
        m_autoContentView->setBackgroundColor(ZKColorConstructors::colorWithHexRGB(kBarColor));
        m_autoContentView->userInteractionEnabled = true;
        m_autoContentView->accessibilityIdentifier = "autoRow";
        std::weak_ptr<ZKOSSplitVideoViewController> weakSelf = self();
        m_autoContentView->addGestureRecognizer(TapGestureRecognizer::create([weakSelf](GestureRecognizer&) {
            if (auto screen = weakSelf.lock())
                screen->autoContentViewTappedWithSender();
        }));
    }
    return m_autoContentView;
}

const std::shared_ptr<Label>& ZKOSSplitVideoViewController::autoTitleLabel()
{
    if (!m_autoTitleLabel)
        m_autoTitleLabel = makeRowLabel(appText("Please enter number of seconds"), TextAlignment::Left);
    return m_autoTitleLabel;
}

const std::shared_ptr<Label>& ZKOSSplitVideoViewController::autoDetailLabel()
{
    if (!m_autoDetailLabel)
        m_autoDetailLabel = makeRowLabel("", TextAlignment::Right);
    return m_autoDetailLabel;
}

const std::shared_ptr<ImageView>& ZKOSSplitVideoViewController::autoArrowImageView()
{
    if (!m_autoArrowImageView) {
        m_autoArrowImageView = ImageView::create();
        m_autoArrowImageView->setImage(ImageResources::named("zkos_eoes_arrow_right"));
        m_autoArrowImageView->setContentMode(ContentMode::ScaleAspectFit);
    }
    return m_autoArrowImageView;
}

// MARK: Loading and layout

double ZKOSSplitVideoViewController::getTopHeight() const
{
    // Height covered by the status bar and, inside a navigation stack, the navigation bar: 20 and
    // 44 would give 64. Used only for the player's first frame, which the layout pass replaces.
    double height = Application::shared().statusBarHeight();
    if (auto stack = navigationController())
        height += stack->navigationBar()->frame().size.height;
    return height;
}

void ZKOSSplitVideoViewController::viewDidLoad()
{
    ZKBaseViewController::viewDidLoad();
    setTitle(appText("Split Video"));
    view()->setBackgroundColor(ZKColorConstructors::colorWithHexRGB("#333333"));
    const Size size = view()->bounds().size;
    std::weak_ptr<ZKOSSplitVideoViewController> weakSelf = self();

    // The view may not be in a window yet while it loads, and then the inset counts as 0. The
    // frames set here are starting values; viewDidLayoutSubviews works out the lasting ones.
    double bottomInset = 0;
    if (auto window = view()->window(); window && window->rootViewController())
        bottomInset = window->rootViewController()->view()->safeAreaInsets().bottom;
    const double banner = bannerParentView() ? bannerParentView()->frame().size.height : 0;
    const double tablet = traitCollection().idiom == UserInterfaceIdiom::Pad ? 50 : 0;
    m_videoTimelineView = ZKOSVideoTimelineDoesView::create(
        { 0, size.height - kTimelineHeight - 60 - banner - tablet - bottomInset, size.width, kTimelineHeight });
    m_videoTimelineView->newWithAsset(m_asset);
    // From here on the timeline can call back into this screen while the buttons below do not
    // exist yet, which is why setPlayButtonImage and setSplitButtonDeleteState test for them.
    m_videoTimelineView->playStatusReceiver = std::static_pointer_cast<ZKOSTimelinePlayStatusDoesReceiver>(self());
    m_videoTimelineView->repeatOn = true;
    m_videoTimelineView->setTrimIsEnabled(false);
    m_videoTimelineView->setTrimmerIsHidden(true);
    view()->addSubview(m_videoTimelineView);
    m_videoTimelineView->moveTo(0, false);
    m_videoTimelineView->setTrimRange(5, 10, std::nullopt, false);

    m_playerView = View::create({ 16, getTopHeight() + 4, size.width - 24, size.height * 0.5 });
    m_playerView->accessibilityIdentifier = "splitPlayer";
    m_playerLayer = PlayerLayer::create();
    // Picture and timeline share one player, so whatever the timeline plays or seeks to shows in
    // this layer.
    if (auto player = m_videoTimelineView->player()) {
        // With None the player neither pauses nor advances at the end of the item, which leaves
        // the end to the timeline and its repeatOn.
        player->actionAtItemEnd = PlayerActionAtItemEnd::None;
        m_playerLayer->setPlayer(player);
    }
    m_playerLayer->setVideoGravity(VideoGravity::ResizeAspect);
    m_playerLayer->setFrame({ { 0, 0 }, m_playerView->bounds().size });
    m_playerView->layer()->addSublayer(m_playerLayer);
    view()->addSubview(m_playerView);
    m_playerView->addGestureRecognizer(TapGestureRecognizer::create([weakSelf](GestureRecognizer&) {
        if (auto screen = weakSelf.lock())
            screen->playButtonAction();
    }));

    m_playButton = Button::create({ (size.width - kPlayButtonSize) * 0.5, size.height - kPlayButtonSize, kPlayButtonSize, kPlayButtonSize });
    m_playButton->accessibilityIdentifier = "play";
    m_playButton->addAction(
        [weakSelf](Control&) {
            if (auto screen = weakSelf.lock())
                screen->playButtonAction();
        },
        ControlEventTouchUpInside);
    view()->addSubview(m_playButton);
    setPlayButtonImage();

    m_splitButton = Button::create({ 0, size.height - 60, 60, 60 });
    m_splitButton->accessibilityIdentifier = "split";
    m_splitButton->addAction(
        [weakSelf](Control&) {
            if (auto screen = weakSelf.lock())
                screen->splitButtonAction();
        },
        ControlEventTouchUpInside);
    setSplitButtonDeleteState(false);
    view()->addSubview(m_splitButton);

    auto exportItem = ZKExportBarItem::create(BarButtonItemStyle::Plain, [weakSelf](BarButtonItem&) {
        if (auto screen = weakSelf.lock())
            screen->doneAction();
    });
    exportItem->accessibilityIdentifier = "export";
    navigationItem()->setRightBarButtonItem(exportItem);

    auto item = ZKVideoEsecItem::videoItemWithURL(m_url);
    item->prepareWithCompletionBlock([weakSelf, item](bool) {
        // Moves the result to the main queue, so that m_videoItems is changed only there. The item
        // is added whatever the completion's flag says, and is dropped if the screen has gone in
        // the meantime.
        DispatchQueue::main()->async([weakSelf, item] {
            if (auto screen = weakSelf.lock())
                screen->m_videoItems.push_back(item);
        });
    });

    // The tracker reaches the split queue only through these three functions: hand over the
    // models, cancel, and tell whether no operation is left. It has to exist before the screen
    // observes the split util below, because the report methods use m_runTracker without testing
    // it.
    m_runTracker = ZKCompressRunEmslTracker::create(ZKCompressRunEmslTracker::Queue {
        [](const ZKCompressRunEmslTracker::Models& models) { ZKSplitAssetOperationDoesQueue::sharedQueue()->importPHCAssetModel(models); },
        // A segment under way cannot be called back; the run ends by its reports.
        [] {},
        [] { return ZKSplitAssetOperationDoesQueue::sharedQueue()->operationCount() == 0; },
    });
    // Segments are written straight into Documents and a failed one leaves nothing;
    // there is no cache of the run to empty.
    m_runTracker->clearCaches = nullptr;
    m_runTracker->setDelegate(std::static_pointer_cast<ZKCompressRunEmslTrackerDelegate>(self()));
    ZKAssetModelSplitVideoEmslUtil::shareInstance()->addObserver(std::static_pointer_cast<ZKAssetModelSplitVideoEmslUtilObserver>(self()));

    // Starts through the toggle, so that the flag, the timeline and the button image change
    // together.
    playButtonAction();

    splitModeView()->addSubview(splitModeLabel());
    splitModeView()->addSubview(splitModeSegmentedControl());
    view()->addSubview(splitModeView());
    autoContentView()->addSubview(autoTitleLabel());
    autoContentView()->addSubview(autoDetailLabel());
    autoContentView()->addSubview(autoArrowImageView());
    autoView()->addSubview(autoContentView());
    view()->addSubview(autoView());
    autoDetailLabel()->setText(std::to_string(initialAutoSeconds(m_zkAssetModel ? m_zkAssetModel->duration : 0)));
}

// Works upwards from the bottom, each row placed from the one below it, and the player takes the
// rest. At height 800 with an inset of 34 and no banner, the split button starts at 722, the
// timeline at 582 and the mode bar at 522, which leaves the player 502.
void ZKOSSplitVideoViewController::viewDidLayoutSubviews()
{
    ZKBaseViewController::viewDidLayoutSubviews();
    const Size size = view()->bounds().size;
    const double width = size.width;
    const double banner = sizeOfBannerAdView().height;
    const double bottom = view()->safeAreaInsets().bottom;
    m_splitButton->setFrame({ (width - kSplitButtonSize) * 0.5, size.height - kSplitButtonSize - banner - bottom, kSplitButtonSize, kSplitButtonSize });
    autoView()->setFrame({ 0, m_splitButton->frame().origin.y - kTimelineHeight - kGap, width, kTimelineHeight });
    // Timeline and auto row share one rectangle; splitModeSegmentedControlActionWithSender shows
    // one of them at a time.
    m_videoTimelineView->setFrame(autoView()->frame());
    splitModeView()->setFrame({ 0, autoView()->frame().origin.y - kModeBarHeight - kGap, width, kModeBarHeight });
    splitModeSegmentedControl()->setFrame({ width - 200 - 10, 5, 200, 30 });
    // At width 390 the control starts at 180, so the label is 148 wide and ends at 164. The lower
    // bound of 0 keeps a very narrow view from giving a negative width.
    splitModeLabel()->setFrame({ 16, 0, std::max(splitModeSegmentedControl()->frame().origin.x - 32, 0.0), kModeBarHeight });
    m_playerView->setFrame({ 0, 0, width, std::max(splitModeView()->frame().origin.y - kGap, 0.0) });
    // The player layer is a plain sublayer and does not follow the view's size, so it is resized
    // by hand after the view.
    m_playerLayer->setFrame({ m_playerLayer->frame().origin, m_playerView->bounds().size });
    const Rect player = m_playerView->frame();
    m_playButton->setFrame({ player.maxX() - kPlayButtonSize, player.maxY() - kPlayButtonSize, kPlayButtonSize, kPlayButtonSize });
    const Rect autoBounds = autoView()->bounds();
    autoContentView()->setFrame({ 0, (autoBounds.size.height - 50) * 0.5, autoBounds.size.width, 50 });
    const Size content = autoContentView()->bounds().size;
    // This row is filled from the right. At width 390 the arrow is at 368, the detail text at 280,
    // and the title gets the remaining 256.
    autoArrowImageView()->setFrame({ content.width - 14 - 8, (content.height - 14) * 0.5, 14, 14 });
    autoDetailLabel()->setFrame({ autoArrowImageView()->frame().origin.x - 80 - 8, 0, 80, content.height });
    autoTitleLabel()->setFrame({ 16, 0, std::max(autoDetailLabel()->frame().origin.x - 16 - 8, 0.0), content.height });
    // Layout passes can repeat without any change of size; the timeline is updated only when its
    // frame differs from that of the last pass.
    if (m_videoTimelineView->frame() != m_previousVideoTimelineViewFrame)
        m_videoTimelineView->updateView();
    m_previousVideoTimelineViewFrame = m_videoTimelineView->frame();
}

void ZKOSSplitVideoViewController::didRemoveForGood()
{
    ZKBaseViewController::didRemoveForGood();
    // The teardown runs once, however often it is called.
    if (m_tornDown)
        return;
    m_tornDown = true;
    // playButtonAction is a toggle, so without this test a paused screen would start playing while
    // it is being removed.
    if (m_playButtonStatus)
        playButtonAction();
    if (m_videoTimelineView)
        m_videoTimelineView->stop();
    // After this the split util's reports no longer reach the screen, so the HUD is taken down
    // here and not left to the end of the run.
    ZKAssetModelSplitVideoEmslUtil::shareInstance()->removeObserver(std::static_pointer_cast<ZKAssetModelSplitVideoEmslUtilObserver>(self()));
    dismissImportWaitingView();
}

// MARK: Playback and markers

void ZKOSSplitVideoViewController::setPlayButtonImage()
{
    if (!m_playButton)
        return;
    m_playButton->setImage(ImageResources::named(m_playButtonStatus ? "zkos_zplay_eoes_pause" : "zkos_zplay_eoes_play"), ControlStateNormal);
    m_playButton->imageView()->setContentMode(ContentMode::ScaleAspectFit);
}

// Switches between playing and paused. Callers that only want to pause must test
// m_playButtonStatus first, as doneAction and the mode switch do.
void ZKOSSplitVideoViewController::playButtonAction()
{
    TOV_ASSERT_MAIN_THREAD("ZKOSSplitVideoViewController::playButtonAction");
    // Changed before the timeline is told, so that a videoTimelineStopped call arriving during
    // stop() finds the flag already false.
    m_playButtonStatus = !m_playButtonStatus;
    if (m_videoTimelineView) {
        if (m_playButtonStatus)
            m_videoTimelineView->play();
        else
            m_videoTimelineView->stop();
    }
    setPlayButtonImage();
}

void ZKOSSplitVideoViewController::setSplitButtonDeleteState(bool deleteState)
{
    // The timeline reports from its first move, before the button is made.
    if (!m_splitButton)
        return;
    m_splitButton->setImage(ImageResources::named(deleteState ? "zkos_video_eoes_edit_split_cancel" : "zkos_video_eoes_edit_split"), ControlStateNormal);
    // The tag is the button's state, not only a label: splitButtonAction reads 0 as add and 1 as
    // delete.
    m_splitButton->tag = deleteState ? 1 : 0;
}

std::vector<double> ZKOSSplitVideoViewController::splitPoints() const
{
    if (!m_videoTimelineView)
        return {};
    // The values are used as seconds in spite of the field's name: they are compared with
    // currentTime and passed to freeModeSegments together with the duration.
    return m_videoTimelineView->container().splitScroller().splitStrip().splitPointX;
}

// One button does both jobs. With tag 0 it adds a marker at the current time unless another is too
// close; with tag 1 it removes the marker last reported by the timeline, or the one just added
// while paused.
void ZKOSSplitVideoViewController::splitButtonAction()
{
    TOV_ASSERT_MAIN_THREAD("ZKOSSplitVideoViewController::splitButtonAction");
    if (!m_videoTimelineView)
        return;
    const bool addState = m_splitButton->tag == 0;
    if (addState) {
        const double time = m_videoTimelineView->currentTime;
        for (double point : splitPoints()) {
            // Both limits are included, so a time exactly kMinimumMarkerGap away from a marker is
            // refused as well. The refusal returns before zooming is switched off.
            if (point - kMinimumMarkerGap <= time && time <= point + kMinimumMarkerGap) {
                showToastMessageAutoDismissAfter(appText("Split video needs to be greater than 1 second"), kMarkerToastSeconds);
                return;
            }
        }
    }
    // Pinch zoom would move the strip under the markers; it ends with the first
    // accepted tap.
    auto& scroller = *m_videoTimelineView->container().scroller();
    if (scroller.multipleTouchEnabled)
        scroller.multipleTouchEnabled = false;
    if (addState) {
        const long tag = m_videoTimelineView->addSplitMarker();
        // While paused, the tag of the new marker is remembered, so that the next tap can remove
        // it even if the timeline has not reported a marker under the playhead.
        if (!m_playButtonStatus)
            m_deleteTempTag = tag;
        setSplitButtonDeleteState(true);
        return;
    }
    // The timeline's report comes first; 0 counts as no marker reported, and only then, and only
    // while paused, is the remembered tag used.
    long tag = m_deleteSplitViewTag;
    if (!m_playButtonStatus && tag == 0)
        tag = m_deleteTempTag;
    m_videoTimelineView->removeSplitMarker(tag);
    setSplitButtonDeleteState(false);
}

void ZKOSSplitVideoViewController::videoTimelineStopped()
{
    // Sets the flag directly, because the timeline has already stopped; going through
    // playButtonAction would flip the state and command the timeline again.
    m_playButtonStatus = false;
    setPlayButtonImage();
}

// Called by the timeline with the marker that can be deleted. Button state and tag are stored
// together, so the next tap on the button acts on the marker it was shown for.
void ZKOSSplitVideoViewController::buttonTitleChagneWithCanDeleteDestViewTag(bool canDelete, long destViewTag)
{
    setSplitButtonDeleteState(canDelete);
    m_deleteSplitViewTag = destViewTag;
}

// MARK: Modes

void ZKOSSplitVideoViewController::splitModeSegmentedControlActionWithSender(int64_t index)
{
    // Playback pauses on a mode change, since in auto mode the timeline is hidden.
    if (m_playButtonStatus)
        playButtonAction();
    // An index outside the two modes, such as a control with nothing selected, changes no view.
    if (index != 0 && index != 1)
        return;
    // Only visibility changes here. The markers stay on the timeline and are there again when the
    // user returns to free mode.
    const bool automatic = index == 1;
    autoView()->setHidden(!automatic);
    m_videoTimelineView->setHidden(automatic);
    m_splitButton->setHidden(automatic);
}

void ZKOSSplitVideoViewController::showTextHUD(const std::string& text)
{
    auto hud = ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(ProgressHUDMode::Text);
    hud->label()->setText(text);
    hud->removeFromSuperViewOnHide = true;
    hud->hideAnimatedAfterDelay(true, kTextHUDSeconds);
}

double ZKOSSplitVideoViewController::autoModeDuration() const
{
    if (!m_zkAssetModel)
        return 0;
    // The library asset's own duration is preferred, the model's is used when there is no asset,
    // and 0 without a model makes autoModeSegments return nothing.
    return m_zkAssetModel->asset ? m_zkAssetModel->asset->duration : m_zkAssetModel->duration;
}

void ZKOSSplitVideoViewController::autoContentViewTappedWithSender()
{
    const double duration = m_zkAssetModel ? m_zkAssetModel->duration : 0;
    auto alert = AlertController::create(appText("Please enter number of seconds"), "", AlertControllerStyle::Alert);
    // Opens with the same suggestion viewDidLoad puts into the row, not with a number entered
    // since.
    const std::string initial = std::to_string(initialAutoSeconds(duration));
    alert->addTextField([initial](TextField& field) {
        field.setText(initial);
        field.setClearButtonMode(TextFieldViewMode::WhileEditing);
        field.keyboardType = KeyboardType::NumberPad;
    });
    std::weak_ptr<ZKOSSplitVideoViewController> weakSelf = self();
    // The alert owns its actions, so a strong pointer to it inside the OK handler would keep it
    // alive forever.
    std::weak_ptr<AlertController> weakAlert = alert;
    alert->addAction(AlertAction::create(localized("OK", "OK"), AlertActionStyle::Default, [weakSelf, weakAlert, duration](AlertAction&) {
        auto screen = weakSelf.lock();
        auto shown = weakAlert.lock();
        if (!screen || !shown || shown->textFields().empty())
            return;
        // Only a valid number reaches the detail label, which doneAction reads later; an invalid
        // one leaves the earlier value standing and shows the HUD. A duration of 0 refuses every
        // entry.
        if (auto seconds = parseAutoSeconds(shown->textFields().front()->text(), duration))
            screen->autoDetailLabel()->setText(std::to_string(*seconds));
        else
            screen->showTextHUD(localized("Invalid input", "Invalid input"));
    }));
    alert->addAction(AlertAction::create(localized("cancel", "Cancel"), AlertActionStyle::Cancel, {}));
    presentViewController(alert, true);
}

// MARK: Export

bool ZKOSSplitVideoViewController::isSplitting() const { return m_runTracker && m_runTracker->isRunning(); }

// Returns false, with the count and the idle timer untouched, when there is no model, no segment,
// or the tracker does not start.
bool ZKOSSplitVideoViewController::startRun(const std::vector<Segment>& segments)
{
    if (!m_zkAssetModel || segments.empty())
        return false;
    ZKCompressRunEmslTracker::Models models;
    for (const Segment& segment : segments) {
        // Each segment gets a model of its own on the same asset, since its trim range and later
        // its result belong to that piece alone.
        auto model = ZKAssetEmslModel::modelWithAsset(m_zkAssetModel->asset);
        model->trimBeginTime = static_cast<float>(segment.begin);
        model->trimDuration = segment.length;
        // Comes after both trim fields are set, so that the update works with this segment's
        // range.
        model->updateAssetModelValue();
        models.push_back(model);
    }
    if (!m_runTracker->start(models))
        return false;
    // compressRunDidEnd compares the number of successes with this count.
    m_needSplitVideosCount = static_cast<int64_t>(models.size());
    // Keeps the device from locking itself during the run; compressRunDidEnd switches the idle
    // timer back on.
    Application::shared().idleTimerDisabled = true;
    return true;
}

// Pauses playback, then splits by the selected mode: auto mode takes its step from the detail
// label, free mode takes its cut points from the timeline.
void ZKOSSplitVideoViewController::doneAction()
{
    TOV_ASSERT_MAIN_THREAD("ZKOSSplitVideoViewController::doneAction");
    if (m_playButtonStatus)
        playButtonAction();
    // A second tap while segments are written would queue them all again.
    if (isSplitting())
        return;
    if (splitModeSegmentedControl()->selectedSegmentIndex() == 1) {
        const std::string text = autoDetailLabel()->text().empty() ? std::to_string(kDefaultAutoSeconds) : autoDetailLabel()->text();
        // Digits only and at most 18 of them, so stoll below can neither fail to read the text nor
        // overflow.
        if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) || text.size() > 18)
            return;
        onAutoSplitVideoWithSeconds(std::stoll(text));
        return;
    }
    // The screen's own file: its duration is known before the video item is prepared.
    const MediaTime time = m_asset ? m_asset->duration() : MediaTime::invalid();
    // An invalid or indefinite time has no usable seconds; it becomes 0, gives no segments and
    // ends in the "Failed" message.
    const double duration = time.isNumeric() ? time.seconds() : 0;
    const auto segments = freeModeSegments(splitPoints(), duration);
    if (segments.empty()) {
        showToastMessageAutoDismissAfter(localized("Failed", "Failed"), kFailedToastSeconds);
        return;
    }
    std::ostringstream points;
    for (const Segment& segment : segments)
        points << segment.begin << ", ";
    points << duration;
    tov::logLine("Split point: " + points.str());
    startRun(segments);
}

// Splits by the duration from autoModeDuration. With a step of 10, a video of 8 s still starts a
// run, with a single segment.
void ZKOSSplitVideoViewController::onAutoSplitVideoWithSeconds(int64_t seconds)
{
    if (isSplitting())
        return;
    const auto segments = autoModeSegments(autoModeDuration(), seconds);
    if (seconds <= 0 || segments.empty()) {
        showTextHUD(localized("Invalid input", "Invalid input"));
        return;
    }
    startRun(segments);
}

// MARK: Run

void ZKOSSplitVideoViewController::assetModelSplitDidStart(const std::shared_ptr<ZKAssetModelSplitVideoEmslUtil>&)
{
    // These four methods only pass the split util's reports on. The sender argument is null
    // because the reports come from the split util; the tracker does the counting and calls the
    // compressRun methods.
    m_runTracker->assetCompressDidStartCompress(nullptr);
}

void ZKOSSplitVideoViewController::assetModelSplitWithProgress(const std::shared_ptr<ZKAssetModelSplitVideoEmslUtil>&, float progress)
{
    m_runTracker->assetCompressWithProgress(nullptr, progress);
}

void ZKOSSplitVideoViewController::assetModelSplitDidEnd(const std::shared_ptr<ZKAssetModelSplitVideoEmslUtil>&, const std::shared_ptr<ZKAssetEmslModel>& model)
{
    m_runTracker->assetCompressDidEndCompress(nullptr, model);
}

void ZKOSSplitVideoViewController::assetModelSplitDidEndFailed(const std::shared_ptr<ZKAssetModelSplitVideoEmslUtil>&)
{
    m_runTracker->assetCompressDidEndFailed(nullptr);
}

// Clears an earlier HUD first, so that m_importWaitingView never loses track of one still on
// screen. If no application window matches, the HUD goes on the screen's own view.
void ZKOSSplitVideoViewController::showImportWaitingView()
{
    dismissImportWaitingView();
    // The application's window (the one this screen is in), so the HUD covers the bars.
    std::shared_ptr<View> host = view();
    for (const auto& window : Application::shared().windows()) {
        if (window.get() == view()->window())
            host = window;
    }
    auto hud = ProgressHUD::showHUDAddedTo(host, false);
    hud->setMode(ProgressHUDMode::Determinate);
    hud->removeFromSuperViewOnHide = true;
    hud->label()->setText(appText("Spliting, please waiting"));
    hud->detailsLabel()->setText(localized("Keep the application in the foreground", "Keep the application in the foreground"));
    hud->setContentColor(Color::black());
    hud->showAnimated(true);
    // Held weakly: the host view keeps the HUD while it shows, and removeFromSuperViewOnHide ends
    // that.
    m_importWaitingView = hud;
}

void ZKOSSplitVideoViewController::dismissImportWaitingView()
{
    // Hidden without animation, so it is gone before the message or the result screen appears.
    if (auto hud = m_importWaitingView.lock())
        hud->hideAnimated(false);
    m_importWaitingView.reset();
}

void ZKOSSplitVideoViewController::compressRunDidStartItem(int64_t started, int64_t total)
{
    // The HUD appears with the first segment that starts, not with the tap on export, and later
    // segments reuse it and change only the count.
    if (!m_importWaitingView.lock())
        showImportWaitingView();
    if (auto hud = m_importWaitingView.lock())
        hud->label()->setText(waitingLabelText(started, total));
}

void ZKOSSplitVideoViewController::compressRunProgress(float fraction)
{
    // Progress arriving when no HUD is up is ignored; it does not bring one back.
    if (auto hud = m_importWaitingView.lock()) {
        hud->setProgress(fraction);
        hud->detailsLabel()->setText(ZKCompressRunEmslTracker::progressDetailText(fraction));
    }
}

void ZKOSSplitVideoViewController::compressRunDidEnd(const std::vector<std::shared_ptr<ZKAssetEmslModel>>& successes, bool)
{
    // HUD and idle timer are reset before the outcome is looked at, so a failed run releases them
    // too.
    dismissImportWaitingView();
    Application::shared().idleTimerDisabled = false;
    // All or nothing: with 3 segments queued and 2 successes the message appears and the result
    // screen is not opened. The flag in the second parameter is not consulted; the count alone
    // decides.
    if (m_needSplitVideosCount <= 0 || static_cast<int64_t>(successes.size()) != m_needSplitVideosCount) {
        showToastMessageAutoDismissAfter(localized("Failed", "Failed"), kFailedToastSeconds);
        return;
    }
    tov::logLine("Split video end. count: " + std::to_string(m_needSplitVideosCount));
    auto result = ZKSplitVideoEndDoesViewController::create();
    result->setZkAssetModels(successes);
    if (auto stack = navigationController())
        stack->pushViewController(result, true);
}
