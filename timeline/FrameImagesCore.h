#pragma once

// The band of thumbnails along a timeline's time axis, shared by both families. Its
// width is the zoom width; it divides the video into slots (edge to edge at the
// maximum zoom) and, zoomed out, shows every F-th slot on top, the half-way slots
// behind them, keeps the quarter-way ones loaded and takes the rest out. Thumbnails
// come from an image source per batch, only near the visible part, with a tolerance of
// two thumbnail widths; answers hop to the main queue, which only stores them.
// Main thread only, apart from the sources' own work.

#include "timeline/FrameImageSource.h"
#include "timeline/TimelineFamily.h"

#include "platform/media/MediaTime.h"
#include "platform/ui/ScrollView.h"

#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tov {
class Image;
class Timer;
}

class FrameImageCore;
class TimelineScrollerCore;
class VideoTimelineCore;

class FrameImagesCore : public tov::ScrollView {
public:
    struct Layers {
        std::set<int> upon;
        std::set<int> below;
        std::set<int> hidden;
        std::set<int> deep;
    };

    std::weak_ptr<VideoTimelineCore> mainView;
    const std::vector<std::shared_ptr<FrameImageCore>>& frameImagesArray() const { return m_frameImagesArray; }
    tov::Size thumbnailFrameSize { 640, 480 };
    static constexpr int32_t preferredTimescale = 100;
    tov::MediaTime timeTolerance { tov::MediaTime::make(1000, 100) };
    double maxWidth { 0 };
    double minWidth { 0 };
    std::weak_ptr<TimelineScrollerCore> parentScroller;
    std::shared_ptr<tov::Timer> animationTimer;
    bool animating { false };
    // Slot sets, visited in ascending order.
    std::set<int> uponFrames;
    std::set<int> belowFrames;
    std::set<int> deepFrames;
    std::set<int> hiddenFrames;
    std::set<int> requesting;
    // Makes the source of each batch; the platform's image generator unless a test
    // puts in its own.
    FrameImageSource::Factory imageSourceFactory { FrameImageSource::makeGenerators() };

    void reloadFrames();
    void startAnimating();
    void stopAnimating();
    void animationTick();
    void recomputeLayers();
    void layoutFrames();
    double xForIndex(int index) const;
    Layers computeLayers() const;
    void updateThumbnailSize();
    std::optional<double> videoDuration() const;
    void buildFrameViews();
    double slotCount() const;
    std::optional<int> indexForTime(double seconds) const;
    double timeForIndex(int index) const;
    void cancelImageRequests();
    void clearFrames();
    // depth 0, 1 or 2 (upon, below, deep); margins are single-precision factors.
    void requestVisibleImages(int depth, float margin, float secondMargin);
    std::pair<int, int> visibleIndexRange() const;
    void updateTimeTolerance();
    void generateImages(std::vector<tov::MediaTime> times);
    void setFrameImage(std::shared_ptr<tov::Image> image, double seconds);

    // Sources still answering (each is dropped after its last answer).
    size_t pendingSourceCount() const { return m_sources.size(); }

protected:
    explicit FrameImagesCore(const TimelineFamily& family);
    virtual std::shared_ptr<FrameImageCore> makeThumbnailView() const = 0;

private:
    struct PendingSource {
        std::shared_ptr<FrameImageSource> source;
        size_t unanswered;
    };
    bool hasAsset() const;
    int slotAtPosition(double x) const;
    void queueSlot(int index, std::vector<tov::MediaTime>& batch);
    void animateTimerFired(tov::Timer& timer);
    void answerArrived(const FrameImageSource* source, tov::MediaTime requested, std::shared_ptr<tov::Image> image);

    const TimelineFamily& m_family;
    std::vector<std::shared_ptr<FrameImageCore>> m_frameImagesArray;
    std::vector<PendingSource> m_sources;
    // The thumbnails in the strip after the last layout, in subview order, so that an
    // unchanged set is only moved, not re-stacked.
    std::vector<FrameImageCore*> m_shown;
};
