/*
 * Pins the bit-rate arithmetic, the filter thresholds, and the texts, colours and icons of a video
 * cell. Tables of bytes and durations go through FenwaAssetBitRate directly; the cell tests build
 * a model from an asset record and pass it with a byte count to FenwaAssetCellContent::make, whose
 * rate text must follow the same rules. The limits are strict, so the tables place cases exactly
 * on a limit as well as above it.
 */
#include "picker/screens/FenwaAssetBitRate.h"
#include "picker/screens/FenwaAssetCellContent.h"
#include "platform/photos/PhotoAsset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(FenwaAssetBitRate, TheRateIsTheBytesAsBitsOverTheDurationAndOnlyAboveThreeAndAHalfMegabitsIsHigh)
{
    struct Case {
        int64_t bytes;
        double duration;
        std::optional<double> rate;
        bool high;
        const char* text;
    };
    // 10,000,000 bytes x 8 / 20 s is 4,000,000 bit/s, above the limit; 8,750,000 bytes give
    // exactly 3,500,000, which is not high. Zero or negative bytes, and a duration that is zero,
    // negative, NaN or infinite, give no rate at all.
    const Case cases[] = {
        { 10'000'000, 20, 4'000'000, true, "4.0Mbps" },
        { 8'750'000, 20, 3'500'000, false, "3.5Mbps" },
        { 1, 8, 1, false, "1bps" },
        { 0, 20, std::nullopt, false, "" },
        { -1, 20, std::nullopt, false, "" },
        { 5'000'000, 0, std::nullopt, false, "" },
        { 5'000'000, -3, std::nullopt, false, "" },
        { 5'000'000, std::numeric_limits<double>::quiet_NaN(), std::nullopt, false, "" },
        { 5'000'000, std::numeric_limits<double>::infinity(), std::nullopt, false, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " bytes over " << c.duration << " s");
        const auto rate = FenwaAssetBitRate::bitRate(c.bytes, c.duration);
        // Equal presence is asserted first, so past the skip below both optionals hold a value and
        // may be dereferenced.
        ASSERT_EQ(rate.has_value(), c.rate.has_value());
        if (!rate)
            continue;
        EXPECT_DOUBLE_EQ(*rate, *c.rate);
        EXPECT_EQ(FenwaAssetBitRate::isHighBitRate(*rate), c.high);
        EXPECT_EQ(FenwaAssetBitRate::bitRateText(*rate), c.text);
    }
}

TEST(FenwaAssetBitRate, TheRateIsWorkedOutInSinglePrecisionAsTheThresholdsExpect)
{
    // 16,777,217 bits cannot be held in a float: it rounds to 16,777,216.
    const auto rate = FenwaAssetBitRate::bitRate(2'097'152 + 1, 8.0 / 8.0);
    ASSERT_TRUE(rate);
    EXPECT_DOUBLE_EQ(*rate, 16'777'224.0) << "(2,097,153 x 8) as a float";
    EXPECT_EQ(FenwaAssetBitRate::bitRateText(std::numeric_limits<double>::infinity()), "");
}

TEST(FenwaAssetBitRate, TheFilterKeepsOnlyRatesStrictlyAboveItsThreshold)
{
    struct Case {
        int64_t bytes;
        double duration;
        int64_t filter;
        bool kept;
    };
    // Filters 1, 2 and 3 stand for 2, 3 and 5 Mbit/s. 5,000,001 bytes x 8 / 20 s is 2,000,000.4
    // bit/s, just above the first; 7,500,000 and 12,500,000 bytes land exactly on the other two.
    // Missing bytes weigh more than a missing duration: 0 bytes over 0 s is dropped, 1 byte over 0
    // s is kept.
    const Case cases[] = {
        // Exactly 2,000,000 bit/s is not above 2 Mbit/s.
        { 5'000'000, 20, 1, false },
        { 5'000'001, 20, 1, true },
        { 7'500'000, 20, 2, false },
        { 7'500'001, 20, 2, true },
        { 12'500'000, 20, 3, false },
        { 12'500'001, 20, 3, true },
        // All keeps everything, even items without bytes.
        { 0, 20, 0, true },
        { -1, 0, 0, true },
        // No bytes: dropped by every threshold.
        { 0, 20, 1, false },
        { 0, 0, 3, false },
        // Bytes without a usable duration: kept.
        { 1, 0, 3, true },
        { 1, std::numeric_limits<double>::quiet_NaN(), 1, true },
        // An unknown row filters nothing.
        { 0, 20, 9, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " bytes over " << c.duration << " s, filter " << c.filter);
        EXPECT_EQ(FenwaAssetBitRate::passesFilter(c.bytes, c.duration, c.filter), c.kept);
    }
}

