#pragma once

// The output resolution choice, written width "*" height ("720*1280"). The seven
// ready-made sizes are written short side first; the source's own size keeps its
// orientation. Main thread only; owned by the parameter set.

#include "compression/engine/ZKCompressVideoEmslParameter.h"
#include "platform/graphics/Geometry.h"

class ZKCompressVideoResolutionEmslParameter : public ZKCompressVideoEmslParameter {
public:
    static std::shared_ptr<ZKCompressVideoResolutionEmslParameter> create();

    // Bounds of a custom width and height in pixels.
    int64_t minWidthValidateValue { 0 };
    int64_t maxWidthValidateValue { 0 };
    int64_t minHeightValidateValue { 0 };
    int64_t maxHeightValidateValue { 0 };

    // "W*H" with both sides at least 1 gives (W, H); anything else, including a
    // missing string, gives (0, 0).
    static tov::Size resolutionSizeFromFormat(const std::string& format);

    // Rebuilds the options from the source size and selects the recommendation: the
    // source size when its short side is at most 720, else "720*1280".
    void loadCommonRecommandValuesWith(tov::Size sourceSize);
};
