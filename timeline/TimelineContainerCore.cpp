/*
 * Keeps the strip, ruler, trim knobs and play-head line in step through one shared measure: the
 * fraction of the strip lying left of the container's centre. Loading an asset or laying out a new
 * size sets the width limits and the strip width; scrolling turns the content offset into a
 * fraction, and movePlayhead turns a time into an offset. Touch lists drive a zoom from pinchBegan
 * through pinchMoved to pinchEnded, whose animation lands on a zoom level. Flags cover the
 * overlaps: ignoreScrollViewDidScroll mutes a programmatic scroll, m_reloadPending postpones a
 * load, and m_settling blocks pinch steps during the final animation.
 */
#include "timeline/TimelineContainerCore.h"

#include "platform/foundation/MainThread.h"
#include "timeline/CenterLineCore.h"
#include "timeline/FrameImagesCore.h"
#include "timeline/TimelineMeasureCore.h"
#include "timeline/TimelineScrollerCore.h"
#include "timeline/TrimKnobCore.h"
#include "timeline/TrimRangeCore.h"
#include "timeline/VideoTimelineCore.h"

#include "platform/ui/ViewAnimation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace tov;

namespace {

// Zoomed fully out, the strip spans about this share of the container.
constexpr double kMinimumWidthShare = 0.8;
// Seconds. Scrolling stays disabled and further pinch steps are ignored until this animation
// completes.
constexpr double kPinchSettleDuration = 0.1;

}

// The family is kept by reference, so it must outlive the container. Wiring that needs a shared
// pointer to this object waits for setUp.
TimelineContainerCore::TimelineContainerCore(const TimelineFamily& family, std::shared_ptr<TimelineScrollerCore> scroller,
    std::shared_ptr<CenterLineCore> centerLine)
    : m_family(family)
    , m_scroller(std::move(scroller))
    , m_centerLine(std::move(centerLine))
    , m_viewForAnimate(ScrollView::create())
{
    setBackgroundColor(Color::fromHSB(0, 0, 0, 0.05));
    m_viewForAnimate->setFrame({ {}, m_viewForAnimate->frame().size });
    // The holder is a passive surface: it takes no touches and does not scroll by finger, so it
    // cannot compete with the real scroller for gestures.
    m_viewForAnimate->setScrollEnabled(false);
    m_viewForAnimate->userInteractionEnabled = false;
    m_viewForAnimate->contentInsetAdjustmentBehavior = ScrollViewContentInsetAdjustment::Never;
    m_viewForAnimate->showsHorizontalScrollIndicator = false;
    m_viewForAnimate->showsVerticalScrollIndicator = false;
    addSubview(m_viewForAnimate);
}

// Separate from the constructor because shared_from_this works only once a shared_ptr owns the
// object. The order of addSubview calls is also the stacking order: the trim range goes above the
// scroller and ruler, and the play-head line on top of them.
void TimelineContainerCore::setUp()
{
    auto self = std::static_pointer_cast<TimelineContainerCore>(shared_from_this());
    addSubview(m_scroller);
    m_scroller->setDelegate(std::static_pointer_cast<ScrollViewDelegate>(self));
    addSubview(m_scroller->measure());
    m_scroller->attachToContainer(self);
    m_centerLine->setUpWithContainer(self);
    layoutContainer();
    addSubview(m_scroller->trimView());
    addSubview(m_centerLine);
    m_scroller->measure()->parentView = self;
}

FrameImagesCore& TimelineContainerCore::strip() const { return *m_scroller->frameImagesView(); }
TimelineMeasureCore& TimelineContainerCore::measure() const { return *m_scroller->measure(); }
TrimRangeCore& TimelineContainerCore::trimView() const { return *m_scroller->trimView(); }

// True also means that mainView can be locked and its duration is positive. Callers rely on this
// when they divide by the duration or dereference the lock without another check.
bool TimelineContainerCore::hasAsset() const
{
    auto main = mainView.lock();
    return main && main->asset && main->duration > 0;
}

