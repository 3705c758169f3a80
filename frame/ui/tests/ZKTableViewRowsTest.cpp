/*
 * Counts how often the table asks its data source for each row, to show which rows a reload
 * reaches. Each reload is followed by a layout before the counts are read. The counts carry on
 * from step to step, so each expected number builds on the ones before.
 */
#include "frame/ui/ZKTableViewRows.h"

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// Two sections of 100 rows; counts how often each row was asked for.
struct CountingSource : tov::TableViewDataSource {
    // Indexing adds a count of 0 for a row not asked for yet, so neither counting nor reading
    // needs a check.
    std::map<tov::IndexPath, int> asked;
    int64_t numberOfSectionsInTableView(tov::TableView&) override { return 2; }
    int64_t tableViewNumberOfRowsInSection(tov::TableView&, int64_t) override { return 100; }
    std::shared_ptr<tov::TableViewCell> tableViewCellForRowAtIndexPath(tov::TableView&, const tov::IndexPath& path) override
    {
        ++asked[path];
        auto cell = tov::TableViewCell::create(tov::TableViewCellStyle::Default, "cell");
        // The path as text lets the test tell which row a cell was made for.
        cell->textLabel()->setText(path.toString());
        return cell;
    }
};

}

TEST(ZKTableViewRows, OneRowOrOneSectionIsAskedForAgainAndOffscreenRowsHaveNoCell)
{
    auto source = std::make_shared<CountingSource>();
    auto table = tov::TableView::create({ 0, 0, 320, 440 });
    table->setDataSource(source);
    table->reloadData();
    table->layoutIfNeeded();
    // The baseline: the first layout asks for a visible row once. The later counts start from it.
    ASSERT_EQ(source->asked[tov::IndexPath::forRow(1, 0)], 1);

    ZKTableViewRows::reloadRowAtIndex(*table, 1);
    table->layoutIfNeeded();
    EXPECT_EQ(source->asked[tov::IndexPath::forRow(1, 0)], 2);
    // The neighbour's count stays, which shows that the reload was confined to row 1.
    EXPECT_EQ(source->asked[tov::IndexPath::forRow(2, 0)], 1);

    ZKTableViewRows::reloadRowAtIndexPath(*table, tov::IndexPath::forRow(2, 0));
    table->layoutIfNeeded();
    EXPECT_EQ(source->asked[tov::IndexPath::forRow(2, 0)], 2);

    auto cell = ZKTableViewRows::cellForRowAtIndex(*table, 3);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLabel()->text(), "[0, 3]");
    // Row 90 exists in the data source but is out of view, so it has no cell.
    EXPECT_EQ(ZKTableViewRows::cellForRowAtIndex(*table, 90), nullptr);

    // Read just before the reload, so that the check rests on the increase and not on earlier
    // steps.
    const int before = source->asked[tov::IndexPath::forRow(0, 0)];
    ZKTableViewRows::reloadRowAtSection(*table, 0);
    table->layoutIfNeeded();
    EXPECT_EQ(source->asked[tov::IndexPath::forRow(0, 0)], before + 1);
}
