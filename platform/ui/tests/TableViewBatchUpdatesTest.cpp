// A table's row updates: nested batches apply once with their completions after the
// animation, and cells whose rows went are told of, then fade or are queued.

#include "platform/ui/TableViewBatchUpdates.h"

#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tov;

namespace {

TEST(TableViewBatchUpdates, NestedBatchesApplyOnceAndTheirCompletionsRunAfterTheAnimation)
{
    TableViewBatchUpdates updates;
    std::vector<std::string> ran;
    EXPECT_FALSE(updates.end()) << "an end without a begin applies nothing";
    updates.begin([&](bool finished) { ran.push_back(finished ? "outer" : "outer unfinished"); });
    updates.begin([&](bool finished) { ran.push_back(finished ? "inner" : "inner unfinished"); });
    // Inside a batch a change is only stored, and true tells the caller not to apply it yet.
    EXPECT_TRUE(updates.absorb({ .deletedRows = { { 0, 1 } } }));
    EXPECT_FALSE(updates.end()) << "the inner batch";
    EXPECT_TRUE(updates.inBatch());
    EXPECT_TRUE(updates.absorb({ .insertedRows = { { 0, 4 } } }));
    // Only the outermost end hands over the record, holding the deletion made in the inner batch
    // and the insertion made after it. The caller applies both as one update.
    const auto record = updates.end();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->deletedRows, (std::vector<IndexPath> { { 0, 1 } }));
    EXPECT_EQ(record->insertedRows, (std::vector<IndexPath> { { 0, 4 } }));
    EXPECT_FALSE(updates.absorb({ .deletedRows = { { 0, 0 } } })) << "outside a batch a change is applied at once";

    RunLoop::main().advance(TableViewBatchUpdates::kDuration / 2);
    EXPECT_TRUE(ran.empty()) << "the rows are still moving";
    // One and a half durations have now passed. The completions run in the order their batches
    // began, not the order they ended.
    RunLoop::main().advance(TableViewBatchUpdates::kDuration);
    EXPECT_EQ(ran, (std::vector<std::string> { "outer", "inner" }));
    updates.begin();
    // A batch without changes or completion still yields a record at its end, and finishing it
    // must not run the earlier completions again.
    EXPECT_TRUE(updates.end());
    RunLoop::main().advance(1);
    EXPECT_EQ(ran.size(), 2u) << "each completion runs once";
}

TEST(TableViewBatchUpdates, CellsThatKeepARowFollowItAndTheOthersAreToldOfThenFadeOrQueue)
{
    for (const bool animated : { true, false }) {
        SCOPED_TRACE(animated ? "animated" : "at once");
        TableViewVisibleCells cells;
        cells.registerFactory("row", [](const std::string& id) { return TableViewCell::create(TableViewCellStyle::Default, id); });
        auto table = View::create(Rect(0, 0, 320, 400));
        std::vector<std::shared_ptr<TableViewCell>> rows;
        for (int64_t row = 0; row < 3; ++row) {
            rows.push_back(cells.dequeue("row"));
            // The cells stand at y 0, 44 and 88. The later checks on the third cell rest on its
            // start at 88.
            rows.back()->setFrame(Rect(0, 44.0 * static_cast<double>(row), 320, 44));
            table->addSubview(rows.back());
            cells.show({ 0, row }, rows.back());
        }
        auto owner = std::make_shared<int>(0);
        TableViewBatchUpdates updates;
        // The steps follow a table's own order: depart renumbers the shown cells, leave reports
        // those that went, the layout sets new frames, and arrive animates towards them.
        updates.depart(cells, { .deletedRows = { { 0, 1 } }, .animated = animated });
        // With row 1 gone, the cell of row 2 is now shown under row 1.
        EXPECT_EQ(cells.shown(), (TableViewVisibleCells::Shown { { { 0, 0 }, rows[0] }, { { 0, 1 }, rows[2] } }));
        EXPECT_EQ(rows[1]->superview(), table) << "a gone row's cell stays until the table has laid out";

        std::vector<IndexPath> told;
        updates.leave(
            cells, [&](TableViewCell& cell, const IndexPath& path) {
                EXPECT_EQ(&cell, rows[1].get());
                told.push_back(path);
            },
            owner);
        EXPECT_EQ(told, (std::vector<IndexPath> { { 0, 1 } })) << "told with its old row";
        // One check serves both passes: an animated cell is still in the table while it fades, and
        // otherwise it has already been taken out.
        EXPECT_EQ(rows[1]->superview() == table, animated) << "it fades where it stood";
        // Stands in for the table's layout. It has to come before arrive, which slides the cell
        // from its old place at 88 to the frame set here.
        rows[2]->setFrame(Rect(0, 44, 320, 44));
        updates.arrive(cells);
        RunLoop::main().advance(TableViewBatchUpdates::kDuration / 2);
        // The presentation frame is what is on screen during an animation, while frame() already
        // holds the final 44.
        const double y = rows[2]->presentationFrame().minY();
        if (animated) {
            EXPECT_GT(y, 44) << "sliding up from where it stood";
            EXPECT_LT(y, 88);
        } else {
            EXPECT_EQ(y, 44);
        }
        RunLoop::main().advance(TableViewBatchUpdates::kDuration);
        // Comparing identity matters here: an empty queue would make the factory build a new cell,
        // which could not equal the old one.
        EXPECT_EQ(cells.dequeue("row"), rows[1]) << "back in its queue in the end";
    }
}

} // namespace