// Rounds on a logarithmic scale, since each level halves the width. With maxWidth 1000 and width
// 300, level is log2(2000 / 300), about 2.74, so k is 3 and the result 2000 / 8 = 250. The switch
// between 250 and 500 lies near 354, not at 375; an exact half goes to the narrower level.
double TimelineContainerCore::snappedWidth(double width, double maxWidth)
{
    const double level = std::log2(2 * maxWidth / width);
    const double whole = std::trunc(level);
    const double k = level - whole >= 0.5 ? whole + 1 : whole;
    return 2 * maxWidth / std::exp2(k);
}

// The result is at most maxWidth, which the clamp in layoutContainer depends on. A video whose
// widest strip fits in the share gets equal limits and so cannot zoom. Otherwise the share is
// snapped and may end up on either side of 80%: a 375 wide scroller gives 300, which becomes 250
// when maxWidth is 1000.
double TimelineContainerCore::minWidthFor(double maxWidth) const
{
    const double share = kMinimumWidthShare * m_scroller->frame().size.width;
    if (maxWidth <= share)
        return maxWidth;
    return snappedWidth(share, maxWidth);
}

double TimelineContainerCore::detentWidth(double fingerWidth, double minWidth, double maxWidth)
{
    if (fingerWidth < minWidth)
        return minWidth;
    if (fingerWidth > maxWidth)
        return maxWidth;
    // Equal to the finger width at every zoom level (X whole) and bent towards the
    // nearest level between them, so the strip settles softly on the levels.
    const double w = fingerWidth / maxWidth;
    // x is the unrounded level of snappedWidth. For a finger width of 300 and a maxWidth of 1000,
    // x is about 2.74, the sine terms add up to about -0.116, and the strip becomes about 265
    // wide, pulled towards the level at 250. At whole x both sines are zero.
    const double x = std::log2(2 / w);
    const double pi = std::numbers::pi;
    return maxWidth * (w + w * (0.108 * std::sin(2 * pi * x) + 0.009 * std::sin(-6 * pi * x)));
}

// Places the views first, which needs no asset, then either performs a postponed load or rescales
// the existing strip to the new size. Without a timeline view it does nothing.
void TimelineContainerCore::layoutContainer()
{
    auto main = mainView.lock();
    if (!main)
        return;
    const Rect b = main->bounds();
    m_laidOutForSize = b.size;
    if (m_family.containerHeight)
        setFrame({ b.origin.x, b.origin.y, b.size.width, *m_family.containerHeight });
    else
        setFrame({ b.origin.x, b.origin.y + kTimelineLabelBandHeight, b.size.width, b.size.height - kTimelineLabelBandHeight });
    main->layoutLabelBand();
    m_viewForAnimate->setFrame({ m_viewForAnimate->frame().origin, frame().size });
    m_scroller->setFrame(bounds());
    measure().setFrame(m_scroller->frame());
    m_scroller->layoutScroller();

    // Read after layoutScroller has run, because the label and the line are sized from the ruler.
    // With a ruler 20 high in a container 375 wide, the line view is 100 wide and starts at 137.5,
    // which centres it.
    const double rulerHeight = measure().frame().size.height;
    const double width = bounds().size.width;
    Rect labelFrame = m_centerLine->timeLabel()->frame();
    labelFrame.size.height = rulerHeight - 2;
    m_centerLine->timeLabel()->setFrame(labelFrame);
    m_centerLine->setFrame({ (width - 5 * rulerHeight) / 2, 0, 5 * rulerHeight, bounds().size.height });
    m_centerLine->layoutTimeLabel();

    if (!hasAsset())
        return;
    // A postponed load replaces the rescaling below, as there is no earlier strip width worth
    // keeping. Without a width the flag stays set for the next layout.
    if (m_reloadPending) {
        if (width > 0) {
            m_reloadPending = false;
            loadAssetGeometry();
        }
        return;
    }
    FrameImagesCore& frames = strip();
    const double stripWidth = frames.frame().size.width;
    // Must be read before updateThumbnailSize overwrites it; the ratio of new to old thumbnail
    // width is what carries the current zoom over to the new size.
    const double oldThumbnailWidth = frames.thumbnailFrameSize.width;
    if (!(stripWidth > 0) || !(oldThumbnailWidth > 0))
        return;
    frames.updateThumbnailSize();
    const Size thumbnail = frames.thumbnailFrameSize;
    if (!(thumbnail.width > 0) || !(thumbnail.height > 0))
        return;
    // Points per second at the maximum zoom. A thumbnail 70 high gives 70 / 0.35 = 200, so a 10 s
    // video has a maxWidth of 2000.
    measure().unitSize = thumbnail.height / durationPerHeight;
    frames.maxWidth = measure().unitSize * m_centerLine->duration;
    frames.minWidth = minWidthFor(frames.maxWidth);
    // A strip 500 wide whose thumbnails grow from 40 to 50 wide asks for 625, then takes the
    // nearest level. Snapping can yield a level above maxWidth, so the clamp comes second.
    double newWidth = snappedWidth(stripWidth * thumbnail.width / oldThumbnailWidth, frames.maxWidth);
    newWidth = std::clamp(newWidth, frames.minWidth, frames.maxWidth);
    m_scroller->setStripWidth(newWidth);
    m_scroller->reloadStrip();
    trimView().layoutKnobs();
    if (main->currentTime <= main->duration)
        movePlayhead(main->currentTime, false);
}

