#pragma once

// The range selector laid over the trim screen's strip of frames: two handles 10
// points wide, 4-point white lines along the top and bottom of the chosen range, and
// an indicator line that runs across the range while it plays. Dragging a handle moves
// that edge of cropRect, never closer to the other than one second of the strip and
// never into the 50-point margins; a touch within 10 points of a handle takes it,
// anything else falls through to the strip below.
// Main thread only; the trim screen holds it; the delegate is held weakly.

#include "picker/screens/FenwaVideoEditViewDelegate.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>

namespace tov {
class GestureRecognizer;
class ImageView;
class PanGestureRecognizer;
}

class FenwaVideoEditView : public tov::View {
public:
    // The strip starts 50 points in from each side; the handles stand just outside the range.
    static constexpr double kMargin = 50;
    static constexpr double kHandleWidth = 10;
    static constexpr double kLineThickness = 4;
    // How far beyond a handle a touch still takes it.
    static constexpr double kHandleTouchSlop = 10;

    static std::shared_ptr<FenwaVideoEditView> create(const tov::Rect& frame = {});
    std::string className() const override { return "FenwaVideoEditView"; }

    const std::shared_ptr<tov::ImageView>& beginImgView() const { return m_beginImgView; }
    const std::shared_ptr<tov::ImageView>& endImgView() const { return m_endImgView; }
    const std::shared_ptr<tov::View>& indicatorLine() const { return m_indicatorLine; }

    double videoDuration { 0 };
    int64_t maxCropVideoDuration { 0 };
    tov::Rect cropRect() const { return m_cropRect; }
    // Places the handles at the range's edges and redraws its lines.
    void setCropRect(const tov::Rect& cropRect);
    double allImgWidth() const { return m_allImgWidth; }
    // Also sets the minimum range width: one second of the strip.
    void setAllImgWidth(double width);
    double minCropRectWidth() const { return m_minCropRectWidth; }
    std::weak_ptr<FenwaVideoEditViewDelegate> delegate;

    // Runs the indicator from the range's left edge to its right edge in duration seconds.
    void indicatorLineAnimateWithDurationCropRect(double duration, const tov::Rect& cropRect);
    void resetIndicatorLine();

    void layoutSubviews() override;
    void drawRect(tov::GraphicsContext& context, const tov::Rect& rect) override;
    std::shared_ptr<tov::View> hitTest(tov::Point point, const tov::Event* event) override;

protected:
    friend class tov::View;
    FenwaVideoEditView() = default;

private:
    void initSubViews();
    void panGestureAction(tov::GestureRecognizer& recognizer);
    tov::Rect handleTouchArea(const tov::View& handle) const;

    // Main thread only.
    std::shared_ptr<tov::ImageView> m_beginImgView;
    std::shared_ptr<tov::ImageView> m_endImgView;
    std::shared_ptr<tov::View> m_indicatorLine;
    std::shared_ptr<tov::PanGestureRecognizer> m_pan;
    tov::Rect m_cropRect;
    double m_allImgWidth { 0 };
    double m_minCropRectWidth { 0 };
    bool m_cropRectSet { false };
    // The handle being dragged (none, left or right) and the range when the drag began.
    enum class Handle { None,
        Begin,
        End };
    Handle m_dragging { Handle::None };
    tov::Rect m_rectAtDragStart;
};
