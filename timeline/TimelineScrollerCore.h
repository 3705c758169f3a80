#pragma once

// The horizontal scroll view of a timeline container, shared by both families. It
// makes and owns the strip (its content), the ruler and the trim range view, keeps the
// content geometry the time mapping rests on (content = container width + strip
// width, the strip half a container width in) and the fingers down on it. Its touch
// handlers keep the lists and never pass touches on. Main thread only.

#include "timeline/TimelineFamily.h"

#include "platform/ui/ScrollView.h"
#include "platform/ui/Touch.h"

#include <memory>

class FrameImagesCore;
class TimelineContainerCore;
class TimelineMeasureCore;
class TrimRangeCore;

class TimelineScrollerCore : public tov::ScrollView {
public:
    std::weak_ptr<TimelineContainerCore> parentView;
    const std::shared_ptr<FrameImagesCore>& frameImagesView() const { return m_frameImagesView; }
    const std::shared_ptr<TimelineMeasureCore>& measure() const { return m_measure; }
    const std::shared_ptr<TrimRangeCore>& trimView() const { return m_trimView; }
    // One shot: the container drops the next scroll report and clears it.
    bool ignoreScrollViewDidScroll { false };
    double measureHeight { 5 };
    tov::TouchSet allTouches;

    void attachToContainer(const std::shared_ptr<TimelineContainerCore>& container);
    void reloadStrip();
    void setStripWidth(double width);
    void resizeStrip(double width, bool positionStrip);
    void layoutScroller();
    tov::Rect visibleRect() const;
    void scrollToFraction(double fraction);

    void touchesBegan(const tov::TouchSet& touches, const tov::Event& event) override;
    void touchesMoved(const tov::TouchSet& touches, const tov::Event& event) override;
    void touchesEnded(const tov::TouchSet& touches, const tov::Event& event) override;
    void touchesCancelled(const tov::TouchSet& touches, const tov::Event& event) override;

protected:
    TimelineScrollerCore(std::shared_ptr<FrameImagesCore> strip, std::shared_ptr<TimelineMeasureCore> measure,
        std::shared_ptr<TrimRangeCore> trimView);
    void setUp();

private:
    const std::shared_ptr<FrameImagesCore> m_frameImagesView;
    const std::shared_ptr<TimelineMeasureCore> m_measure;
    const std::shared_ptr<TrimRangeCore> m_trimView;
};
