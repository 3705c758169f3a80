/*
 * Maps option indices to numbers through three fixed columns with one bounds-checked lookup,
 * keeping the written JPEG quality apart from the estimate factor: quality index 1 writes at 0.4
 * but estimates with 0.85.
 */
#include "compression/engine/ZKCompressImageFactory.h"

#include <array>

namespace {

// Four option columns and the fallback for any other index.
struct OptionValues {
    std::array<float, 4> byIndex;
    float other;

    // The range is checked on the signed value before the cast, because -1 cast to size_t would
    // become a huge index.
    float at(int64_t index) const { return index >= 0 && index < 4 ? byIndex[static_cast<size_t>(index)] : other; }
};

constexpr OptionValues kDimensionValues { { 1.0f, 0.7f, 0.5f, 0.3f }, 0.7f };
// The fallback lies above all four listed qualities, so an unknown index costs bytes and not
// picture quality.
constexpr OptionValues kQualityValues { { 0.6f, 0.4f, 0.25f, 0.15f }, 0.8f };
constexpr OptionValues kEstimateFactors { { 0.95f, 0.85f, 0.65f, 0.45f }, 0.8f };

} // namespace

std::shared_ptr<ZKCompressImageFactory> ZKCompressImageFactory::create()
{
    return std::shared_ptr<ZKCompressImageFactory>(new ZKCompressImageFactory);
}

float ZKCompressImageFactory::selectedDimensionValue() const { return kDimensionValues.at(compressDimensionIndex); }

float ZKCompressImageFactory::selectedQualityValue() const { return kQualityValues.at(compressQualityIndex); }

float ZKCompressImageFactory::estimateQualityFactor() const { return kEstimateFactors.at(compressQualityIndex); }

float ZKCompressImageFactory::dimensionValueForIndex(int64_t index) { return kDimensionValues.at(index); }

float ZKCompressImageFactory::qualityValueForIndex(int64_t index) { return kQualityValues.at(index); }