// Lays out first, so that the views have their frames before the geometry is derived from them.
void TimelineContainerCore::reloadForAsset()
{
    TOV_ASSERT_MAIN_THREAD("TimelineContainerCore::reloadForAsset");
    layoutContainer();
    if (!hasAsset())
        return;
    // snappedWidth needs a width: a container without one loads at its first layout
    // with a width.
    if (!(bounds().size.width > 0)) {
        m_reloadPending = true;
        return;
    }
    m_reloadPending = false;
    loadAssetGeometry();
}

// Callers make sure that there is an asset and a container width; main is not checked again here.
// The thumbnail size comes first because the unit size, both width limits and the strip width
// follow from it in turn. A new asset starts fully zoomed out with its trim range reset.
void TimelineContainerCore::loadAssetGeometry()
{
    auto main = mainView.lock();
    FrameImagesCore& frames = strip();
    frames.updateThumbnailSize();
    const double assetDuration = main->asset->duration().seconds();
    m_centerLine->duration = assetDuration;
    measure().unitSize = frames.thumbnailFrameSize.height / durationPerHeight;
    frames.maxWidth = measure().unitSize * assetDuration;
    frames.minWidth = minWidthFor(frames.maxWidth);
    m_scroller->setStripWidth(frames.minWidth);
    m_scroller->reloadStrip();
    trimView().resetForDuration(assetDuration);
}

// Unless forced, the move is dropped while the user is touching the timeline or a flick is still
// running, so it does not pull the strip away from them.
void TimelineContainerCore::movePlayhead(double time, bool force)
{
    if (isUserInteracting() && !force)
        return;
    auto main = mainView.lock();
    if (!hasAsset())
        return;
    const double fraction = time / main->duration;
    // Both flags must be set before the calls they mute; otherwise this move would be handled like
    // a scroll by the user.
    m_centerLine->ignoreSendScrollToParent = true;
    m_centerLine->setPositionFraction(fraction);
    m_scroller->ignoreScrollViewDidScroll = true;
    m_scroller->scrollToFraction(fraction);
    // scrollViewDidScroll returns early for a muted scroll, so the strip layout and the ruler
    // redraw are done here instead.
    strip().requestVisibleImages(0, 0, 0);
    strip().layoutFrames();
    measure().setNeedsDisplay();
    playheadSettled();
}

