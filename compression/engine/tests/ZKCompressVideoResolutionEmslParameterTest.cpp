/*
 * Checks two rules of the resolution parameter: how a "width*height" string is turned into a size,
 * and which defaults are loaded for a given source size. Both tests are tables run in one loop,
 * with a scoped trace that names the failing row. The parser is called as a static function, while
 * the defaults are read back from a newly created parameter after its load call.
 */
#include "compression/engine/ZKCompressVideoResolutionEmslParameter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

TEST(ZKCompressVideoResolutionEmslParameter, ParsesOnlyTwoPositiveSidesJoinedByOneStar)
{
    // A double holds 2147483647 exactly, so the row whose side is too large can be compared for
    // plain equality with the clamped value.
    constexpr double kIntMax = std::numeric_limits<int32_t>::max();
    struct Case {
        std::string format;
        tov::Size expected;
    } cases[] = {
        { "720*1280", { 720, 1280 } },
        { "1920*1080", { 1920, 1080 } },
        { " 720* +1280", { 720, 1280 } },
        { "640px*360px", { 640, 360 } },
        { "99999999999*720", { kIntMax, 720 } },
        { "a*b*c", {} },
        { "720*1280*2", {} },
        { "1280x720", {} },
        { "0*720", {} },
        { "720*-1280", {} },
        { "*", {} },
        { "", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.format + "\"");
        // A rejected string must compare equal to a value-initialised size. Text after the digits
        // is dropped ("640px" reads as 640), yet a missing star or a second one rejects the whole
        // string.
        EXPECT_EQ(ZKCompressVideoResolutionEmslParameter::resolutionSizeFromFormat(c.format), c.expected);
    }
}

TEST(ZKCompressVideoResolutionEmslParameter, RecommendsTheSourceUpTo720AndDisablesOriginalOutside2To4096)
{
    const std::vector<std::string> sevenSizes { "2160*3840", "1440*2560", "1080*1920", "720*1280", "540*960", "480*854", "360*640" };
    struct Case {
        tov::Size source;
        std::string original;
        std::string recommended;
        bool disabledOriginal;
    } cases[] = {
        { { 1080, 1920 }, "1080*1920", "720*1280", false },
        { { 640, 360 }, "640*360", "640*360", false },
        { { 720, 720 }, "720*720", "720*720", false },
        { { 721, 1280 }, "721*1280", "720*1280", false },
        { { 4000, 3000 }, "4000*3000", "720*1280", false },
        { { 4320, 7680 }, "4320*7680", "720*1280", true },
        { { 1079.9, 1919.6 }, "1079*1919", "720*1280", false },
        { { 1, 1 }, "1*1", "720*1280", true },
        { { 0, 0 }, "0*0", "720*1280", true },
    };
    // Sources with both sides from 2 to 720, such as 640*360, recommend themselves; the other rows
    // fall back to 720*1280, even landscape 4000*3000. Fractions are cut, not rounded: 1079.9 by
    // 1919.6 becomes "1079*1919".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.original);
        auto parameter = ZKCompressVideoResolutionEmslParameter::create();
        parameter->loadCommonRecommandValuesWith(c.source);
        EXPECT_EQ(parameter->originalOption, c.original);
        EXPECT_EQ(parameter->recommendedValue, c.recommended);
        EXPECT_EQ(parameter->selectedOption, c.recommended);
        EXPECT_EQ(parameter->disabledOriginalValue, c.disabledOriginal);
        // The source's own size is offered through the Original row, never as an option.
        EXPECT_EQ(parameter->supportOptions, sevenSizes);
        EXPECT_TRUE(parameter->isContainOriginalValue);
        EXPECT_TRUE(parameter->isContainCustom);
        EXPECT_EQ(parameter->minWidthValidateValue, 2);
        EXPECT_EQ(parameter->maxHeightValidateValue, 4096);
    }
}
