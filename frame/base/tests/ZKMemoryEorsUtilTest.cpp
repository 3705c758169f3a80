/*
 * Checks how byte counts become text in steps of 1000, and how the disk space queries agree with
 * one another. The size test works from a table, while the space test uses live values of the
 * machine and so asserts relations between results, not fixed numbers.
 */
#include "frame/base/ZKMemoryEorsUtil.h"

#include <gtest/gtest.h>
#include <limits>

TEST(ZKMemoryEorsUtil, SizesReadIn1000BasedUnits)
{
    struct Case {
        uint64_t bytes;
        bool suffix;
        const char* expected;
    };
    // A value moves up a unit only when it exceeds 1000, so 1000 stays in bytes and 1001 becomes
    // 1.00 KB. Without the suffix, 2600 becomes 2.6, rounds to 3 and is padded to three
    // characters.
    const Case cases[] = {
        { 0, true, "0.00 bytes" },
        { 1000, true, "1000.00 bytes" },
        { 1001, true, "1.00 KB" },
        { 1000000, true, "1000.00 KB" },
        { 1500000, true, "1.50 MB" },
        { 150000000, true, "150.00 MB" },
        { 2600, false, "  3" },
        { 999, false, "999" },
        { std::numeric_limits<uint64_t>::max(), true, "18.45 EB" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(ZKMemoryEorsUtil::humanReadableStringFromBytesWithNeedSuffix(c.bytes, c.suffix), c.expected);
    }
}

TEST(ZKMemoryEorsUtil, SpaceChecksFollowTheHomeFileSystem)
{
    const uint64_t free = ZKMemoryEorsUtil::freeDiskSpaceInBytes();
    const uint64_t total = ZKMemoryEorsUtil::totalDiskSpaceInBytes();
    ASSERT_GT(total, 0u);
    EXPECT_LE(free, total);
    EXPECT_TRUE(ZKMemoryEorsUtil::hasEnoughSpaceForConvert(0));
    EXPECT_TRUE(ZKMemoryEorsUtil::hasEnoughSpaceForConvert(1));
    EXPECT_FALSE(ZKMemoryEorsUtil::hasEnoughSpaceForConvert(std::numeric_limits<uint64_t>::max()));
    const float used = ZKMemoryEorsUtil::usedSpaceRatioInFloat();
    EXPECT_GE(used, 0.0f);
    EXPECT_LE(used, 1.0f);
    EXPECT_NE(ZKMemoryEorsUtil::freeDiskSpaceInString().find(' '), std::string::npos);
}