void TimelineContainerCore::seekPlayer(double time)
{
    if (auto main = mainView.lock())
        main->seekTo(time, true);
}

void TimelineContainerCore::setTrimEnabled(bool enabled)
{
    trimView().setAlpha(enabled ? 1.0 : 0.5);
    trimView().startKnob->userInteractionEnabled = enabled;
    trimView().endKnob->userInteractionEnabled = enabled;
}

void TimelineContainerCore::setTrimmerVisible(bool visible)
{
    trimView().setHidden(!visible);
}

// An absent value leaves its knob where it is. Times are stored as given; currentTrim limits them
// to the video when they are read.
void TimelineContainerCore::setTrim(std::optional<double> start, std::optional<double> end)
{
    TOV_ASSERT_MAIN_THREAD("TimelineContainerCore::setTrim");
    if (!start && !end)
        return;
    if (start)
        trimView().startKnob->knobTimePoint = *start;
    if (end)
        trimView().endKnob->knobTimePoint = *end;
    trimView().layoutKnobs();
}

// Turning the knobs off always goes through, but turning them on is refused while trimming is
// disabled, so the end of a scroll cannot undo setTrimEnabled(false).
void TimelineContainerCore::setKnobsInteractive(bool interactive)
{
    auto main = mainView.lock();
    if (!main)
        return;
    if (!main->trimEnabled && interactive)
        return;
    trimView().startKnob->userInteractionEnabled = interactive;
    trimView().endKnob->userInteractionEnabled = interactive;
    if (interactive)
        updateManualScrolledAfterEnd();
}

void TimelineContainerCore::updateManualScrolledAfterEnd()
{
    if (!hasAsset())
        return;
    // Standing exactly on the trim end counts as after it: with an end of 8 and a current time of
    // 8 this is true.
    manualScrolledAfterEnd = currentTrim().end <= mainView.lock()->currentTime;
}

// Limits the values without changing the knobs: in a 10 s video, knobs at -0.2 and 10.4 give 0 to
// 10. Start and end are not compared with each other, and without an asset the raw knob times are
// returned.
TimelineTrimRange TimelineContainerCore::currentTrim() const
{
    TimelineTrimRange trim { trimView().startKnob->knobTimePoint, trimView().endKnob->knobTimePoint };
    if (hasAsset()) {
        trim.end = std::min(trim.end, mainView.lock()->duration);
        trim.start = std::max(trim.start, 0.0);
    }
    return trim;
}

// Exchanges the roles, not the times: each knob keeps its own time, and code reading startKnob or
// endKnob afterwards sees the other one.
void TimelineContainerCore::swapKnobs()
{
    std::swap(trimView().startKnob, trimView().endKnob);
}

void TimelineContainerCore::startAnimations()
{
    strip().startAnimating();
    measure().startAnimating();
    trimView().startAnimating();
}

void TimelineContainerCore::stopAnimations()
{
    strip().stopAnimating();
    measure().stopAnimating();
    trimView().stopAnimating();
}

void TimelineContainerCore::animateTrimMove(double start, double end, double time)
{
    trimView().animateMove(start, end, false, time);
}

bool TimelineContainerCore::isUserInteracting() const
{
    return !allTouches.empty() || m_scroller->isTracking() || m_scroller->isDecelerating();
}

void TimelineContainerCore::scrollViewDidScroll(ScrollView&)
{
    // Stays ahead of the flag test because the knobs have to follow programmatic scrolls too.
    trimView().layoutKnobs();
    if (m_scroller->ignoreScrollViewDidScroll) {
        // The flag covers one callback and is cleared here, so the next scroll is treated as the
        // user's.
        m_scroller->ignoreScrollViewDidScroll = false;
        return;
    }
    measure().setNeedsDisplay();
    strip().layoutFrames();
    // Knobs stay locked while the strip moves; the end of the drag, deceleration or pinch unlocks
    // them.
    setKnobsInteractive(false);
    m_centerLine->setPositionFraction(m_scroller->contentOffset().x / strip().frame().size.width);
    if (auto main = mainView.lock())
        main->sendVideoTimelineMoved();
}

