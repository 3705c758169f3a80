// Where a table's rows are: heights from the delegate, the table and estimates,
// refined by measuring the rows in a band, and kept across an update.

#include "platform/ui/TableViewRowGeometry.h"

#include "platform/ui/TableViewDelegate.h"

#include <gtest/gtest.h>
#include <map>
#include <vector>

using namespace tov;

namespace {

// Geometry is built from a source of callbacks and fixed numbers, then asked for rectangles,
// estimates and the content height. The helpers below turn a nested list of heights into such a
// source, so each test states its rows as plain numbers. Measuring replaces estimates inside a
// visible band and reports how far the content above it moved. An update builds a new geometry and
// carries the measured heights over from the old layout through a mapping of row paths.
constexpr double kWidth = 320;

// Sections of rows with the heights the delegate gives (none: the table's 44).
TableViewRowGeometry::Source sourceOf(const std::vector<std::vector<std::optional<double>>>& heights)
{
    TableViewRowGeometry::Source source;
    source.sections = static_cast<int64_t>(heights.size());
    // The callbacks hold their own copy of the heights, because the source is used after the
    // argument, often a temporary, is gone.
    source.rowsInSection = [heights](int64_t s) { return static_cast<int64_t>(heights[static_cast<size_t>(s)].size()); };
    // The caller sizes the list to the section's row count and this fills it in place. A list of
    // no rows is left alone, which the test of negative counts relies on.
    source.rowHeights = [heights](int64_t s, std::vector<std::optional<double>>& asked) {
        for (size_t r = 0; r < asked.size(); ++r)
            asked[r] = heights[static_cast<size_t>(s)][r];
    };
    source.headerHeight = [](int64_t) { return 0.0; };
    source.footerHeight = [](int64_t) { return 0.0; };
    return source;
}

TableViewRowGeometry automaticRows(int count, double estimate)
{
    auto source = sourceOf({ std::vector<std::optional<double>>(static_cast<size_t>(count), kTableViewAutomaticDimension) });
    source.estimatedRowHeight = estimate;
    TableViewRowGeometry geometry;
    geometry.rebuild(source);
    return geometry;
}

// From the top: table header 0 to 100, header 0 to 128, rows to 172 and 232, an empty footer,
// header 1 to 242, its row to 272, its footer to 277, then 18 points of padding to 295. Section 1
// therefore spans 232 to 277, its header and footer included.
TEST(TableViewRowGeometry, RowsStackUnderTheTableHeaderWithTheirSectionsHeadersAndFooters)
{
    auto source = sourceOf({ { std::nullopt, 60 }, { kTableViewAutomaticDimension } });
    source.estimatedRowHeight = 30;
    source.headerHeight = [](int64_t s) { return s == 0 ? 28.0 : 10.0; };
    source.footerHeight = [](int64_t s) { return s == 0 ? 0.0 : 5.0; };
    source.tableHeaderHeight = 100;
    source.bottomPadding = 18;
    TableViewRowGeometry geometry;
    geometry.rebuild(source);

    const struct {
        IndexPath row;
        Rect expected;
    } rows[] = {
        { { 0, 0 }, Rect(0, 128, kWidth, 44) },
        { { 0, 1 }, Rect(0, 172, kWidth, 60) },
        { { 1, 0 }, Rect(0, 242, kWidth, 30) },
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.row.section * 10 + c.row.row);
        EXPECT_EQ(geometry.rectForRow(c.row, kWidth), c.expected);
    }
    EXPECT_TRUE(geometry.rectForRow({ 0, 2 }, kWidth).isNull()) << "a row past the section's end has no place";
    EXPECT_TRUE(geometry.rectForRow({ 2, 0 }, kWidth).isNull());
    EXPECT_TRUE(geometry.layout().isEstimated({ 1, 0 }));
    EXPECT_FALSE(geometry.layout().isEstimated({ 0, 1 }));
    EXPECT_EQ(geometry.rectForSection(1, kWidth), Rect(0, 232, kWidth, 45));
    EXPECT_EQ(geometry.rectForHeader(0, kWidth), Rect(0, 100, kWidth, 28));
    EXPECT_EQ(geometry.rectForFooter(1, kWidth), Rect(0, 272, kWidth, 5));
    EXPECT_EQ(geometry.layout().contentHeight(), 295) << "the bottom padding closes the content";
}

// A negative count is read as zero both for rows and for sections, so it never reaches a
// conversion to an unsigned size.
TEST(TableViewRowGeometry, NegativeCountsFromTheDataSourceMeanNone)
{
    auto source = sourceOf({ {} });
    source.rowsInSection = [](int64_t) { return int64_t { -3 }; };
    TableViewRowGeometry geometry;
    geometry.rebuild(source);
    EXPECT_EQ(geometry.layout().numberOfRows(0), 0);
    source.sections = -1;
    geometry.rebuild(source);
    EXPECT_EQ(geometry.layout().numberOfSections(), 0);
}

