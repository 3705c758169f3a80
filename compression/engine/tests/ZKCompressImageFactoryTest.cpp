/*
 * Checks how the image settings turn their two selected indexes into a scale, an encoding quality
 * and a separate factor for estimates, including the fallbacks for indexes outside the lists.
 */
#include "compression/engine/ZKCompressImageFactory.h"

#include <gtest/gtest.h>

TEST(ZKCompressImageFactory, StartsWithTheSecondOptionsAndNoCustomSize)
{
    auto factory = ZKCompressImageFactory::create();
    EXPECT_EQ(factory->compressDimensions, (std::vector<std::string> { "100%", "70%", "50%", "30%" }));
    EXPECT_EQ(factory->compressQuality, (std::vector<std::string> { "9", "8", "6", "4" }));
    EXPECT_EQ(factory->customSize, tov::Size {});
    // Both indexes start at 1, so "70%" gives 0.7 and "8" gives 0.4; the estimate has its own
    // table and gives 0.85.
    EXPECT_EQ(factory->selectedDimensionValue(), 0.7f);
    EXPECT_EQ(factory->selectedQualityValue(), 0.4f);
    EXPECT_EQ(factory->estimateQualityFactor(), 0.85f);
}

TEST(ZKCompressImageFactory, MapsEveryIndexIncludingOutOfRangeOnesToItsValue)
{
    // The fallbacks are not simply the default entries: an index of 4 or -1 gives quality 0.8,
    // while index 1 gives 0.4.
    struct Case {
        int64_t index;
        float dimension;
        float quality;
        float estimate;
    } cases[] = {
        { 0, 1.0f, 0.6f, 0.95f },
        { 1, 0.7f, 0.4f, 0.85f },
        { 2, 0.5f, 0.25f, 0.65f },
        { 3, 0.3f, 0.15f, 0.45f },
        { 4, 0.7f, 0.8f, 0.8f },
        { -1, 0.7f, 0.8f, 0.8f },
    };
    auto factory = ZKCompressImageFactory::create();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        factory->compressDimensionIndex = c.index;
        factory->compressQualityIndex = c.index;
        EXPECT_EQ(factory->selectedDimensionValue(), c.dimension);
        EXPECT_EQ(factory->selectedQualityValue(), c.quality);
        EXPECT_EQ(factory->estimateQualityFactor(), c.estimate);
    }
}
