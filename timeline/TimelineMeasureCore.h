#pragma once

// The time ruler across the top of a timeline container, shared by both families. It
// stays put over the scroller and draws, from the scroller's offset and the strip's
// width, a label every power-of-two seconds (more than 80 points apart), with dots
// at the quarters or a dash at the half when one second is already that wide. Its
// fingers count for the container's pinch. Main thread only.

#include "timeline/TimelineFamily.h"

#include "platform/graphics/Color.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace tov {
class Timer;
}

class FrameImagesCore;
class TimelineContainerCore;
class TimelineScrollerCore;

class TimelineMeasureCore : public tov::View {
public:
    // One label and what stands between it and the next.
    struct Mark {
        double x { 0 };
        std::string text;
        bool dots { false };
    };
    struct Marks {
        // Points between labels and seconds per label.
        double spacing { 0 };
        int secondsPerLabel { 0 };
        std::vector<Mark> marks;
    };

    double unitSize { 100 };
    std::weak_ptr<FrameImagesCore> frameImagesView;
    std::weak_ptr<TimelineScrollerCore> parentScroller;
    std::weak_ptr<TimelineContainerCore> parentView;
    tov::Color stringColor;
    bool animating { false };
    std::shared_ptr<tov::Timer> animationTimer;
    tov::TouchSet allTouches;

    void startAnimating();
    void stopAnimating();
    void animationTick();
    // What drawRuler draws for the rectangle (empty without a strip or its width).
    Marks rulerMarks(const tov::Rect& rect) const;
    // "%02d:%02d" of whole minutes and seconds (minutes never wrap into hours).
    static std::string labelText(double seconds);

    void drawRect(tov::GraphicsContext& context, const tov::Rect& rect) override;
    void touchesBegan(const tov::TouchSet& touches, const tov::Event& event) override;
    void touchesMoved(const tov::TouchSet& touches, const tov::Event& event) override;
    void touchesEnded(const tov::TouchSet& touches, const tov::Event& event) override;
    void touchesCancelled(const tov::TouchSet& touches, const tov::Event& event) override;

protected:
    explicit TimelineMeasureCore(const TimelineFamily& family);

private:
    void animateTimerFired(tov::Timer& timer);

    const TimelineFamily& m_family;
};