TEST(TableViewRowGeometry, MeasuringTheBandKeepsWhatItShowsInPlaceAndMeasuresRowsThatComeIn)
{
    // Ten rows estimated at 100 points; the band shows 150 to 350 (rows 1 to 3), and
    // every row measures 50.
    auto geometry = automaticRows(10, 100);
    // The order of calls is recorded as well as the rows, since row 4 may only be asked for after
    // the rows above it have shrunk.
    std::vector<IndexPath> asked;
    const auto measured = geometry.measureEstimatedRows(Rect(0, 150, kWidth, 200), [&](const IndexPath& path, double height) {
        EXPECT_EQ(height, 100) << "a row is measured at its estimate";
        asked.push_back(path);
        return std::optional<double>(50);
    });
    EXPECT_TRUE(measured.changed);
    // Row 1 began at 100, above the band's top of 150, so losing 50 points there moves everything
    // shown up by 50. Rows 2 and 3 shrink inside the band and add nothing to the shift.
    EXPECT_EQ(measured.shift, -50) << "only row 1 began above the band";
    // Shrunk rows let row 4 into the band moved up by 50; it is measured in turn.
    EXPECT_EQ(asked, (std::vector<IndexPath> { { 0, 1 }, { 0, 2 }, { 0, 3 }, { 0, 4 } }));
    EXPECT_TRUE(geometry.layout().isEstimated({ 0, 0 }));
    EXPECT_FALSE(geometry.layout().isEstimated({ 0, 4 }));
    EXPECT_TRUE(geometry.layout().isEstimated({ 0, 5 }));
    // Row 0 keeps its 100 points and rows 1 to 4 take 50 each, so row 5 starts at 300. That is
    // exactly where the shifted band ends, and touching the edge does not count as being in it.
    EXPECT_EQ(geometry.rectForRow({ 0, 5 }, kWidth), Rect(0, 300, kWidth, 100));

    asked.clear();
    const auto again = geometry.measureEstimatedRows(Rect(0, 100, kWidth, 200), [&](const IndexPath& path, double) {
        asked.push_back(path);
        return std::optional<double>(50);
    });
    EXPECT_FALSE(again.changed) << "measured rows are not measured again";
    EXPECT_TRUE(asked.empty());
}

TEST(TableViewRowGeometry, ARowWithoutACellKeepsItsEstimateAndAMeasureEqualToItStillCounts)
{
    auto geometry = automaticRows(3, 44);
    // Rows 0 and 2 answer with the estimate itself. They stop being estimates although nothing
    // moved, so they are not measured at every pass, while row 1, which gave no answer, stays open
    // for a later one.
    const auto measured = geometry.measureEstimatedRows(Rect(0, 0, kWidth, 200), [](const IndexPath& path, double height) {
        return path.row == 1 ? std::nullopt : std::optional<double>(height);
    });
    EXPECT_FALSE(measured.changed) << "no height changed";
    EXPECT_FALSE(geometry.layout().isEstimated({ 0, 0 }));
    EXPECT_TRUE(geometry.layout().isEstimated({ 0, 1 }));
}

TEST(TableViewRowGeometry, MeasuredHeightsFollowTheirRowsThroughAnUpdate)
{
    auto geometry = automaticRows(3, 44);
    // A band 10 points tall touches row 0 alone, so the old layout holds one measured height, 80,
    // and two estimates.
    geometry.measureEstimatedRows(Rect(0, 0, kWidth, 10), [](const IndexPath&, double) { return std::optional<double>(80); });
    ASSERT_FALSE(geometry.layout().isEstimated({ 0, 0 }));
    const TableViewLayout before = geometry.layout();

    // A row goes in at the top and the last one goes: row 0 moves to 1.
    auto after = automaticRows(3, 44);
    // The mapping takes an old path to its new one, or to none for a deleted row. Old row 0 brings
    // its 80 points to row 1. Old row 1 lands on row 2 but was never measured, so row 2 stays an
    // estimate.
    after.keepMeasuredHeights(before, [](const IndexPath& path) {
        return path.row == 2 ? std::nullopt : std::optional<IndexPath>(IndexPath { 0, path.row + 1 });
    });
    EXPECT_EQ(after.rectForRow({ 0, 1 }, kWidth), Rect(0, 44, kWidth, 80));
    EXPECT_FALSE(after.layout().isEstimated({ 0, 1 }));
    EXPECT_TRUE(after.layout().isEstimated({ 0, 0 })) << "the new row is still to be measured";
    EXPECT_TRUE(after.layout().isEstimated({ 0, 2 })) << "an estimate is no measure to carry";

    // A row the delegate now gives a fixed height keeps that height.
    TableViewRowGeometry fixed;
    fixed.rebuild(sourceOf({ { 30, 30, 30 } }));
    // Here each row maps to itself, so the measured 80 is offered to row 0 and must lose to the
    // fixed 30: only rows still estimated in the new geometry take a carried height.
    fixed.keepMeasuredHeights(before, [](const IndexPath& path) { return std::optional<IndexPath>(path); });
    EXPECT_EQ(fixed.rectForRow({ 0, 0 }, kWidth).height(), 30);
}

} // namespace
