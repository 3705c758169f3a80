// The table view's collaborators on their own: where a row scrolls to, the heights a
// table gives, what a released swipe does, which edit control a row shows, and which
// headers and footers show.

#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TableViewEditingControl.h"
#include "platform/ui/TableViewScrollTarget.h"
#include "platform/ui/TableViewSectionHeights.h"
#include "platform/ui/TableViewSupplementaryViews.h"
#include "platform/ui/TableViewSwipeRelease.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <tuple>

using namespace tov;

namespace {

// Table-driven tests call each collaborator directly with plain numbers and compare what comes
// back, so no table, data source or delegate object is needed. Scrolling, heights, swipe release
// and the editing control are checked through static calls, where each case stands alone. The
// supplementary views are different because they hold state: one object is tiled over three bands
// in turn, and each step is judged against what the earlier ones left in it and in its container.
struct ScrollCase {
    const char* name;
    Rect row;
    TableViewScrollPosition position;
    std::optional<double> offsetY;
};

TEST(TableViewScrollTarget, RowsComeToTheirPlaceBetweenTheInsetsAndNoFurtherThanTheContentAllows)
{
    // A 400-point table under a 50-point bar, its content scrolling from -50 to 1600.
    const TableViewScrollTarget::Viewport viewport { 400, { 50, 0, 0, 0 }, -50, 1600 };
    // The bar leaves 350 of the 400 points visible. Top puts the row's upper edge under the bar,
    // 1000 - 50 = 950. Middle puts the row's centre, 1022, at the centre of those 350 points,
    // giving 797. Bottom gives 1044 - 400 = 644. The two edge rows show the limits at work: 44 -
    // 400 = -356 is raised to -50, and 1956 - 50 = 1906 is cut to 1600.
    const ScrollCase cases[] = {
        { "top", Rect(0, 1000, 320, 44), TableViewScrollPosition::Top, 950 },
        { "middle", Rect(0, 1000, 320, 44), TableViewScrollPosition::Middle, 1000 + 22 - 50 - 175 },
        { "bottom", Rect(0, 1000, 320, 44), TableViewScrollPosition::Bottom, 1044 - 50 - 350 },
        { "the first row to the bottom stays at the top", Rect(0, 0, 320, 44), TableViewScrollPosition::Bottom, -50 },
        { "the last row to the top stops at the end", Rect(0, 1956, 320, 44), TableViewScrollPosition::Top, 1600 },
        { "none leaves it to scrolling into view", Rect(0, 1000, 320, 44), TableViewScrollPosition::None, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TableViewScrollTarget::offsetY(c.row, c.position, viewport), c.offsetY) << c.name;

    // The largest offset, -100, lies below the smallest, 0, as happens when content is shorter
    // than the table. The smallest has to win: the row asks for 100, the upper limit would give
    // -100, and the result must still be 0.
    const TableViewScrollTarget::Viewport shortContent { 400, {}, 0, -100 };
    EXPECT_EQ(TableViewScrollTarget::offsetY(Rect(0, 100, 320, 44), TableViewScrollPosition::Top, shortContent), 0)
        << "content shorter than the table never scrolls";
}

// The view's values stand in this order: the delegate's answer, the table's setting, whether the
// table is grouped, whether there is a title, and whether there is a view. Header and footer are
// worked out from the same values, so one case covers both.
struct HeightCase {
    const char* name;
    TableViewSectionHeights::Supplementary view;
    double header;
    double footer;
};

TEST(TableViewSectionHeights, TheDelegateThenTheTableThenTheStyleDecide)
{
    constexpr double automatic = kTableViewAutomaticDimension;
    // The first definite number wins. An answer of 12 beats a setting of 50, and an automatic
    // answer falls through to that 50 even with nothing to show. The style counts only when both
    // are automatic, and there header and footer differ in one case: an empty grouped header keeps
    // 18 points of gap while an empty footer takes 0.
    const HeightCase cases[] = {
        { "plain, nothing to show", { std::nullopt, automatic, false, false, false }, 0, 0 },
        { "plain with a title", { std::nullopt, automatic, false, true, false }, 28, 28 },
        { "plain with a view", { std::nullopt, automatic, false, false, true }, 28, 28 },
        { "grouped, nothing to show", { std::nullopt, automatic, true, false, false }, 18, 0 },
        { "grouped with a title", { std::nullopt, automatic, true, true, false }, 38, 38 },
        { "the table's setting", { std::nullopt, 50, true, true, false }, 50, 50 },
        { "the delegate's answer", { 12, 50, false, true, false }, 12, 12 },
        { "the delegate leaving it to the table", { automatic, 50, false, false, false }, 50, 50 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TableViewSectionHeights::header(c.view), c.header) << c.name;
        EXPECT_EQ(TableViewSectionHeights::footer(c.view), c.footer) << c.name;
    }
}

TEST(TableViewSectionHeights, AnAutomaticRowTakesTheEstimateUntilMeasured)
{
    constexpr double automatic = kTableViewAutomaticDimension;
    // Each case gives the delegate's answer, the table's row height, then the expected height and
    // whether it is an estimate; 80 is the estimate throughout. Unlike a header, a row whose
    // delegate answers automatic does not fall back to the table's 44: it takes 80 and is marked
    // for measuring.
    const std::tuple<std::optional<double>, double, double, bool> cases[] = {
        { std::nullopt, 44, 44, false },
        { 60, 44, 60, false },
        { automatic, 44, 80, true },
        { std::nullopt, automatic, 80, true },
    };
    for (const auto& [asked, rowHeight, height, estimated] : cases) {
        const auto row = TableViewSectionHeights::row(asked, rowHeight, 80);
        EXPECT_EQ(row.height, height);
        EXPECT_EQ(row.estimated, estimated);
    }
}

// Negative velocity means leftward. Without a flick the limit is half the button, 40 points, so 50
// opens and 30 closes. A flick overrules the distance, which is why 70 still closes when moving
// right. Cancelling overrules both: 200 points would delete on a normal release but closes here.
TEST(TableViewSwipeRelease, AFullSwipeDeletesAFlickDecidesAndOtherwiseHalfTheButtonDoes)
{
    using Outcome = TableViewSwipeRelease::Outcome;
    // A 320-point row with an 80-point delete button.
    const std::tuple<const char*, bool, double, double, Outcome> cases[] = {
        { "past most of the row", true, 200, 0, Outcome::Delete },
        { "more than half the button", true, 50, 0, Outcome::Open },
        { "less than half the button", true, 30, 0, Outcome::Close },
        { "a leftward flick opens a little reveal", true, 10, -400, Outcome::Open },
        { "a rightward flick closes a wide reveal", true, 70, 400, Outcome::Close },
        { "a cancelled swipe closes", false, 200, -400, Outcome::Close },
    };
    for (const auto& [name, ended, reveal, velocity, outcome] : cases)
        EXPECT_EQ(TableViewSwipeRelease::outcome(ended, reveal, velocity, 320, 80), outcome) << name;
}

TEST(TableViewEditingControl, CirclesWhenPickingSeveralTheDeleteControlOtherwiseAndNoneForARowThatDrawsItsOwn)
{
    using Glyph = TableViewCellAccessoryGlyph;
    using Style = TableViewCellEditingStyle;
    // The values after the name are whether the row can be edited, its style, whether it indents,
    // and whether several rows are being picked. Picking several ignores the indent and gives an
    // insert row a circle too, but a row that cannot be edited, or whose style is None, gets no
    // mark even then.
    const std::tuple<const char*, bool, Style, bool, bool, std::optional<Glyph>> cases[] = {
        { "a deletable row", true, Style::Delete, true, false, Glyph::DeleteControl },
        { "a deletable row that does not indent", true, Style::Delete, false, false, std::nullopt },
        { "a row that cannot be edited", false, Style::Delete, true, true, std::nullopt },
        { "picking several", true, Style::Delete, true, true, Glyph::SelectionCircle },
        { "picking several, a row that does not indent", true, Style::Insert, false, true, Glyph::SelectionCircle },
        { "picking several, a row drawing its own mark", true, Style::None, true, true, std::nullopt },
        { "an insert row", true, Style::Insert, true, false, std::nullopt },
    };
    for (const auto& [name, canEdit, style, indents, circles, glyph] : cases)
        EXPECT_EQ(TableViewEditingControl::glyph(canEdit, style, indents, circles), glyph) << name;
}

// Three sections of two 44-point rows with 30-point headers; only the middle section
// has a footer (20 points).
TableViewLayout threeSections()
{
    std::vector<TableViewLayout::Section> sections(3);
    for (size_t s = 0; s < sections.size(); ++s) {
        sections[s].headerHeight = 30;
        // The uneven footer makes the middle section 30 + 88 + 20 = 138 points tall against 118
        // for the others, and leaves zero-height footers on both sides of it to be skipped.
        sections[s].footerHeight = s == 1 ? 20 : 0;
        sections[s].rowHeights = { 44, 44 };
        sections[s].estimated = { false, false };
    }
    TableViewLayout layout;
    layout.setSections(std::move(sections));
    return layout;
}

TEST(TableViewSupplementaryViews, OnlyTheBandsHeadersAndFootersShowEachMadeOnceAndRecycledOnLeaving)
{
    // Sections start at 0, 118 and 256 (the middle one's footer at 236).
    const TableViewLayout layout = threeSections();
    auto container = View::create(Rect(0, 0, 320, 100));
    TableViewSupplementaryViews views;
    std::vector<std::pair<int64_t, bool>> made;
    std::vector<std::shared_ptr<View>> recycled;
    // Every request is logged before it is answered, so the counts further down also cover
    // requests that were answered with no view.
    auto make = [&](int64_t section, bool footer) -> std::shared_ptr<View> {
        made.emplace_back(section, footer);
        if (section == 2 && !footer)
            return nullptr; // the delegate has no header for it
        return View::create();
    };
    auto recycle = [&](const std::shared_ptr<View>& view) { recycled.push_back(view); };

    views.tile(*container, layout, 0, 100, 320, make, recycle);
    ASSERT_TRUE(views.header(0));
    EXPECT_EQ(views.header(0)->frame(), Rect(0, 0, 320, 30));
    EXPECT_FALSE(views.header(1)) << "section 1 starts below the band";
    EXPECT_EQ(container->subviews().size(), 1u);

    // The band 50 to 150 leaves out header 0, which ends at 30, and takes in header 1 at 118 to
    // 148. One call therefore has to drop a view and make another.
    views.tile(*container, layout, 50, 150, 320, make, recycle);
    const auto firstHeader = views.header(1);
    ASSERT_TRUE(firstHeader);
    EXPECT_EQ(firstHeader->frame(), Rect(0, 118, 320, 30));
    EXPECT_FALSE(views.header(0)) << "scrolled out of the band";
    ASSERT_EQ(recycled.size(), 1u);
    EXPECT_EQ(recycled[0]->superview(), nullptr);

    // This band reaches header 1, footer 1 at 236 to 256, and header 2, which starts at 256 and
    // gets no view from the callback.
    views.tile(*container, layout, 60, 260, 320, make, recycle);
    EXPECT_EQ(views.header(1), firstHeader) << "a header still in the band is not made again";
    ASSERT_TRUE(views.footer(1));
    EXPECT_EQ(views.footer(1)->frame(), Rect(0, 236, 320, 20));
    EXPECT_FALSE(views.header(2)) << "nothing was made for it";
    EXPECT_FALSE(views.footer(0)) << "a zero-height footer is never asked for";
    EXPECT_EQ(std::count(made.begin(), made.end(), std::make_pair(int64_t { 1 }, false)), 1);
    EXPECT_EQ(std::count(made.begin(), made.end(), std::make_pair(int64_t { 0 }, true)), 0);

    // The three recycled views are header 0, which scrolled out earlier, and now header 1 and
    // footer 1. The header that was never made must not reach the callback as an empty pointer.
    views.removeAll(recycle);
    EXPECT_TRUE(container->subviews().empty());
    EXPECT_FALSE(views.header(1));
    EXPECT_EQ(recycled.size(), 3u);
}

} // namespace
