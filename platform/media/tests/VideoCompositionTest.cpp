/*
 * Checks which render sizes VideoComposition::validate() accepts, with one composition that is
 * given each size in turn.
 */
#include "platform/media/VideoComposition.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>

using namespace tov;

namespace {

TEST(VideoComposition, RenderSizesLargerThanAnyEncodedPictureAreInvalid)
{
    VideoComposition composition;
    composition.frameDuration = MediaTime::make(1, 30);
    composition.instructions.push_back({});
    struct Case {
        Size size;
        bool valid;
    };
    // 16000 by 16000 fails although both sides are shorter than the accepted 16888, so the sides
    // alone do not decide. NaN must be refused too.
    const Case cases[] = {
        { { 7680, 4320 }, true },
        { { 16888, 2 }, true },
        { { 16889, 2 }, false },
        { { 16000, 16000 }, false },
        { { 0, 100 }, false },
        { { std::numeric_limits<double>::quiet_NaN(), 100 }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width) + "x" + std::to_string(c.size.height));
        composition.renderSize = c.size;
        EXPECT_EQ(composition.validate().isError(), !c.valid);
    }
}

} // namespace
