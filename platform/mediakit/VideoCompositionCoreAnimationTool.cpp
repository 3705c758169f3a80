#include "platform/mediakit/VideoCompositionCoreAnimationTool.h"

#include "platform/foundation/MainThread.h"

#include <cstring>
#include <vector>

namespace tov {

std::shared_ptr<VideoCompositionCoreAnimationTool> VideoCompositionCoreAnimationTool::videoCompositionCoreAnimationToolWithPostProcessingAsVideoLayerInLayer(
    const std::shared_ptr<Layer>& videoLayer, const std::shared_ptr<Layer>& parentLayer)
{
    TOV_ASSERT_MAIN_THREAD("VideoCompositionCoreAnimationTool::videoCompositionCoreAnimationToolWithPostProcessingAsVideoLayerInLayer");
    if (!parentLayer)
        return nullptr;
    // Drawn content is kept at twice its size in points, so a layer scaled up over
    // the video (a pop) stays sharp.
    constexpr double kContentScale = 2;
    return std::shared_ptr<VideoCompositionCoreAnimationTool>(
        new VideoCompositionCoreAnimationTool(LayerTreeSnapshot::capture(*parentLayer, videoLayer.get(), kContentScale)));
}

void VideoCompositionCoreAnimationTool::drawFrame(uint8_t* pixels, int width, int height, int stride, MediaTime time) const
{
    // The tree is drawn over the whole picture, so the frame is read from a copy.
    std::vector<uint8_t> frame(size_t(stride) * size_t(height));
    std::memcpy(frame.data(), pixels, frame.size());
    m_snapshot->render({ pixels, width, height, stride }, time.seconds(), { frame.data(), width, height, stride });
}

} // namespace tov
