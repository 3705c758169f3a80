/*
 * Lays a video's thumbnails out along a strip that can be zoomed, and fetches images for the ones
 * near the screen. The slots are counted for the greatest width; at smaller widths they crowd
 * together, so they are divided into layers and only some are shown. A reload builds the views,
 * computes the layers, lays them out and requests images. Answers come back through the main queue
 * and are matched to slots by their time. While an animation runs, a timer repeats the layout with
 * the strip moved into another view.
 */
#include "timeline/FrameImagesCore.h"

#include "platform/foundation/MainThread.h"
#include "timeline/FrameImageCore.h"
#include "timeline/TimelineContainerCore.h"
#include "timeline/TimelineScrollerCore.h"
#include "timeline/VideoTimelineCore.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Timer.h"
#include "platform/media/AssetTrack.h"
#include "platform/ui/ViewAnimation.h"

#include <algorithm>
#include <cmath>

using namespace tov;

namespace {

// Without a video track the thumbnails keep these proportions.
constexpr Size kNoTrackSize { 640, 480 };
// A stored image is fetched again once the tolerance has shrunk by more than this.
constexpr double kRefetchFactor = 1.2;
// Images are decoded at most this much larger than their view.
constexpr double kImageScale = 1.5;
constexpr double kFadeInDuration = 0.2;
constexpr double kFadeOutDuration = 0.5;
constexpr double kAnimationInterval = 0.01;

}

FrameImagesCore::FrameImagesCore(const TimelineFamily& family)
    : m_family(family)
{
    setScrollEnabled(false);
    userInteractionEnabled = false;
    contentInsetAdjustmentBehavior = ScrollViewContentInsetAdjustment::Never;
    showsHorizontalScrollIndicator = false;
    showsVerticalScrollIndicator = false;
    setBackgroundColor(Color::fromHSB(0, 0, 0, 0.02));
}

bool FrameImagesCore::hasAsset() const
{
    auto main = mainView.lock();
    return main && main->asset && main->duration > 0;
}

std::optional<double> FrameImagesCore::videoDuration() const
{
    auto main = mainView.lock();
    if (!main || !main->asset)
        return std::nullopt;
    // Reads the asset's own length, whereas hasAsset() tests the duration stored in the timeline
    // view; an asset can be set while the latter is still 0.
    return main->asset->duration().seconds();
}

void FrameImagesCore::updateThumbnailSize()
{
    if (!hasAsset())
        return;
    auto main = mainView.lock();
    Size display = kNoTrackSize;
    const auto tracks = main->asset->tracksWithMediaType(MediaType::Video);
    if (!tracks.empty()) {
        const Size turned = tracks.front()->preferredTransform.apply(tracks.front()->naturalSize);
        // A rotating transform can make a side negative: 1920 x 1080 turned by 90 degrees may come
        // out as -1080 x 1920. Only the proportions matter here, so the signs are dropped.
        display = { std::fabs(turned.width), std::fabs(turned.height) };
    }
    const double height = m_family.thumbnailHeight.value_or(frame().size.height);
    if (!(display.height > 0))
        return;
    thumbnailFrameSize = VideoTimelineCore::scaleSizeToHeight(display.width, display.height, height);
}

// How many thumbnails fit side by side into the greatest width, as a fraction: 1000 points at 80
// each give 12.5. A thumbnail width of 0 gives no finite number, which the callers that convert to
// an index check for.
double FrameImagesCore::slotCount() const
{
    return maxWidth / thumbnailFrameSize.width;
}

void FrameImagesCore::buildFrameViews()
{
    m_frameImagesArray.clear();
    m_shown.clear();
    const double slots = slotCount();
    if (!std::isfinite(slots) || slots < 0)
        return;
    // The part slot at the end gets a view of its own: 12.5 slots make 13 views, with indices 0 to
    // 12. They start transparent and fade in with their image.
    const int count = static_cast<int>(std::trunc(slots)) + 1;
    m_frameImagesArray.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto view = makeThumbnailView();
        view->setAlpha(0);
        m_frameImagesArray.push_back(std::move(view));
    }
}

