#pragma once

// The output bit-rate choice in whole kilobits per second ("2000"). Its recommendation
// comes from the resolution and frame rate (a factor per short-side step times pixels
// per second), or from a replacement rule the advanced page installs while HEVC is the
// chosen codec. Main thread only; owned by the parameter set.

#include "compression/engine/ZKCompressVideoEmslParameter.h"
#include "platform/graphics/Geometry.h"

#include <functional>

class ZKCompressVideoBitRateEmslParameter : public ZKCompressVideoEmslParameter {
public:
    // (frame rate, width, height) → recommended kbps; a result of 0 or less means
    // "no opinion" and the built-in table applies.
    using RecommendedBitrateBlock = std::function<float(int64_t frameRate, double width, double height)>;

    static std::shared_ptr<ZKCompressVideoBitRateEmslParameter> create();

    // Bounds of a custom bit rate in kbps.
    int64_t minValidateValue { 0 };
    int64_t maxValidateValue { 0 };
    // Empty: the built-in (H.264) table applies.
    RecommendedBitrateBlock customRecommendedBitrate;

    // The rule the advanced page installs while HEVC is chosen: the same short-side
    // steps as the built-in table with lower factors, and no fallback for a size
    // without pixels.
    static float hevcRecommendedBitrate(int64_t frameRate, double width, double height);

    float calculateRecommendedBitrateForResolutionFrameRate(tov::Size resolution, int64_t frameRate) const;

    // The source bit rate alone: no resolution, no frame rate.
    void loadCommonRecommandValuesWith(const std::string& sourceKbps);
    // Rebuilds the options and selects the recommendation. An existing
    // recommendedValue is kept when the formula gives none.
    void loadCommonRecommandValuesWithVideoResolutionFrameRate(const std::string& sourceKbps,
        const std::string& resolution, const std::string& frameRate);
};