// If the strip keeps gliding, the knobs remain locked until scrollViewDidEndDecelerating.
void TimelineContainerCore::scrollViewDidEndDraggingWillDecelerate(ScrollView&, bool decelerate)
{
    strip().requestVisibleImages(0, 0, 0);
    if (!decelerate)
        setKnobsInteractive(true);
    m_centerLine->setPositionFraction(m_scroller->contentOffset().x / strip().frame().size.width);
    playheadSettled();
}

void TimelineContainerCore::scrollViewDidEndDecelerating(ScrollView&)
{
    strip().requestVisibleImages(0, 0, 0);
    setKnobsInteractive(true);
    m_centerLine->setPositionFraction(m_scroller->contentOffset().x / strip().frame().size.width);
    playheadSettled();
}

Point TimelineContainerCore::midpoint(Point a, Point b)
{
    return { (a.x + b.x) / 2, (a.y + b.y) / 2 };
}

double TimelineContainerCore::distance(Point a, Point b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

void TimelineContainerCore::pinchBegan()
{
    // Markers never move with the width, so a timeline whose scroller takes one
    // finger only never zooms, whichever of its views the fingers are on.
    if (!m_scroller->multipleTouchEnabled || allTouches.size() < 2)
        return;
    // Zoom levels need a strip with a width; two fingers on the same spot give no
    // distance to scale by.
    const double stripWidth = m_scroller->contentSize().width - bounds().size.width;
    const Point p1 = allTouches[0]->locationInView(this);
    const Point p2 = allTouches[1]->locationInView(this);
    const double startDistance = distance(p1, p2);
    if (!hasAsset() || !(strip().maxWidth > 0) || !(stripWidth > 0) || !(startDistance > 0))
        return;
    pinching = true;
    m_scroller->setScrollEnabled(false);
    const Point centre = midpoint(p1, p2);
    pinchStartDistance = startDistance;
    // The span is the strip's left edge and width in container coordinates. In a container 400
    // wide with offset 100 and a strip 500 wide, the edge is at 200 - 100 = 100; a pinch centre at
    // 250 then gives (250 - 100) / 500 = 0.3 of the strip.
    pinchStartContent = { bounds().size.width / 2 - m_scroller->contentOffset().x, stripWidth };
    pinchCenterInContent = (centre.x - pinchStartContent.x) / pinchStartContent.width;
}

// Scales from the width at the start of the pinch, not from the last step, so the bending in
// detentWidth does not build up over successive moves.
void TimelineContainerCore::pinchMoved()
{
    if (allTouches.size() < 2 || m_settling)
        return;
    const Point p1 = allTouches[0]->locationInView(this);
    const Point p2 = allTouches[1]->locationInView(this);
    const Point centre = midpoint(p1, p2);
    const double fingerWidth = distance(p1, p2) / pinchStartDistance * pinchStartContent.width;
    FrameImagesCore& frames = strip();
    const double width = detentWidth(fingerWidth, frames.minWidth, frames.maxWidth);
    // The strip point under the pinch centre at the start stays under the fingers'
    // centre now; the offset goes first, then the width.
    m_scroller->setContentOffset({ bounds().size.width / 2 - (centre.x - width * pinchCenterInContent), m_scroller->contentOffset().y });
    m_scroller->setStripWidth(width);
    frames.recomputeLayers();
    frames.requestVisibleImages(2, 0, 0);
    m_centerLine->setPositionFraction(m_scroller->contentOffset().x / frames.frame().size.width);
    trimView().layoutKnobs();
}

void TimelineContainerCore::pinchEnded()
{
    // The last finger lifting while the zoom settles ends nothing more.
    if (m_settling)
        return;
    // Set before the animation starts. pinching also stays true until completion, so moves in
    // between reach pinchMoved, which ignores them, and cannot start a new pinch.
    m_settling = true;
    FrameImagesCore& frames = strip();
    frames.requestVisibleImages(0, 1, 0);
    const double width = frames.frame().size.width;
    const double snapped = snappedWidth(width, frames.maxWidth);
    // The end keeps the play-head's fraction, not the pinch centre.
    const double offset = scaledOffset(width, m_scroller->contentOffset().x, snapped);
    std::weak_ptr<TimelineContainerCore> weakSelf = std::static_pointer_cast<TimelineContainerCore>(shared_from_this());
    // The first block captures locals by reference and so must run before this function returns.
    // The completion may run later, so it holds the container weakly and gives up if it is gone.
    ViewAnimation::animate(
        kPinchSettleDuration, 0, TimingCurve::easeOut(),
        [&] {
            m_scroller->resizeStrip(snapped, false);
            m_scroller->setContentOffset({ offset, m_scroller->contentOffset().y });
            frames.recomputeLayers();
            trimView().layoutKnobs();
        },
        [weakSelf](bool) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            self->pinching = false;
            self->m_settling = false;
            self->m_scroller->setScrollEnabled(true);
        });
    frames.updateTimeTolerance();
    m_centerLine->setPositionFraction(m_scroller->contentOffset().x / frames.frame().size.width);
    // Scroll callbacks during the zoom lock the knobs, and no drag or deceleration need follow to
    // unlock them.
    setKnobsInteractive(true);
    if (auto main = mainView.lock())
        main->sendVideoTimelineMoved();
    // A marker added next must stand under the play-head the zoom left.
    playheadSettled();
}

