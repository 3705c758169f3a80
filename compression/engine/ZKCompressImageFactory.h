#pragma once

// The choices of the batch photo screen: scale and quality option lists with their
// chosen indices and an optional explicit output size, and the number behind each
// choice. Main thread only; owned by the batch photo screen.

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZKCompressImageFactory {
public:
    static std::shared_ptr<ZKCompressImageFactory> create();

    // Explicit output size in pixels; (0, 0) means the scale option applies.
    tov::Size customSize;
    std::vector<std::string> compressDimensions { "100%", "70%", "50%", "30%" };
    int64_t compressDimensionIndex { 1 };
    std::vector<std::string> compressQuality { "9", "8", "6", "4" };
    int64_t compressQualityIndex { 1 };

    // The values behind the options; an index outside 0..3, negative ones included,
    // takes the fallback column.
    // Scale factor of the source size.
    float selectedDimensionValue() const;
    // JPEG quality written.
    float selectedQualityValue() const;
    // Factor of the batch photo screen's size estimate.
    float estimateQualityFactor() const;
    // The same values for any index, for screens that keep their own choice (the
    // single image screen).
    static float dimensionValueForIndex(int64_t index);
    static float qualityValueForIndex(int64_t index);

private:
    ZKCompressImageFactory() = default;
};