// The time text is fixed at "0:20" whatever the duration, so the duration checks show the model's
// text being passed on, while the duration itself feeds the rate.
std::shared_ptr<ZKOSFenwaAssetIccpModel> videoModel(int64_t width, int64_t height, double duration)
{
    tov::AssetRecord record;
    record.localIdentifier = "v";
    record.mediaType = tov::AssetMediaType::Video;
    record.pixelWidth = width;
    record.pixelHeight = height;
    record.duration = duration;
    return ZKOSFenwaAssetIccpModel::modelWithAssetTypeTimeLength(tov::PhotoAsset::create(record, {}),
        FenwaAssetModelMediaType::Video, "0:20");
}

TEST(FenwaAssetCellContent, AVideoCellShowsResolutionSizeDurationAndTheRateInOrangeOnlyAboveTheHighRate)
{
    auto orange = FenwaAssetCellContent::make(*videoModel(1920, 1080, 20), 10'000'000, 0);
    EXPECT_EQ(orange.resolutionText, "1920x1080");
    EXPECT_EQ(orange.fileSizeText, "10.0MB");
    EXPECT_EQ(orange.durationText, "0:20");
    EXPECT_EQ(orange.bitRateText, "4.0Mbps");
    EXPECT_EQ(orange.bitRateColor, FenwaAssetCellContent::highBitRateColor());
    EXPECT_EQ(orange.iconName, "VideoSendIcon");

    // Exactly on the high limit, so the rate is shown but stays white.
    auto white = FenwaAssetCellContent::make(*videoModel(1920, 1080, 20), 8'750'000, 0);
    EXPECT_EQ(white.bitRateText, "3.5Mbps");
    EXPECT_EQ(white.bitRateColor, tov::Color::white());

    // An unreadable size: no size and no rate, but the resolution and duration stay.
    auto unknown = FenwaAssetCellContent::make(*videoModel(0, 1080, 20), 0, 0);
    // The width is 0 here too, and that alone drops the resolution although the height is 1080.
    EXPECT_FALSE(unknown.resolutionText);
    EXPECT_EQ(unknown.fileSizeText, "");
    EXPECT_FALSE(unknown.bitRateText);
    EXPECT_EQ(unknown.durationText, "0:20");

    // A zero duration gives no rate rather than an infinite one.
    EXPECT_FALSE(FenwaAssetCellContent::make(*videoModel(640, 480, 0), 1'000, 0).bitRateText);
}

TEST(FenwaAssetCellContent, TheIconTellsWhetherTheAppCompressedOrSplitTheVideo)
{
    // Of the values tried, 2 and 3 have icons of their own; 4 falls back to the one that 0 and 1
    // get.
    EXPECT_EQ(FenwaAssetCellContent::iconNameForEditType(0), "VideoSendIcon");
    EXPECT_EQ(FenwaAssetCellContent::iconNameForEditType(1), "VideoSendIcon");
    EXPECT_EQ(FenwaAssetCellContent::iconNameForEditType(2), "zkos_eoes_BrimvaledIcon");
    EXPECT_EQ(FenwaAssetCellContent::iconNameForEditType(3), "zkos_eoes_VideoSplitIcon");
    EXPECT_EQ(FenwaAssetCellContent::iconNameForEditType(4), "VideoSendIcon");
}

}
