/*
 * Recommends a bit rate as pixels times frame rate times a factor chosen by the short side, and
 * builds the option list around that figure. The loader parses the resolution and frame-rate
 * strings, asks calculateRecommendedBitrateForResolutionFrameRate, and turns to the source bit
 * rate when no usable figure comes back and none was set before. The built-in rule and the HEVC
 * rule share the step table and kbpsFor, and differ in the factor column and in how they treat a
 * size without pixels.
 */
#include "compression/engine/ZKCompressVideoBitRateEmslParameter.h"

#include "compression/engine/EngineNumbers.h"
#include "compression/engine/ZKCompressVideoResolutionEmslParameter.h"
#include "platform/foundation/MainThread.h"

#include <algorithm>
#include <cmath>

namespace {

// Kilobits per pixel and frame by the short side of the picture; smaller pictures
// need more bits per pixel to look right. The factors are single-precision constants.
struct FactorStep {
    double maxShortSide;
    float h264Factor;
    float hevcFactor;
};

constexpr FactorStep kFactorSteps[] = {
    { 240, 0.14f, 0.09f },
    { 360, 0.12f, 0.08f },
    { 480, 0.10f, 0.07f },
    { 720, 0.072f, 0.05f },
    { 1080, 0.05f, 0.04f },
    { 1440, 0.04f, 0.03f },
    { 2160, 0.03f, 0.02f },
};
constexpr float kH264FactorAbove2160 = 0.02f;
constexpr float kHevcFactorAbove2160 = 0.01f;

// A size without pixels is priced as 1080 × 720 at a middle factor, so a recommendation
// still comes out.
constexpr float kFallbackPixels = 777600;
constexpr float kFallbackFactor = 0.0714f;

// The first step that fits wins, so the table must stay in ascending order: a short side of 720
// takes the 720 row, 721 the 1080 row. Above 2160 the result is null and the caller supplies the
// factor of its own codec.
const FactorStep* stepForShortSide(double shortSide)
{
    for (const auto& step : kFactorSteps) {
        if (shortSide <= step.maxShortSide)
            return &step;
    }
    return nullptr;
}

// The pixel rate is formed in single precision, the rest in double precision.
float kbpsFor(float factor, float pixels, int64_t frameRate)
{
    // For example, 720 × 1280 at 25 fps is 921600 × 25 = 23040000 pixels per second; times 0.072
    // and divided by 1000, that gives about 1658.88 kbps.
    float pixelsPerSecond = pixels * static_cast<float>(frameRate);
    return static_cast<float>(static_cast<double>(factor) * static_cast<double>(pixelsPerSecond) / 1000.0);
}

} // namespace

std::shared_ptr<ZKCompressVideoBitRateEmslParameter> ZKCompressVideoBitRateEmslParameter::create()
{
    return std::shared_ptr<ZKCompressVideoBitRateEmslParameter>(new ZKCompressVideoBitRateEmslParameter);
}

// A zero width or height gives 0 kbps here, which the calling method takes as no opinion, so its
// own fallback price applies.
float ZKCompressVideoBitRateEmslParameter::hevcRecommendedBitrate(int64_t frameRate, double width, double height)
{
    float pixels = static_cast<float>(width * height);
    const FactorStep* step = stepForShortSide(std::min(width, height));
    return kbpsFor(step ? step->hevcFactor : kHevcFactorAbove2160, pixels, frameRate);
}

float ZKCompressVideoBitRateEmslParameter::calculateRecommendedBitrateForResolutionFrameRate(tov::Size resolution, int64_t frameRate) const
{
    float pixels = static_cast<float>(resolution.width * resolution.height);
    float factor;
    // Tiny sizes up to 2 × 2 count as having no pixels too. At 25 fps the fallback comes to about
    // 1388 kbps. Only the built-in price uses these substitutes; a replacement rule still receives
    // the resolution as it was passed in.
    if (pixels <= 4) {
        pixels = kFallbackPixels;
        factor = kFallbackFactor;
    } else {
        const FactorStep* step = stepForShortSide(std::min(resolution.width, resolution.height));
        factor = step ? step->h264Factor : kH264FactorAbove2160;
    }
    if (customRecommendedBitrate) {
        float custom = customRecommendedBitrate(frameRate, resolution.width, resolution.height);
        // NaN fails this comparison and leads to the table, while infinity passes and is caught by
        // the loader's finiteness check.
        if (custom > 0)
            return custom;
    }
    return kbpsFor(factor, pixels, frameRate);
}