double FrameImagesCore::timeForIndex(int index) const
{
    const auto duration = videoDuration();
    if (!duration)
        return 0;
    // With 12.5 slots over 60 s a slot lasts 4.8 s, so index 5 stands for 24 s.
    return index / slotCount() * *duration;
}

// The inverse of timeForIndex(), by which an answer finds its slot. It rounds to the nearest index
// because a time may lose a little in MediaTime: 23.999 s / 4.8 s is 4.9998, which must still be
// slot 5 and not 4.
std::optional<int> FrameImagesCore::indexForTime(double seconds) const
{
    const auto duration = videoDuration();
    if (!duration)
        return std::nullopt;
    const double value = seconds / (*duration / slotCount());
    if (!std::isfinite(value))
        return std::nullopt;
    const double whole = std::trunc(value);
    return static_cast<int>(whole) + (value - whole >= 0.5 ? 1 : 0);
}

// Works at the strip's present width: 12.5 slots on 500 points put x = 430 at 10.75, hence slot
// 11. An exact half goes down here, while indexForTime() takes it up.
int FrameImagesCore::slotAtPosition(double x) const
{
    const double value = slotCount() * x / frame().size.width;
    if (!std::isfinite(value))
        return 0;
    const double whole = std::trunc(value);
    return static_cast<int>(whole) + (value - whole > 0.5 ? 1 : 0);
}

double FrameImagesCore::xForIndex(int index) const
{
    return frame().size.width * index / slotCount();
}

// Chooses slots by powers of two. With a greatest width of 1000, a strip of 250 and 13 views,
// log2(2000 / 251) is 2.99, so the step is 4. Upon becomes 0, 4, 8, 12; below 2, 6, 10; deep the
// odd slots 1 to 11, which are also the hidden ones. At full width the 1 added to the divisor
// keeps the logarithm just under 1, so the step is 1 and all slots are upon.
FrameImagesCore::Layers FrameImagesCore::computeLayers() const
{
    Layers layers;
    const int count = static_cast<int>(m_frameImagesArray.size());
    const double level = std::log2(2 * maxWidth / (frame().size.width + 1));
    const double exponent = std::trunc(level);
    // The cap at 30 keeps the power within an int; a negative or infinite level ends up as step 0
    // and thus as empty layers.
    const int step = exponent < 0 || !std::isfinite(exponent) ? 0 : static_cast<int>(std::exp2(std::min(exponent, 30.0)));
    if (step < 1 || maxWidth == 0 || count == 0)
        return layers;
    const int c = (count - 1) / step;
    for (int i = 0; i <= c; ++i)
        layers.upon.insert(step * i);
    if (step != 1 && c > 0) {
        for (int j = 0; j <= c - 1; ++j)
            layers.below.insert(step / 2 + step * j);
    }
    std::set<int> shown = layers.upon;
    shown.insert(layers.below.begin(), layers.below.end());
    // Deep slots lie a quarter step after the shown ones and are fetched ahead for a later zoom.
    // The last shown slot gets none, which keeps the indices within the views.
    if (step >= 4) {
        const int largest = *shown.rbegin();
        for (int a : shown) {
            if (a < largest)
                layers.deep.insert(a + step / 4);
        }
    }
    for (int i = 0; i < count; ++i) {
        if (!shown.count(i))
            layers.hidden.insert(i);
    }
    return layers;
}

// The size has to be brought up to date first, since the layout places and measures the views with
// it; the layout comes last because it reads the four sets.
void FrameImagesCore::recomputeLayers()
{
    updateThumbnailSize();
    Layers layers = computeLayers();
    uponFrames = std::move(layers.upon);
    belowFrames = std::move(layers.below);
    hiddenFrames = std::move(layers.hidden);
    deepFrames = std::move(layers.deep);
    layoutFrames();
}

