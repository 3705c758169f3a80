/*
 * Checks the arithmetic that turns a screen's width and scale into thumbnail and request sizes.
 * Each test configures its own metrics object, sets a column count where a thumbnail is needed,
 * and compares the results with values worked out by hand. The object keeps its state between
 * calls, and the tests for bad input rely on that to see that earlier values survive.
 */
#include "picker/service/FenwaPickerScreenMetrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(FenwaPickerScreenMetrics, PhonesAndTabletsDrawAtTheirOwnScaleAndAGridSizesTheThumbnail)
{
    struct Case {
        double screenWidth;
        double devicePixelScale;
        int64_t columns;
        double scale;
        double pixelScale;
        tov::Size thumbnail;
    };
    const Case cases[] = {
        { 390, 3, 4, 2, 3, { 181, 181 } }, // 2 x ((390 - 12) / 4 - 4)
        { 700, 2, 4, 2, 2, { 336, 336 } }, // 700 points is still a phone
        { 768, 2, 4, 1.5, 2, { 277.5, 277.5 } }, // 1.5 x ((768 - 12) / 4 - 4)
        { 390, 0, 3, 2, 2, { 244, 244 } }, // a device without a scale counts as 2
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.screenWidth);
        FenwaPickerScreenMetrics metrics;
        // The thumbnail's side is multiplied by the scale chosen here, so the screen is configured
        // before the columns are set.
        metrics.configure(testCase.screenWidth, testCase.devicePixelScale);
        metrics.setColumnCount(testCase.columns, testCase.screenWidth);
        EXPECT_EQ(metrics.referenceWidth(), testCase.screenWidth);
        EXPECT_EQ(metrics.scale(), testCase.scale);
        EXPECT_EQ(metrics.pixelScale(), testCase.pixelScale);
        EXPECT_EQ(metrics.thumbnailSize(), testCase.thumbnail);
    }
}

TEST(FenwaPickerScreenMetrics, NonsenseLeavesTheLastGoodValues)
{
    FenwaPickerScreenMetrics metrics;
    metrics.configure(390, 3);
    metrics.setColumnCount(4, 390);
    // Zero columns would divide by zero, and -2 would give a negative side: 2 x (378 / -2 - 4) =
    // -386. Both are ignored, and the 181 from four columns stays.
    for (const int64_t columns : { int64_t { 0 }, int64_t { -2 } }) {
        metrics.setColumnCount(columns, 390);
        EXPECT_EQ(metrics.thumbnailSize(), (tov::Size { 181, 181 })) << columns << " columns";
    }
    // NaN needs care because every ordered comparison with it is false: a check for "zero or less"
    // alone would let it through.
    for (const double scale : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN() }) {
        metrics.setPixelScale(scale);
        EXPECT_EQ(metrics.pixelScale(), 3) << scale;
    }
}

TEST(FenwaPickerScreenMetrics, ATabletAsksForWiderRequestsAtItsOwnScale)
{
    FenwaPickerScreenMetrics metrics;
    metrics.configure(1024, 2);
    metrics.setColumnCount(6, 1024);
    const tov::Size thumbnail = metrics.thumbnailSize(); // 1.5 x (1012 / 6 - 4) = 247
    ASSERT_EQ(thumbnail, (tov::Size { 247, 247 }));
    struct Case {
        double width;
        double maxWidth;
        tov::Size expected;
    };
    // Widths below the preview's maximum are thumbnail requests: square, at the device's scale of
    // 2, and no smaller than the grid's thumbnail, so 100 gives 200 and is raised to 247. From the
    // maximum on, the drawing scale of 1.5 applies and the height follows the photo: 900 x 3000 /
    // 4000 = 675.
    const Case cases[] = {
        { 100, 600, thumbnail }, // 200 pixels at scale 2 are fewer than the thumbnail's
        { 200, 600, { 400, 400 } },
        { 600, 600, { 900, 675 } }, // the preview's maximum itself: 1.5 x 600 in 4:3
        { 200, 0, { 300, 225 } }, // no preview maximum: no width is a thumbnail
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::to_string(testCase.width) + " max " + std::to_string(testCase.maxWidth));
        EXPECT_EQ(metrics.targetSizeForPhotoWidth(testCase.width, 4000, 3000, testCase.maxWidth), testCase.expected);
    }
    // An asset with no known height is asked square.
    EXPECT_EQ(metrics.targetSizeForPhotoWidth(800, 4000, 0, 600), (tov::Size { 1200, 1200 }));
}

TEST(FenwaPickerScreenMetrics, TheDefaultWidthIsTheReferenceCappedByThePreview)
{
    FenwaPickerScreenMetrics metrics;
    metrics.configure(390, 3);
    EXPECT_EQ(metrics.defaultPhotoWidth(0), 390) << "no maximum caps nothing";
    EXPECT_EQ(metrics.defaultPhotoWidth(300), 300);
    EXPECT_EQ(metrics.defaultPhotoWidth(600), 390);
    metrics.setReferenceWidth(207);
    // The new reference of 207 is below the maximum of 300, so now the reference decides; with 390
    // it was the maximum.
    EXPECT_EQ(metrics.defaultPhotoWidth(300), 207);
}

}
