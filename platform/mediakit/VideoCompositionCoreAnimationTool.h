#pragma once

// Puts layers over exported video (the post-processing form): each frame a video
// composition renders is drawn into the video layer, and the parent layer's tree is
// drawn over it at that frame's time, media animations included. The parent's
// bounds fill the frame; its sublayers' origin is the bottom-left corner (y up)
// unless the parent is geometry-flipped. Layers belong to the main thread, so the
// tool draws from a copy of the parent's tree taken when it is made (on the main
// thread, just before the export starts); later changes to the layers do not reach
// the export. The frame shows only where the video layer is in that tree.
// Immutable once made; frames may be drawn on any thread.

#include "platform/media/VideoComposition.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerTreeSnapshot.h"

#include <memory>

namespace tov {

class VideoCompositionCoreAnimationTool : public VideoCompositionAnimationTool {
public:
    // Main thread. Null without a parent layer.
    static std::shared_ptr<VideoCompositionCoreAnimationTool> videoCompositionCoreAnimationToolWithPostProcessingAsVideoLayerInLayer(
        const std::shared_ptr<Layer>& videoLayer, const std::shared_ptr<Layer>& parentLayer);

    void drawFrame(uint8_t* pixels, int width, int height, int stride, MediaTime time) const override;
    const LayerTreeSnapshot& snapshot() const { return *m_snapshot; }

private:
    explicit VideoCompositionCoreAnimationTool(std::shared_ptr<const LayerTreeSnapshot> snapshot)
        : m_snapshot(std::move(snapshot))
    {
    }

    const std::shared_ptr<const LayerTreeSnapshot> m_snapshot;
};

} // namespace tov