// The strip starts half a scroller width in, so the content offset is the strip position at the
// middle of the screen. The range reaches half a width plus one thumbnail to either side, and one
// more slot on the left. Without views the upper end is -1, an empty range.
std::pair<int, int> FrameImagesCore::visibleIndexRange() const
{
    auto scroller = parentScroller.lock();
    const double width = scroller ? scroller->frame().size.width : 0;
    const double offset = scroller ? scroller->contentOffset().x : 0;
    const double tw = thumbnailFrameSize.width;
    const int count = static_cast<int>(m_frameImagesArray.size());
    const int lo = std::max(slotAtPosition(offset - width / 2 - tw) - 1, 0);
    const int hi = std::min(slotAtPosition(offset + width / 2 + tw), count - 1);
    return { lo, hi };
}

void FrameImagesCore::layoutFrames()
{
    if (animating) {
        auto scroller = parentScroller.lock();
        auto main = mainView.lock();
        if (scroller && main) {
            // During the animation the strip lies outside the scroller and does not move with it.
            // Its place is therefore worked out from the presentation bounds, which hold what is
            // on screen now rather than the animation's end value.
            Rect stripFrame = frame();
            stripFrame.origin = { scroller->frame().size.width * 0.5 - scroller->layer()->presentationBounds().origin.x,
                scroller->frame().origin.y + scroller->measureHeight };
            setFrame(stripFrame);
            auto holder = main->timelineView()->viewForAnimate();
            if (superview() != holder)
                holder->addSubview(shared_from_this());
        }
    }
    const auto [lo, hi] = visibleIndexRange();
    const int count = static_cast<int>(m_frameImagesArray.size());
    const Size size = thumbnailFrameSize;
    // Below views first, then upon views above them.
    std::vector<FrameImageCore*> wanted;
    for (const std::set<int>* layer : { &belowFrames, &uponFrames }) {
        for (int i : *layer) {
            if (i < 0 || i >= count)
                continue;
            FrameImageCore& view = *m_frameImagesArray[i];
            if (i >= lo && i <= hi) {
                view.setFrame({ xForIndex(i), 0, size.width, size.height });
                wanted.push_back(&view);
            } else if (view.superview().get() == this) {
                view.removeFromSuperview();
            }
        }
    }
    // Slots that were shown at another zoom may still be attached. Deep slots are among the hidden
    // ones, so they can hold an image without being on screen.
    for (int i : hiddenFrames) {
        if (i >= 0 && i < count && m_frameImagesArray[i]->superview().get() == this)
            m_frameImagesArray[i]->removeFromSuperview();
    }
    // Re-stacking every view on every scroll step would reorder the layer tree each
    // frame; it is only done when the set or its order changed.
    const bool unchanged = wanted == m_shown
        && std::all_of(wanted.begin(), wanted.end(), [this](FrameImageCore* view) { return view->superview().get() == this; });
    // Adding a view that is already a child moves it to the front, so going through the list once
    // in order puts the upon views above the below views.
    if (!unchanged) {
        for (FrameImageCore* view : wanted)
            addSubview(view->shared_from_this());
    }
    // These are plain pointers, valid only while the array owns the views, so whoever empties the
    // array must empty this list too.
    m_shown = std::move(wanted);
}

void FrameImagesCore::queueSlot(int index, std::vector<MediaTime>& batch)
{
    if (requesting.count(index) || index >= static_cast<int>(m_frameImagesArray.size()) || index < 0)
        return;
    const FrameImageCore& view = *m_frameImagesArray[index];
    // An image fetched at a tolerance of 6 s is fetched again once the present tolerance falls
    // below 6 / 1.2 = 5 s. Small zoom steps therefore cause no new requests.
    const bool needed = !view.image() || (view.tolerance && kRefetchFactor * timeTolerance.seconds() < *view.tolerance);
    if (!needed)
        return;
    batch.push_back(MediaTime::makeWithSeconds(timeForIndex(index), preferredTimescale));
    // Marks the slot until its answer arrives, so that scrolling does not request the same image
    // again and again.
    requesting.insert(index);
}