void ZKCompressVideoBitRateEmslParameter::loadCommonRecommandValuesWith(const std::string& sourceKbps)
{
    TOV_ASSERT_MAIN_THREAD("ZKCompressVideoBitRateEmslParameter::loadCommonRecommandValuesWith");
    // The empty resolution parses to (0, 0), so the formula is skipped and the source bit rate
    // decides, unless a recommendation is already set.
    loadCommonRecommandValuesWithVideoResolutionFrameRate(sourceKbps, {}, {});
}

void ZKCompressVideoBitRateEmslParameter::loadCommonRecommandValuesWithVideoResolutionFrameRate(const std::string& sourceKbps,
    const std::string& resolution, const std::string& frameRate)
{
    TOV_ASSERT_MAIN_THREAD("ZKCompressVideoBitRateEmslParameter::loadCommonRecommandValuesWithVideoResolutionFrameRate");
    displayName = "kbps";
    std::vector<std::string> options { "1000", "1500", "2000", "2500", "3000", "4000", "6000" };
    originalOption = sourceKbps;
    minValidateValue = 128;
    maxValidateValue = 25000;
    int64_t sourceValue = ZKEngineNumbers::integerValue(sourceKbps);

    // The comparison is by exact text: "1658" goes in front of "1000", while "2000" is already
    // listed and leaves the list unchanged.
    auto insertAtFrontUnlessListed = [&options](const std::string& option) {
        if (std::find(options.begin(), options.end(), option) == options.end())
            options.insert(options.begin(), option);
    };

    tov::Size size = ZKCompressVideoResolutionEmslParameter::resolutionSizeFromFormat(resolution);
    float fps = ZKEngineNumbers::floatValue(frameRate);
    // Both values are needed for the formula. The frame rate is cut to whole frames, so 29.97 is
    // priced as 29.
    if (size != tov::Size {} && fps > 0) {
        float kbps = calculateRecommendedBitrateForResolutionFrameRate(size, ZKEngineNumbers::truncToInt64(fps));
        // A replacement rule may answer anything; a non-finite answer is no answer.
        int64_t rounded = std::isfinite(kbps) ? ZKEngineNumbers::truncToInt64(kbps) : 0;
        // Below 128 kbps no picture survives; such a result is not recommended.
        if (rounded >= minValidateValue) {
            // A usable figure replaces an earlier recommendation. It is cut, not rounded: 1658.88
            // becomes "1658".
            recommendedValue = std::to_string(rounded);
            insertAtFrontUnlessListed(*recommendedValue);
        }
    }
    // The source rate is held within 128 to 6000: 90 gives "128", 900 stays "900" and is added to
    // the list, and 8000 gives "6000".
    if (!recommendedValue) {
        if (sourceValue < 128)
            recommendedValue = "128";
        else if (sourceValue > 6000)
            recommendedValue = "6000";
        else
            recommendedValue = sourceKbps;
        insertAtFrontUnlessListed(*recommendedValue);
    }
    // The Original row has a wider range than the recommendation: a source of 8000 can still be
    // chosen as it is, though "6000" is recommended.
    disabledOriginalValue = sourceValue < minValidateValue || sourceValue > maxValidateValue;
    supportOptions = std::move(options);
    // Each load drops the user's current selection in favour of the recommendation; customOption
    // is left as it was.
    selectedOption = *recommendedValue;
    isContainOriginalValue = true;
    isContainCustom = true;
}
