// A table's shown cells and its spare ones: cells leave the screen into their
// identifier's queue and come back prepared for reuse, stay under the headers in row
// order, and fade out when their row goes.

#include "platform/ui/TableViewVisibleCells.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/TableViewCell.h"

#include <gtest/gtest.h>

using namespace tov;

namespace {

// The default identifier matches the queue that the tests dequeue from. Passing an empty one gives
// a cell that carries no identifier of its own.
std::shared_ptr<TableViewCell> rowCell(const std::string& id = "row")
{
    return TableViewCell::create(TableViewCellStyle::Default, id);
}

// A pool whose "row" factory counts on the pool's own tally; the container holds
// three shown rows above nothing else.
struct Shown {
    TableViewVisibleCells cells;
    std::shared_ptr<View> table = View::create(Rect(0, 0, 320, 400));
    // The raw pointers serve only for comparing identity, so a test that reads them keeps its own
    // shared pointer to the cell.
    std::vector<std::pair<IndexPath, TableViewCell*>> gone;

    Shown()
    {
        cells.registerFactory("row", [](const std::string& id) { return rowCell(id); });
        for (int64_t row = 0; row < 3; ++row) {
            // With nothing queued, dequeue falls through to the factory, so the three passes leave
            // createdCount at 3, the base for later counts.
            auto cell = cells.dequeue("row");
            table->addSubview(cell);
            cells.show({ 0, row }, cell);
        }
    }
    // The returned callback holds this fixture's address, so it must not be called after the Shown
    // is gone.
    TableViewVisibleCells::Gone recordGone()
    {
        return [this](TableViewCell& cell, const IndexPath& path) { gone.push_back({ path, &cell }); };
    }
};

TEST(TableViewVisibleCells, ACellThatLeftComesBackPreparedAndNothingNewIsMade)
{
    Shown f;
    ASSERT_EQ(f.cells.createdCount(), 3u);
    auto leaving = f.cells.cell({ 0, 0 });
    // Both flags are set before the cell leaves, since otherwise the checks after the dequeue
    // would pass on a cell that was never reset.
    leaving->setSelected(true);
    leaving->setHighlighted(true);

    f.cells.keepOnly({ { 0, 1 }, { 0, 2 } }, f.recordGone());
    ASSERT_EQ(f.gone.size(), 1u);
    EXPECT_EQ(f.gone[0].first, (IndexPath { 0, 0 }));
    EXPECT_EQ(f.gone[0].second, leaving.get());
    EXPECT_FALSE(leaving->superview()) << "a queued cell is off the table";
    EXPECT_FALSE(f.cells.cell({ 0, 0 }));
    EXPECT_EQ(f.cells.path(*f.cells.cell({ 0, 2 })), (IndexPath { 0, 2 }));
    // The lookup from cell to path must forget the row as well as the lookup from path to cell, or
    // a spare cell would still claim row 0.
    EXPECT_FALSE(f.cells.path(*leaving));

    auto again = f.cells.dequeue("row");
    EXPECT_EQ(again, leaving);
    EXPECT_FALSE(again->isSelected()) << "prepared for reuse";
    EXPECT_FALSE(again->isHighlighted());
    EXPECT_EQ(f.cells.createdCount(), 3u);
    EXPECT_NE(f.cells.dequeue("row"), leaving) << "the queue had one cell";
    EXPECT_EQ(f.cells.createdCount(), 4u);
}

TEST(TableViewVisibleCells, TilingShowsExactlyTheRowsWithTheCellsMadeToMeasureThem)
{
    Shown f;
    std::vector<IndexPath> made;
    auto make = [&](const IndexPath& path) -> std::shared_ptr<TableViewCell> {
        made.push_back(path);
        // Row 6 is noted in made before null is returned, so the single entry shows that a null
        // answer is remembered too and the row is not asked again.
        return path.row == 6 ? nullptr : rowCell();
    };
    auto measuredThree = f.cells.cellToMeasure({ 0, 3 }, make);
    EXPECT_EQ(f.cells.cellToMeasure({ 0, 3 }, make), measuredThree);
    auto measuredFive = f.cells.cellToMeasure({ 0, 5 }, make);
    EXPECT_EQ(f.cells.cellToMeasure({ 0, 0 }, make), f.cells.cell({ 0, 0 })) << "a shown row measures on its own cell";
    EXPECT_FALSE(f.cells.cellToMeasure({ 0, 6 }, make));
    EXPECT_FALSE(f.cells.cellToMeasure({ 0, 6 }, make));
    EXPECT_EQ(made, (std::vector<IndexPath> { { 0, 3 }, { 0, 5 }, { 0, 6 } })) << "each row asked once";
    made.clear();

    auto leaving = f.cells.cell({ 0, 0 });
    std::vector<IndexPath> configured, announced;
    TableViewVisibleCells::Tiling tiling;
    tiling.make = make;
    tiling.configure = [&](TableViewCell&, const IndexPath& path) { configured.push_back(path); };
    tiling.willDisplay = [&](TableViewCell& cell, const IndexPath& path) {
        EXPECT_EQ(cell.superview(), f.table);
        announced.push_back(path);
    };
    tiling.gone = f.recordGone();
    // The four rows cover the different cases: 1 and 2 are already shown, 3 has a measured cell
    // waiting and 4 has nothing yet. Row 0 drops out, and row 5 was measured but is not listed.
    f.cells.tile(*f.table, { { 0, 1 }, { 0, 2 }, { 0, 3 }, { 0, 4 } }, tiling);

    EXPECT_EQ(made, (std::vector<IndexPath> { { 0, 4 } })) << "row 3 shows the cell made to measure it";
    EXPECT_EQ(f.cells.cell({ 0, 3 }), measuredThree);
    // Rows that stay on screen are configured again, while willDisplay is limited to 3 and 4, the
    // rows that were not shown before.
    EXPECT_EQ(configured, (std::vector<IndexPath> { { 0, 1 }, { 0, 2 }, { 0, 3 }, { 0, 4 } }));
    EXPECT_EQ(announced, (std::vector<IndexPath> { { 0, 3 }, { 0, 4 } })) << "only cells coming on screen";
    ASSERT_EQ(f.gone.size(), 1u);
    EXPECT_EQ(f.gone[0].first, (IndexPath { 0, 0 }));
    const std::vector<std::shared_ptr<View>> inRowOrder { f.cells.cell({ 0, 1 }), f.cells.cell({ 0, 2 }), measuredThree, f.cells.cell({ 0, 4 }) };
    EXPECT_EQ(f.table->subviews(), inRowOrder);
    // The order counts here: the spare measured cell comes out of the queue before the cell that
    // left row 0.
    EXPECT_EQ(f.cells.dequeue("row"), measuredFive) << "a cell measured for a row not shown after all is queued";
    EXPECT_EQ(f.cells.dequeue("row"), leaving);

    made.clear();
    f.cells.tile(*f.table, { { 0, 1 } }, tiling);
    EXPECT_TRUE(made.empty()) << "cells made to measure are used by one tile only";
}

TEST(TableViewVisibleCells, OnlyCellsWithAnIdentifierAreQueued)
{
    TableViewVisibleCells cells;
    EXPECT_FALSE(cells.dequeue("row")) << "nothing queued and no factory";

    // A factory that forgets the identifier still makes cells that come back.
    cells.registerFactory("row", [](const std::string&) { return rowCell(""); });
    // The factory's cell has an empty identifier, so the pool has to fill in the one it was asked
    // for. Without that, enqueue would have no queue to put the cell in.
    auto made = cells.dequeue("row");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->reuseIdentifier(), "row");
    cells.enqueue(made);
    EXPECT_EQ(cells.dequeue("row"), made);