void FrameImagesCore::requestVisibleImages(int depth, float margin, float)
{
    TOV_ASSERT_MAIN_THREAD("FrameImagesCore::requestVisibleImages");
    const auto [lo, hi] = visibleIndexRange();
    const int span = hi - lo;
    // The margin is a multiple of the visible span: a span of 10 and a margin of 2 let the upon
    // layer reach 20 slots past either end.
    const int m = static_cast<int>(static_cast<float>(span) * margin);
    std::vector<MediaTime> batch;
    auto queueWindow = [&](const std::set<int>& slots, int extra) {
        for (int i : slots) {
            if (i >= lo - extra && i <= hi + extra)
                queueSlot(i, batch);
        }
    };
    queueWindow(uponFrames, m);
    if (depth >= 1) {
        // The lower layers get narrower windows. For a span of 10 and m = 20 this is 10 - 7 = 3
        // extra slots, and for the deep layer 4 - 4 = 0. With a small margin the value turns
        // negative and the window shrinks inside the visible range, down to nothing.
        const int e1 = static_cast<int>(std::trunc(m / 2.0)) - static_cast<int>(0.7f * static_cast<float>(span));
        queueWindow(belowFrames, e1);
    }
    if (depth >= 2) {
        const int e2 = static_cast<int>(0.2f * static_cast<float>(m)) - static_cast<int>(0.4f * static_cast<float>(span));
        queueWindow(deepFrames, e2);
    }
    // The source answers in the batch's order: what is on screen first, the margins
    // after it, each part in slot order.
    std::stable_partition(batch.begin(), batch.end(), [&](const MediaTime& time) {
        const auto index = indexForTime(time.seconds());
        return index && *index >= lo && *index <= hi;
    });
    if (!batch.empty())
        generateImages(std::move(batch));
}

void FrameImagesCore::generateImages(std::vector<MediaTime> times)
{
    if (!hasAsset() || !imageSourceFactory)
        return;
    auto main = mainView.lock();
    const Size size = thumbnailFrameSize;
    FrameImageSource::Settings settings { { kImageScale * size.width, kImageScale * size.height }, timeTolerance };
    std::shared_ptr<FrameImageSource> source = imageSourceFactory(main->asset, settings);
    if (!source)
        return;
    // Entered before generate() is called, with the number of answers to expect. The entry keeps
    // the source alive, and within reach of cancelImageRequests(), until the last answer.
    m_sources.push_back({ source, times.size() });
    std::weak_ptr<FrameImagesCore> weakSelf = std::static_pointer_cast<FrameImagesCore>(shared_from_this());
    // The address serves only to find the entry again and is never followed. The weak pointer lets
    // the strip go away while images are still being decoded.
    const FrameImageSource* key = source.get();
    // Answers come on the source's thread; only the main queue touches the views.
    source->generate(std::move(times), [weakSelf, key](MediaTime requested, std::shared_ptr<Image> image) {
        DispatchQueue::main()->async([weakSelf, key, requested, image = std::move(image)]() mutable {
            if (auto self = weakSelf.lock())
                self->answerArrived(key, requested, std::move(image));
        });
    });
}

void FrameImagesCore::answerArrived(const FrameImageSource* key, MediaTime requested, std::shared_ptr<Image> image)
{
    const double seconds = requested.seconds();
    if (image)
        setFrameImage(std::move(image), seconds);
    // The slot is freed with or without an image, so a failed or cancelled time can be requested
    // again later.
    if (auto index = indexForTime(seconds))
        requesting.erase(*index);
    auto it = std::find_if(m_sources.begin(), m_sources.end(), [key](const PendingSource& pending) { return pending.source.get() == key; });
    if (it != m_sources.end() && --it->unanswered == 0)
        m_sources.erase(it);
}

