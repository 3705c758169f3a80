/*
 * Checks how a recommended video bit rate in kbps is computed and how it shapes the list of
 * options. The formula is tested first, for the built-in H.264 table and for the HEVC function,
 * which can be installed as a callback. The loader tests then follow the result into the
 * recommended value, the selection and the option list, including the fallback to the source's own
 * rate. Reloads and unusable callback answers come last.
 */
#include "compression/engine/ZKCompressVideoBitRateEmslParameter.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

std::string describe(double width, double height, int64_t frameRate)
{
    std::ostringstream out;
    out << width << "x" << height << "@" << frameRate;
    return out.str();
}

} // namespace

TEST(ZKCompressVideoBitRateEmslParameter, RecommendsKbpsByShortSideStepForH264AndHevc)
{
    // Expected values are the design's formula, factor × (pixels × fps) / 1000, with
    // the factors as single-precision constants.
    struct Case {
        // The factor falls as the short side grows. 720 × 1280 at 25 fps is 23,040 thousand pixels
        // per second: × 0.072 gives 1658.88 for H.264 and × 0.05 gives 1152 for HEVC. At 1080 ×
        // 1920 the factors are 0.05 and 0.04. Width and height can be swapped, as the 1280 × 720
        // row shows.
        double width, height;
        int64_t frameRate;
        float h264;
        float hevc;
    } cases[] = {
        { 1080, 1920, 25, 2592.0f, 2073.6f },
        { 720, 1280, 25, 1658.88f, 1152.0f },
        { 1280, 720, 30, 1990.656f, 1382.4f },
        { 240, 426, 30, 429.408f, 276.048f },
        { 360, 640, 30, 829.44f, 552.96f },
        { 480, 854, 30, 1229.76f, 860.832f },
        { 1440, 2560, 30, 4423.68f, 3317.76f },
        { 2160, 3840, 30, 7464.96f, 4976.64f },
        { 4320, 7680, 30, 19906.56f, 9953.28f },
        // No usable size: priced as 777,600 pixels at 0.0714 for H.264; HEVC has no
        // such fallback.
        { 0, 0, 25, 1388.016f, 0.0f },
        { 2, 2, 25, 1388.016f, 0.009f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(describe(c.width, c.height, c.frameRate));
        auto parameter = ZKCompressVideoBitRateEmslParameter::create();
        // The factors are single-precision, so the products are compared with a small tolerance,
        // not bit for bit.
        EXPECT_FLOAT_EQ(parameter->calculateRecommendedBitrateForResolutionFrameRate({ c.width, c.height }, c.frameRate), c.h264);
        // The argument order differs from the call above: frame rate first, then width and height.
        // The callback has this order too, which is why the function can be assigned to it
        // directly.
        EXPECT_FLOAT_EQ(ZKCompressVideoBitRateEmslParameter::hevcRecommendedBitrate(c.frameRate, c.width, c.height), c.hevc);
        parameter->customRecommendedBitrate = ZKCompressVideoBitRateEmslParameter::hevcRecommendedBitrate;
        float withBlock = parameter->calculateRecommendedBitrateForResolutionFrameRate({ c.width, c.height }, c.frameRate);
        // A block answering 0 leaves the built-in table in charge.
        EXPECT_FLOAT_EQ(withBlock, c.hevc > 0 ? c.hevc : c.h264);
    }
}

TEST(ZKCompressVideoBitRateEmslParameter, LoaderRecommendsFromTheFormulaOrFallsBackToTheClampedSource)
{
    const std::vector<std::string> sevenRates { "1000", "1500", "2000", "2500", "3000", "4000", "6000" };
    // A usable formula result wins and loses its fraction, so 1658.88 becomes "1658". Otherwise
    // the source rate is used, raised to at least 128 and held to 6000, the highest listed rate:
    // 90 gives 128 and 30000 gives 6000. The original is disabled only when the source lies
    // outside 128 to 25000; both limits themselves are allowed.
    struct Case {
        const char* name;
        std::string source, resolution, frameRate;
        bool hevc;
        std::string recommended;
        bool insertedAtFront;
        bool disabledOriginal;
    } cases[] = {
        { "720p at 25 fps", "10000", "720*1280", "25", false, "1658", true, false },
        { "1080p at 25 fps", "5000", "1080*1920", "25", false, "2592", true, false },
        { "720p at 25 fps, HEVC", "10000", "720*1280", "25", true, "1152", true, false },
        { "fractional frame rate truncated", "10000", "720*1280", "25.9", false, "1658", true, false },
        { "formula result below 128 is not used", "2200", "160*120", "44", false, "2200", true, false },
        { "frame rate below 1 gives no formula", "2200", "720*1280", "0.5", false, "2200", true, false },
        { "no resolution, listed source", "2000", "", "", false, "2000", false, false },
        { "unparsable resolution", "2200", "1280x720", "25", false, "2200", true, false },
        { "source 90 kbps", "90", "", "", false, "128", true, true },
        { "source 8000 kbps", "8000", "", "", false, "6000", false, false },
        { "source 30000 kbps", "30000", "", "", false, "6000", false, true },
        { "source exactly 128", "128", "", "", false, "128", true, false },
        { "source exactly 25000", "25000", "", "", false, "6000", false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parameter = ZKCompressVideoBitRateEmslParameter::create();
        // The callback must be in place before the load, which computes the recommendation at
        // once.
        if (c.hevc)
            parameter->customRecommendedBitrate = ZKCompressVideoBitRateEmslParameter::hevcRecommendedBitrate;
        parameter->loadCommonRecommandValuesWithVideoResolutionFrameRate(c.source, c.resolution, c.frameRate);
        EXPECT_EQ(parameter->recommendedValue, c.recommended);
        EXPECT_EQ(parameter->selectedOption, c.recommended);
        // The original keeps the source text as given, even where the recommendation was clamped:
        // "90" stays "90" beside a recommended "128".
        EXPECT_EQ(parameter->originalOption, c.source);
        EXPECT_EQ(parameter->disabledOriginalValue, c.disabledOriginal);
        std::vector<std::string> expectedOptions = sevenRates;
        // A recommendation missing from the seven rates goes to the front, not to its sorted
        // place, so 2200 stands before 1000. One that is already listed, such as 2000, is not
        // added twice.
        if (c.insertedAtFront)
            expectedOptions.insert(expectedOptions.begin(), c.recommended);
        EXPECT_EQ(parameter->supportOptions, expectedOptions);
        EXPECT_TRUE(parameter->isContainOriginalValue);
        EXPECT_TRUE(parameter->isContainCustom);
        EXPECT_EQ(parameter->minValidateValue, 128);
        EXPECT_EQ(parameter->maxValidateValue, 25000);
    }
}

TEST(ZKCompressVideoBitRateEmslParameter, ReloadRebuildsTheListButKeepsARecommendationTheCallerDidNotClear)
{
    auto parameter = ZKCompressVideoBitRateEmslParameter::create();
    parameter->loadCommonRecommandValuesWithVideoResolutionFrameRate("10000", "720*1280", "25");
    // Stands for a user's choice; the reload below replaces it with the recommendation.
    parameter->selectedOption = "3000";

    // Without a usable resolution the old recommendation stands, and the fresh list
    // no longer holds it.
    parameter->loadCommonRecommandValuesWith("2200");
    EXPECT_EQ(parameter->recommendedValue, "1658");
    EXPECT_EQ(parameter->selectedOption, "1658");
    EXPECT_EQ(parameter->supportOptions.front(), "1000");

    // Cleared first, as the pages do, the source value is recommended.
    parameter->recommendedValue.reset();
    parameter->loadCommonRecommandValuesWith("2200");
    EXPECT_EQ(parameter->recommendedValue, "2200");
    EXPECT_EQ(parameter->supportOptions.front(), "2200");
}

TEST(ZKCompressVideoBitRateEmslParameter, ANonFiniteOrZeroCustomAnswerIsNoRecommendation)
{
    // The source is 2200 and the table would give 1658, so the result tells which path was taken.
    // Infinity counts as an answer and keeps the table out, but cannot become a recommendation, so
    // the source is used. NaN is treated like zero or a negative answer.
    struct Case {
        const char* name;
        float answer;
        std::string recommended;
    } cases[] = {
        { "zero: the table applies", 0.0f, "1658" },
        { "negative: the table applies", -5.0f, "1658" },
        { "infinite: no recommendation", std::numeric_limits<float>::infinity(), "2200" },
        { "NaN: the table applies", std::numeric_limits<float>::quiet_NaN(), "1658" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parameter = ZKCompressVideoBitRateEmslParameter::create();
        parameter->customRecommendedBitrate = [answer = c.answer](int64_t, double, double) { return answer; };
        parameter->loadCommonRecommandValuesWithVideoResolutionFrameRate("2200", "720*1280", "25");
        EXPECT_EQ(parameter->recommendedValue, c.recommended);
    }
}