    auto own = rowCell("");
    cells.enqueue(own);
    EXPECT_NE(cells.dequeue(""), own) << "a cell made by the data source without an identifier is never handed out again";
}

TEST(TableViewVisibleCells, CellsStayFirstAmongTheSubviewsInRowOrder)
{
    Shown f;
    auto header = View::create(Rect(0, 0, 320, 28));
    // Index 0 puts the header beneath the three cells, so orderIn has to move the cells ahead of
    // it and not merely sort them among themselves.
    f.table->insertSubview(header, 0);
    // Rows 1 and 2 trade cells, as a reload might leave them.
    auto one = f.cells.cell({ 0, 1 });
    auto two = f.cells.cell({ 0, 2 });
    // Showing a cell at a taken path replaces what was there. The locals one and two keep both
    // cells alive during the swap, while row 1's old cell has no path.
    f.cells.show({ 0, 1 }, two);
    f.cells.show({ 0, 2 }, one);
    auto outside = rowCell();
    // This cell has a path but was not added to the table, and orderIn must not add it.
    f.cells.show({ 0, 3 }, outside);

    f.cells.orderIn(*f.table);
    const std::vector<std::shared_ptr<View>> expected { f.cells.cell({ 0, 0 }), two, one, header };
    EXPECT_EQ(f.table->subviews(), expected) << "a shown cell the table does not hold is left out";
}

