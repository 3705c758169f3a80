#pragma once

// The small ring that shows how far an iCloud download has come: a white arc, 5
// points wide with round caps and a soft shadow, from twelve o'clock clockwise over
// progress x 360 degrees, on a clear background (0 draws nothing, 1 a full circle).
// Main thread only; the grid's cells and the photo preview hold theirs.

#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"

#include <memory>

class ZKOSFenwaProgressIccpView : public tov::View {
public:
    static std::shared_ptr<ZKOSFenwaProgressIccpView> create(const tov::Rect& frame = {});
    std::string className() const override { return "ZKOSFenwaProgressIccpView"; }

    double progress() const { return m_progress; }
    // Stores the value (0...1) and redraws the ring.
    void setProgress(double progress);
    const std::shared_ptr<tov::ShapeLayer>& progressLayer() const { return m_progressLayer; }

    void layoutSubviews() override;
    std::string debugDetails() const override;

protected:
    friend class tov::View;
    ZKOSFenwaProgressIccpView();

private:
    // The arc follows the bounds and the progress; drawn by the layer, so rebuilt
    // whenever either changes rather than in a draw pass.
    void updateRing();

    double m_progress { 0 };
    std::shared_ptr<tov::ShapeLayer> m_progressLayer;
};