double TimelineContainerCore::scaledOffset(double oldWidth, double offset, double newWidth)
{
    return offset / oldWidth * newWidth;
}

// Duplicates are skipped in both lists because pinch decisions depend on the number of fingers.
// One finger on the scroller and one on the ruler add up to two in allTouches.
void TimelineContainerCore::touchesBeganIn(TouchSet& ownList, const TouchSet& touches)
{
    for (const auto& touch : touches) {
        if (std::find(ownList.begin(), ownList.end(), touch) == ownList.end())
            ownList.push_back(touch);
        if (std::find(allTouches.begin(), allTouches.end(), touch) == allTouches.end())
            allTouches.push_back(touch);
    }
}

void TimelineContainerCore::touchesMovedIn()
{
    // A third finger pauses the zoom without ending it. The pinch starts on the first move with
    // two fingers down, not when the second one lands.
    if (allTouches.size() != 2)
        return;
    if (pinching)
        pinchMoved();
    else
        pinchBegan();
}

// A touch that is not in the list is ignored.
static void removeFirst(TouchSet& list, const std::shared_ptr<Touch>& touch)
{
    auto it = std::find(list.begin(), list.end(), touch);
    if (it != list.end())
        list.erase(it);
}

void TimelineContainerCore::touchesEndedIn(TouchSet& ownList, const TouchSet& touches)
{
    for (const auto& touch : touches) {
        removeFirst(ownList, touch);
        removeFirst(allTouches, touch);
    }
    // Tested after the whole batch is removed, so two fingers lifting together end the pinch once.
    // With two or more still down it goes on.
    if (pinching && allTouches.size() <= 1)
        pinchEnded();
}

void TimelineContainerCore::touchesCancelledIn(TouchSet& ownList, const TouchSet& touches)
{
    for (const auto& touch : touches) {
        removeFirst(ownList, touch);
        removeFirst(allTouches, touch);
    }
    // Unlike a normal lift, a cancellation ends the pinch however many fingers are left.
    if (pinching)
        pinchEnded();
}