TEST(TableViewVisibleCells, WhoeverHearsOfACellGoingOnRemovingAllSeesNoCellShown)
{
    Shown f;
    // The start value is above any count the three rows can give, so ending at 0 also proves that
    // the callback ran.
    size_t shownWhenTold = 99;
    f.cells.removeAll([&](TableViewCell&, const IndexPath&) { shownWhenTold = std::min(shownWhenTold, f.cells.shown().size()); });
    EXPECT_EQ(shownWhenTold, 0u);
    EXPECT_TRUE(f.table->subviews().empty());
    EXPECT_TRUE(f.cells.shown().empty());
}

TEST(TableViewVisibleCells, AGoneRowsCellFadesThenWaitsInItsQueueUnlessShownAgain)
{
    constexpr double kDuration = 0.3;
    for (const bool shownAgain : { false, true }) {
        SCOPED_TRACE(shownAgain ? "shown again" : "gone");
        Shown f;
        auto owner = std::make_shared<int>(0);
        auto fading = f.cells.cell({ 0, 0 });
        f.cells.keepOnly({ { 0, 1 }, { 0, 2 } }, {});
        // Taking the cell straight back out empties the queue, so finding it there at the end can
        // only be the work of the fade.
        ASSERT_EQ(f.cells.dequeue("row"), fading);
        f.table->addSubview(fading);
        // The fade is tied to the lifetime of owner, which therefore has to live until the clock
        // has passed the end.
        f.cells.fadeAway(fading, kDuration, owner);
        if (shownAgain)
            f.cells.show({ 0, 3 }, fading);
        RunLoop::main().advance(kDuration / 2);
        EXPECT_GT(fading->layer()->presentationOpacity(), 0);
        EXPECT_LT(fading->layer()->presentationOpacity(), 1);
        // Half the duration plus a whole one makes 0.45 s, safely past the 0.3 s fade.
        RunLoop::main().advance(kDuration);
        EXPECT_EQ(fading->alpha(), 1) << "ready to be shown";
        // Not shown again, the cell is back in its queue and dequeue returns it. Shown again, it
        // must not be queued while in use, so the queue is empty and the factory makes a different
        // cell.
        EXPECT_EQ(f.cells.dequeue("row") == fading, !shownAgain);
    }
}

TEST(TableViewVisibleCells, AFadeEndingAfterItsTableWentTouchesNothing)
{
    auto owner = std::make_shared<int>(0);
    // Held by pointer so that the pool can be destroyed while the fade is still running.
    auto pool = std::make_unique<TableViewVisibleCells>();
    auto cell = rowCell();
    pool->fadeAway(cell, 0.3, owner);
    // Once owner is gone the fade's end must not run, because it would reach into a destroyed
    // pool. Alpha is already 0 from the start of the fade, and the skipped end is what would have
    // set it back to 1.
    owner.reset();
    pool.reset();
    RunLoop::main().advance(1);
    EXPECT_EQ(cell->alpha(), 0) << "the fade's end was skipped";
}

} // namespace