void FrameImagesCore::setFrameImage(std::shared_ptr<Image> image, double seconds)
{
    TOV_ASSERT_MAIN_THREAD("FrameImagesCore::setFrameImage");
    const auto index = indexForTime(seconds);
    // An answer can arrive after a reload has left fewer views; an index outside them is dropped.
    if (!index || *index < 0 || *index >= static_cast<int>(m_frameImagesArray.size()))
        return;
    auto view = m_frameImagesArray[*index];
    view->setImage(std::move(image));
    // Kept for queueSlot(), which compares it with the tolerance of a later zoom.
    view->tolerance = timeTolerance.seconds();
    ViewAnimation::animate(kFadeInDuration, 0, TimingCurve::easeOut(), [&] { view->setAlpha(1); });
}

void FrameImagesCore::cancelImageRequests()
{
    // Cancelled times still answer (without an image), which frees their slots.
    for (const auto& pending : m_sources)
        pending.source->cancel();
}

// The array lets go of the views at once, while those on screen stay attached to the strip until
// their fade has ended. The next build therefore makes new views instead of reusing these.
void FrameImagesCore::clearFrames()
{
    for (const auto& view : m_frameImagesArray) {
        ViewAnimation::animate(
            kFadeOutDuration, 0, TimingCurve::easeOut(), [&] { view->setAlpha(0); },
            [weakView = std::weak_ptr<FrameImageCore>(view)](bool) {
                // Held weakly: the animation lives in the view's own layer.
                auto view = weakView.lock();
                if (!view)
                    return;
                view->setImage(nullptr);
                view->removeFromSuperview();
                view->tolerance.reset();
            });
    }
    m_frameImagesArray.clear();
    m_shown.clear();
}

void FrameImagesCore::updateTimeTolerance()
{
    const auto duration = videoDuration();
    if (!hasAsset() || !duration)
        return;
    // Two thumbnail widths' worth of time at the current zoom.
    timeTolerance = MediaTime::makeWithSeconds(thumbnailFrameSize.width / frame().size.width * *duration * 2, preferredTimescale);
}

// The order matters. Old views must start fading before the build empties the array, old requests
// must be cancelled before new ones join the same list, and the layers need the new number of
// views. Depth 0 fetches the upon layer only.
void FrameImagesCore::reloadFrames()
{
    TOV_ASSERT_MAIN_THREAD("FrameImagesCore::reloadFrames");
    clearFrames();
    cancelImageRequests();
    buildFrameViews();
    recomputeLayers();
    requestVisibleImages(0, 2, 0);
}

void FrameImagesCore::startAnimating()
{
    animating = true;
    layoutFrames();
    // A second start replaces the running timer instead of adding another beside it.
    if (animationTimer)
        animationTimer->invalidate();
    auto self = std::static_pointer_cast<FrameImagesCore>(shared_from_this());
    animationTimer = Timer::scheduledTimer(kAnimationInterval, self, &FrameImagesCore::animateTimerFired, true);
}

void FrameImagesCore::stopAnimating()
{
    if (animationTimer)
        animationTimer->invalidate();
    // Must be cleared before the layout at the end, which would otherwise move the strip straight
    // back into the animation's view.
    animating = false;
    if (auto scroller = parentScroller.lock()) {
        Rect stripFrame = frame();
        // Back inside the scroller the strip starts at half its width again, the place
        // visibleIndexRange() counts from.
        stripFrame.origin = { scroller->frame().size.width * 0.5, scroller->measureHeight };
        setFrame(stripFrame);
        scroller->addSubview(shared_from_this());
    }
    layoutFrames();
}

void FrameImagesCore::animationTick()
{
    if (animating)
        layoutFrames();
}

void FrameImagesCore::animateTimerFired(Timer&)
{
    animationTick();
}
