/*
 * Whole tables are run in a test window with a virtual clock, so touches, scrolling and animations
 * take their real path through the view tree. A fixture ties a window, a table and a model
 * together, where the model serves as data source, editing data source and delegate and logs what
 * it is told. Tests change the model first and then tell the table, and they look at the result
 * through visible cells, index paths, offsets and the log. The last two compare a tree dump with a
 * stored file and check single pixels of a screenshot.
 */
#include "platform/ui/TableView.h"

#include "platform/ui/Switch.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TableViewEditingDataSource.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

using namespace tov;

namespace {

// A cell that counts how often it was prepared for reuse.
class CountingCell : public TableViewCell {
public:
    static std::shared_ptr<CountingCell> create(TableViewCellStyle style, const std::string& id)
    {
        return make<CountingCell>({ 0, 0, 320, 44 }, style, id);
    }
    void prepareForReuse() override
    {
        // Counted before the base class does its own clearing, which still has to run so that a
        // reused cell behaves as a plain one would.
        ++reuses;
        TableViewCell::prepareForReuse();
    }
    int reuses { 0 };

protected:
    // The constructor is protected, so cells are built through create, and View needs this access
    // for its make function to reach it.
    friend class View;
    CountingCell(TableViewCellStyle style, const std::string& id)
        : TableViewCell(style, id)
    {
    }
};

// Rows of text in sections; deletes rows when the table commits an edit.
class Model : public TableViewDataSource, public TableViewEditingDataSource, public TableViewDelegate {
public:
    std::vector<std::vector<std::string>> sections;
    std::vector<std::string> headers;
    std::vector<std::string> log;
    std::function<std::optional<double>(const IndexPath&)> height;
    std::optional<IndexPath> refuse;
    std::function<void(TableView&)> onSelect;
    TableViewCellEditingStyle editingStyle { TableViewCellEditingStyle::Delete };

    int64_t numberOfSectionsInTableView(TableView&) override { return static_cast<int64_t>(sections.size()); }
    int64_t tableViewNumberOfRowsInSection(TableView&, int64_t s) override
    {
        return static_cast<int64_t>(sections[static_cast<size_t>(s)].size());
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, const IndexPath& path) override
    {
        // Relies on the factory the fixture registers for "row". Each call sets only the text, so
        // anything else a test changes on a cell is not put back here.
        auto cell = table.dequeueReusableCellWithIdentifierForIndexPath("row", path);
        cell->textLabel()->setText(sections[static_cast<size_t>(path.section)][static_cast<size_t>(path.row)]);
        return cell;
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, int64_t s) override
    {
        // An empty title counts as no title, and sections beyond the end of the list have none
        // either, so a test names only the headers it wants.
        if (static_cast<size_t>(s) < headers.size() && !headers[static_cast<size_t>(s)].empty())
            return headers[static_cast<size_t>(s)];
        return std::nullopt;
    }
    void tableViewCommitEditingStyleForRowAtIndexPath(TableView& table, TableViewCellEditingStyle style, const IndexPath& path) override
    {
        log.push_back("commit " + path.toString());
        if (style != TableViewCellEditingStyle::Delete)
            return;
        // The row leaves the model before the table is told, because the table's new row count has
        // to agree with the deletion it is given.
        auto& rows = sections[static_cast<size_t>(path.section)];
        rows.erase(rows.begin() + path.row);
        table.deleteRowsAtIndexPaths({ path }, TableViewRowAnimation::Automatic);
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& path) override
    {
        return height ? height(path) : std::nullopt;
    }
    std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView&, const IndexPath& path) override
    {
        if (refuse == path)
            return std::nullopt;
        return path;
    }
    void tableViewDidSelectRowAtIndexPath(TableView& table, const IndexPath& path) override
    {
        // Logged first, since the callback after it may reload the table or let go of it. Nothing
        // here touches the table once the callback has run.
        log.push_back("select " + path.toString());
        if (onSelect)
            onSelect(table);
    }
    void tableViewDidDeselectRowAtIndexPath(TableView&, const IndexPath& path) override { log.push_back("deselect " + path.toString()); }
    TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(TableView&, const IndexPath&) override { return editingStyle; }
};

std::vector<std::string> numbered(int count, const std::string& prefix = "Row ")
{
    std::vector<std::string> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(prefix + std::to_string(i));
    return rows;
}

struct Fixture {
    UITestDriver driver { Window::create(Rect(0, 0, 320, 480)) };
    std::shared_ptr<TableView> table;
    std::shared_ptr<Model> model = std::make_shared<Model>();

    explicit Fixture(std::vector<std::vector<std::string>> sections, TableViewStyle style = TableViewStyle::Plain)
    {
        table = TableView::create(Rect(0, 0, 320, 480), style);
        model->sections = std::move(sections);
        // Registered before the data source is set, so that any cell the table asks for by this
        // identifier can be made and is a counting one.
        table->registerCellFactory("row", [](const std::string& id) { return CountingCell::create(TableViewCellStyle::Default, id); });
        table->setDataSource(model);
        table->setDelegate(model);
        driver.window().addSubview(table);
        driver.runUntilIdle();
    }
    // The row's rectangle is in the table's coordinates while touches are given in the window's,
    // so the centre is converted. The result holds for the moment of the call only: scrolling or
    // an update moves the row.
    Point windowPointOfRow(const IndexPath& path)
    {
        const Rect r = table->rectForRowAtIndexPath(path);
        return table->convertPointToView({ r.midX(), r.midY() }, &driver.window());
    }
};

std::string expectedPath(const std::string& name)
{
    return (std::filesystem::path(TOV_UI_EXPECTED_DIR) / name).string();
}

}

TEST(TableView, TenThousandRowsScrollToTheBottomOnAFewReusedCells)
{
    Fixture f({ numbered(10000) });
    EXPECT_EQ(f.table->contentSize().height, 10000 * 44);
    const size_t onScreen = f.table->visibleCells().size();
    // 480 / 44 is about 10.9, so the last row shows only in part and still needs a cell.
    EXPECT_EQ(onScreen, 11u) << "480 points of 44-point rows";

    // Fling after fling down to the end, on the virtual clock.
    for (int i = 0; i < 400 && f.table->contentOffset().y < f.table->maximumContentOffset().y; ++i) {
        // Each fling pulls 400 points in a tenth of a second, and the half second after it lets
        // the table coast. The limit of 400 rounds keeps the loop from running for ever if the
        // table stops short of the end.
        f.driver.drag({ 160, 450 }, { 160, 50 }, 0.1, 5);
        f.driver.advance(0.5);
    }
    // The loop may leave while the table is still moving, so it has to come to rest before the
    // offset is compared with 440000 - 480 = 439520.
    f.driver.runUntil([&] { return !f.table->isDecelerating(); });
    EXPECT_EQ(f.table->contentOffset().y, 10000 * 44 - 480);
    auto rows = f.table->indexPathsForVisibleRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), (IndexPath { 0, 9999 }));
    EXPECT_EQ(f.table->cellForRowAtIndexPath({ 0, 9999 })->textLabel()->text(), "Row 9999");
    // Three cells beyond the 11 on screen are allowed for rows entering before others have left,
    // against ten thousand if each row made its own.
    EXPECT_LE(f.table->cellsCreatedCount(), onScreen + 3) << "cells are reused, not made per row";
    int reused = 0;
    for (const auto& cell : f.table->visibleCells())
        reused += std::static_pointer_cast<CountingCell>(cell)->reuses;
    EXPECT_GT(reused, 100) << "every reused cell went through prepareForReuse";
}

TEST(TableView, ReloadingARowWithoutAnimationKeepsTheOffsetAndItsCellIsRefilled)
{
    Fixture f({ numbered(100) });
    f.table->scrollToRowAtIndexPath({ 0, 50 }, TableViewScrollPosition::Top, false);
    EXPECT_EQ(f.table->contentOffset().y, 50 * 44);
    // Row 52 is on screen with row 50 at the top. The new text has to come from the model by way
    // of the reload, as the cell is never written to directly.
    f.model->sections[0][52] = "Changed";
    const auto before = f.table->cellsCreatedCount();
    f.table->reloadRowsAtIndexPaths({ { 0, 52 } }, TableViewRowAnimation::None);
    EXPECT_EQ(f.table->contentOffset().y, 50 * 44);
    EXPECT_EQ(f.table->cellForRowAtIndexPath({ 0, 52 })->textLabel()->text(), "Changed");
    EXPECT_EQ(f.table->cellsCreatedCount(), before) << "the old cell went back to the queue and came out again";
}

TEST(TableView, ScrollsARowToTheTopMiddleOrBottom)
{
    struct Case {
        TableViewScrollPosition position;
        double offset;
    };
    // Row 40 spans 1760 to 1804. Top gives 1760, Middle centres 1782 in the 480 points for 1542,
    // and Bottom gives 1804 - 480 = 1324. The cases share one table, so each starts from the
    // offset the one before it left.
    const Case cases[] = {
        { TableViewScrollPosition::Top, 40 * 44 },
        { TableViewScrollPosition::Middle, 40 * 44 + 22 - 240 },
        { TableViewScrollPosition::Bottom, 41 * 44 - 480 },
        { TableViewScrollPosition::Top, 40 * 44 }, // already there: None would not move
    };
    Fixture f({ numbered(100) });
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.position));
        f.table->scrollToRowAtIndexPath({ 0, 40 }, c.position, false);
        EXPECT_EQ(f.table->contentOffset().y, c.offset);
    }
    // Row 99 starts at 4356, but 4400 points of content end the scrolling at 3920.
    f.table->scrollToRowAtIndexPath({ 0, 99 }, TableViewScrollPosition::Top, false);
    EXPECT_EQ(f.table->contentOffset().y, 100 * 44 - 480) << "never past the end";
}

TEST(TableView, TapsSelectOneRowAndTheDelegateMayRefuse)
{
    Fixture f({ numbered(5) });
    f.driver.tap(f.windowPointOfRow({ 0, 1 }));
    f.driver.tap(f.windowPointOfRow({ 0, 3 }));
    // The old row is reported deselected before the new one is reported selected, and the first
    // tap has nothing to deselect.
    EXPECT_EQ(f.model->log, (std::vector<std::string> { "select [0, 1]", "deselect [0, 1]", "select [0, 3]" }));
    EXPECT_EQ(f.table->indexPathForSelectedRow(), (IndexPath { 0, 3 }));
    EXPECT_TRUE(f.table->cellForRowAtIndexPath({ 0, 3 })->isSelected());
    EXPECT_FALSE(f.table->cellForRowAtIndexPath({ 0, 1 })->isSelected());

    // A refusal leaves the earlier selection standing instead of clearing it, and so does a tap
    // while selection is switched off.
    f.model->refuse = IndexPath { 0, 2 };
    f.driver.tap(f.windowPointOfRow({ 0, 2 }));
    EXPECT_EQ(f.table->indexPathForSelectedRow(), (IndexPath { 0, 3 }));

    f.table->allowsSelection = false;
    f.driver.tap(f.windowPointOfRow({ 0, 0 }));
    EXPECT_EQ(f.table->indexPathForSelectedRow(), (IndexPath { 0, 3 }));

    // A drag over rows selects nothing.
    f.table->allowsSelection = true;
    f.model->log.clear();
    f.driver.drag(f.windowPointOfRow({ 0, 0 }), { 160, 10 }, 0.1, 4);
    EXPECT_TRUE(f.model->log.empty());
}

TEST(TableView, DelegateMayReloadOrDropTheTableWhenARowIsSelected)
{
    Fixture f({ numbered(5) });
    // The reload happens inside the selection callback, while the tap is still being handled. The
    // table has to finish the tap on new contents, with row 5 present and the row just tapped no
    // longer selected.
    f.model->onSelect = [&](TableView& table) {
        f.model->sections[0].push_back("Added");
        table.reloadData();
    };
    f.driver.tap(f.windowPointOfRow({ 0, 2 }));
    EXPECT_EQ(f.table->numberOfRowsInSection(0), 6);
    EXPECT_FALSE(f.table->indexPathForSelectedRow()) << "a reload clears the selection";
    EXPECT_EQ(f.table->cellForRowAtIndexPath({ 0, 5 })->textLabel()->text(), "Added");

    std::weak_ptr<TableView> weak = f.table;
    // The fixture's pointer and the window's are both dropped in the middle of the tap. The weak
    // pointer then shows that handling the tap kept no lasting hold on the table. The fixture has
    // no table after this, so nothing below may use it.
    f.model->onSelect = [&](TableView& table) {
        table.removeFromSuperview();
        f.table.reset();
    };
    f.driver.tap(f.windowPointOfRow({ 0, 1 }));
    EXPECT_TRUE(weak.expired());
}

TEST(TableView, MultipleSelectionInEditModeReturnsTheSelectedRows)
{
    Fixture f({ numbered(3, "A"), numbered(4, "B") });
    f.table->allowsMultipleSelectionDuringEditing = true;
    f.table->setEditing(true, false);
    auto cell = f.table->cellForRowAtIndexPath({ 0, 0 });
    EXPECT_TRUE(cell->isEditing());
    f.driver.tap(f.windowPointOfRow({ 1, 2 }));
    f.driver.tap(f.windowPointOfRow({ 0, 1 }));
    f.driver.tap(f.windowPointOfRow({ 1, 0 }));
    f.driver.tap(f.windowPointOfRow({ 1, 2 })); // again: off
    // The rows come back sorted by section and row, not in the order of the taps, which began with
    // section 1.
    EXPECT_EQ(f.table->indexPathsForSelectedRows(), (std::vector<IndexPath> { { 0, 1 }, { 1, 0 } }));
    EXPECT_EQ(f.model->log.back(), "deselect [1, 2]");
    f.table->setEditing(false, false);
    EXPECT_TRUE(f.table->indexPathsForSelectedRows().empty()) << "leaving edit mode clears the selection";
}

TEST(TableView, RowsWithoutAnEditingStyleShowNoSelectionCircleInMultipleSelection)
{
    // Such rows draw their own mark: the table adds none, and a picked row shows the
    // platform's grey instead of a filled circle.
    Fixture f({ numbered(3) });
    f.model->editingStyle = TableViewCellEditingStyle::None;
    f.table->allowsMultipleSelectionDuringEditing = true;
    f.table->setEditing(true, false);
    f.driver.runUntilIdle();
    auto circles = [&] { return f.driver.findAll([](const View& v) { return v.className() == "SelectionCircle"; }).size(); };
    EXPECT_EQ(circles(), 0u);
    f.driver.tap(f.windowPointOfRow({ 0, 1 }));
    EXPECT_EQ(f.table->indexPathsForSelectedRows(), (std::vector<IndexPath> { { 0, 1 } }));
    EXPECT_TRUE(f.table->cellForRowAtIndexPath({ 0, 1 })->isSelected());
    EXPECT_EQ(circles(), 0u);

    // The style is changed while editing is off, so that entering edit mode again builds the rows'
    // controls with the new one.
    f.table->setEditing(false, false);
    f.model->editingStyle = TableViewCellEditingStyle::Delete;
    f.table->setEditing(true, false);
    f.driver.runUntilIdle();
    EXPECT_EQ(circles(), 3u) << "rows that can be deleted show the circle";
}

TEST(TableView, SwipeToDeleteRemovesTheRowThroughTheDataSource)
{
    Fixture f({ numbered(5) });
    const Point row = f.windowPointOfRow({ 0, 2 });
    // 120 points is enough to open the row but too little of its 320 to delete it outright, and
    // the half second after it lets the row settle on its button.
    f.driver.drag(row, { row.x - 120, row.y }, 0.4, 10);
    f.driver.advance(0.5);
    auto cell = f.table->cellForRowAtIndexPath({ 0, 2 });
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->swipeReveal(), TableViewCell::kDeleteButtonWidth) << "the row stays open on its delete button";
    EXPECT_TRUE(f.model->log.empty());

    auto button = f.driver.findByText("Delete");
    ASSERT_TRUE(button);
    f.driver.tap(*button);
    // Opening the row logged nothing; the commit comes from the tap alone. The model answers it by
    // deleting the row, after which the old row 3 stands at index 2.
    EXPECT_EQ(f.model->log, (std::vector<std::string> { "commit [0, 2]" }));
    f.driver.advance(0.5);
    EXPECT_EQ(f.table->numberOfRowsInSection(0), 4);
    EXPECT_EQ(f.table->cellForRowAtIndexPath({ 0, 2 })->textLabel()->text(), "Row 3");

    // A touch elsewhere closes an open row without selecting or deleting.
    f.driver.drag(f.windowPointOfRow({ 0, 0 }), { 40, f.windowPointOfRow({ 0, 0 }).y }, 0.4, 10);
    f.driver.advance(0.5);
    EXPECT_GT(f.table->cellForRowAtIndexPath({ 0, 0 })->swipeReveal(), 0);
    // Clears the earlier commit, so that the empty log below proves the tap on row 3 neither
    // selected nor deleted anything.
    f.model->log.clear();
    f.driver.tap(f.windowPointOfRow({ 0, 3 }));
    f.driver.advance(0.5);
    EXPECT_EQ(f.table->cellForRowAtIndexPath({ 0, 0 })->swipeReveal(), 0);
    EXPECT_TRUE(f.model->log.empty());

    // A long swipe deletes at once.
    const Point last = f.windowPointOfRow({ 0, 3 });
    // 300 of the 320 points are pulled, which commits on release without the button. Four rows
    // were left, so index 3 is the last one.
    f.driver.drag({ 310, last.y }, { 10, last.y }, 0.3, 10);
    EXPECT_EQ(f.model->log, (std::vector<std::string> { "commit [0, 3]" }));
    EXPECT_EQ(f.table->numberOfRowsInSection(0), 3);
}

TEST(TableView, EditModeDeleteControlOpensTheDeleteButton)
{
    Fixture f({ numbered(3) });
    f.table->setEditing(true, false);
    auto control = f.driver.findAll([](const View& v) { return v.className() == "DeleteControl"; });
    ASSERT_EQ(control.size(), 3u);
    // Tapping the control only opens the row. The deletion still waits for the button that
    // appears, and the log shows one commit for the middle row.
    f.driver.tap(*control[1]);
    f.driver.advance(0.5);
    f.driver.tap(*f.driver.findByText("Delete"));
    EXPECT_EQ(f.model->log, (std::vector<std::string> { "commit [0, 1]" }));
}

TEST(TableView, InsertsAndDeletesMoveRowsAndSelectionAlong)
{
    Fixture f({ numbered(6) });
    f.table->selectRowAtIndexPath(IndexPath { 0, 4 }, false, TableViewScrollPosition::None);
    f.model->sections[0].insert(f.model->sections[0].begin(), "New");
    // The new row already sits at the front, so old row 2 is found at index 3. The model ends as
    // New, 0, 1, 3, 4, 5 before the table hears of any change.
    f.model->sections[0].erase(f.model->sections[0].begin() + 3); // old row 2
    bool done = false;
    f.table->performBatchUpdates(
        [&] {
            f.table->insertRowsAtIndexPaths({ { 0, 0 } }, TableViewRowAnimation::Fade);
            // Deletions count in the rows as they were and insertions in the rows as they will be,
            // whatever the order of the calls. Old row 2 is therefore 2 here, though the model
            // erased it at 3. Six rows less one plus one agrees with the model's six.
            f.table->deleteRowsAtIndexPaths({ { 0, 2 } }, TableViewRowAnimation::Fade);
        },
        [&](bool) { done = true; });
    EXPECT_EQ(f.table->indexPathForSelectedRow(), (IndexPath { 0, 4 })) << "old 4: one deleted above, one inserted above";
    EXPECT_EQ(f.table->cellForRowAtIndexPath({ 0, 0 })->textLabel()->text(), "New");
    EXPECT_EQ(f.table->cellForRowAtIndexPath({ 0, 4 })->textLabel()->text(), "Row 4");
    EXPECT_TRUE(f.table->cellForRowAtIndexPath({ 0, 4 })->isSelected());
    // The rows and the selection are in their new places at once, while the completion waits for
    // the animation to run out.
    EXPECT_FALSE(done);
    f.driver.advance(0.4);
    EXPECT_TRUE(done);
    EXPECT_EQ(f.table->visibleCells().size(), 6u);
}

TEST(TableView, AutomaticHeightsMeasureRowsAsTheyAppear)
{
    Fixture f({ numbered(200) });
    f.model->height = [](const IndexPath&) { return kTableViewAutomaticDimension; };
    f.table->estimatedRowHeight = 30;
    f.table->reloadData();
    f.driver.runUntilIdle();
    // Shown rows are measured (one line of text with its padding); the rest still count 30.
    const double oneLine = std::ceil(f.table->cellForRowAtIndexPath({ 0, 0 })->sizeThatFits({ 320, 0 }).height);
    EXPECT_GE(oneLine, 44);
    EXPECT_EQ(f.table->rectForRowAtIndexPath({ 0, 0 }).height(), oneLine);
    EXPECT_EQ(f.table->rectForRowAtIndexPath({ 0, 150 }).height(), 30);
    EXPECT_EQ(f.table->visibleCells().size(), std::ceil(480 / oneLine));
    double sum = 0;
    size_t measured = 0;
    for (int64_t r = 0; r < 200; ++r) {
        const double h = f.table->rectForRowAtIndexPath({ 0, r }).height();
        sum += h;
        // Counts a row as measured when its height is no longer the estimate, adding 1 for true
        // and 0 for false.
        measured += h != 30;
    }
    EXPECT_EQ(f.table->contentSize().height, sum);
    // At 30 points a row, at most 16 whole rows and one partial one fit on screen, so 17 is the
    // most that could have been measured.
    EXPECT_LE(measured, 480 / 30 + 1u) << "only rows that came on screen were measured";

    // A long text makes a taller row.
    f.model->sections[0][1] = std::string(400, 'w');
    auto cell = f.table->cellForRowAtIndexPath({ 0, 1 });
    // Zero lifts the limit on lines. The model sets only the text, so this setting has to last
    // through the cell's trip to the queue and back for the taller height to show.
    cell->textLabel()->setNumberOfLines(0);
    f.table->reloadRowsAtIndexPaths({ { 0, 1 } }, TableViewRowAnimation::None);
    EXPECT_GT(f.table->rectForRowAtIndexPath({ 0, 1 }).height(), 2 * oneLine) << "several lines";
}

TEST(TableView, GroupedTableTreeMatchesTheExpectedDump)
{
    Fixture f({ { "Wi-Fi", "Bluetooth" }, { "General" } }, TableViewStyle::Grouped);
    // The second section's empty title becomes no title, so the dump covers a grouped section with
    // a header text and one without.
    f.model->headers = { "Network", "" };
    auto footer = View::create(Rect(0, 0, 320, 20));
    footer->accessibilityIdentifier = "footer";
    f.table->setTableFooterView(footer);
    f.table->reloadData();
    auto general = f.table->cellForRowAtIndexPath({ 1, 0 });
    // Set on the cell after the reload, because the model does not set accessories and this one
    // would not come from a refill.
    general->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    const std::string dump = f.driver.dump();
    EXPECT_EQ(UITestDriver::compareWithExpectedFile(dump, expectedPath("TableViewGroupedDump.txt")), "");
}

namespace {

// A settings screen: a switch row and a value row, then a row that opens more.
class Settings : public TableViewDataSource {
public:
    // Held here rather than made with the cell, so the test can turn it on beforehand and later
    // ask where it ended up in the window.
    std::shared_ptr<Switch> keep = Switch::create();
    int64_t numberOfSectionsInTableView(TableView&) override { return 2; }
    int64_t tableViewNumberOfRowsInSection(TableView&, int64_t s) override { return s == 0 ? 2 : 1; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, const IndexPath& path) override
    {
        // The value row has an identifier of its own because its cell is made in another style,
        // and a queued plain cell would not serve for it.
        const std::string id = path == IndexPath { 0, 1 } ? "value" : "plain";
        auto cell = table.dequeueReusableCellWithIdentifier(id);
        if (!cell)
            cell = TableViewCell::create(id == "value" ? TableViewCellStyle::Value1 : TableViewCellStyle::Default, id);
        if (path == IndexPath { 0, 0 }) {
            cell->textLabel()->setText("Keep Originals");
            cell->setAccessoryView(keep);
            cell->selectionStyle = TableViewCellSelectionStyle::None;
        } else if (path == IndexPath { 0, 1 }) {
            cell->textLabel()->setText("Quality");
            cell->detailTextLabel()->setText("High");
        } else {
            cell->textLabel()->setText("About");
            cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        }
        return cell;
    }
};

// Steps by half a point, which visits each pixel of a screenshot taken at scale 2. All three
// components must be below the level, so a strongly coloured pixel does not count as dark. The
// right and bottom edges are left out, and an empty area gives false.
bool anyPixelDarkerThan(const Snapshot& shot, const Rect& area, double level)
{
    for (double y = area.minY(); y < area.maxY(); y += 0.5)
        for (double x = area.minX(); x < area.maxX(); x += 0.5) {
            const Color c = shot.colorAt({ x, y });
            if (c.redComponent() < level && c.greenComponent() < level && c.blueComponent() < level)
                return true;
        }
    return false;
}

}

TEST(TableView, GroupedSettingsScreenshotShowsItsSwitchAndValueRow)
{
    UITestDriver driver(Window::create(Rect(0, 0, 320, 300)));
    auto table = TableView::create(Rect(0, 0, 320, 300), TableViewStyle::Grouped);
    auto settings = std::make_shared<Settings>();
    settings->keep->setOn(true);
    table->setDataSource(settings);
    driver.window().addSubview(table);
    driver.runUntilIdle();
    auto shotOr = driver.screenshot(2);
    ASSERT_FALSE(shotOr.isError());
    const Snapshot& shot = *shotOr.value();
    const Color groupedGrey = SystemColor::secondarySystemBackground();
    // The table fills the window from its origin and has not been scrolled, so these row
    // rectangles can be used directly as places in the screenshot.
    const Rect keepRow = table->rectForRowAtIndexPath({ 0, 0 });
    const Rect qualityRow = table->rectForRowAtIndexPath({ 0, 1 });
    const Rect aboutRow = table->rectForRowAtIndexPath({ 1, 0 });
    EXPECT_EQ(shot.colorAt({ 160, keepRow.minY() - 5 }), groupedGrey) << "the gap above the first section";
    EXPECT_EQ(shot.colorAt({ 160, aboutRow.minY() - 5 }), groupedGrey) << "the gap between the sections";
    EXPECT_EQ(shot.colorAt({ 200, keepRow.midY() }), Color::white()) << "rows are white on the grey";
    const Rect sw = settings->keep->convertRectToView(settings->keep->bounds(), &driver.window());
    EXPECT_EQ(sw.maxX(), 320 - 16);
    // 8 points in from the left end is clear of the thumb when the switch is on, so the colour
    // read there is the track's.
    const Color track = shot.colorAt({ sw.minX() + 8, sw.midY() });
    EXPECT_GT(track.greenComponent(), 0.7);
    EXPECT_LT(track.redComponent(), 0.3) << "an on switch is green: " << track.toString();
    EXPECT_EQ(shot.colorAt({ sw.maxX() - 15, sw.midY() }), Color::white()) << "its thumb is on the right";
    // The value sits at the row's right end, in grey text.
    auto detail = table->cellForRowAtIndexPath({ 0, 1 })->detailTextLabel();
    const Rect value = detail->convertRectToView(detail->bounds(), &driver.window());
    EXPECT_NEAR(value.maxX(), 320 - 16, 0.5);
    EXPECT_TRUE(anyPixelDarkerThan(shot, value, 0.8));
    // A strip from 150 to 210 in the middle of the row, kept 5 points clear of its top and bottom
    // so that separator lines are not taken for text.
    EXPECT_FALSE(anyPixelDarkerThan(shot, Rect(150, qualityRow.minY() + 5, 60, qualityRow.height() - 10), 0.95))
        << "nothing between the title and the value";
    // Looks at the last 8 points before the 16-point margin, 296 to 304, which is where the
    // accessory ends.
    EXPECT_TRUE(anyPixelDarkerThan(shot, Rect(320 - 16 - 8, aboutRow.minY() + 10, 8, 24), 0.85)) << "the chevron";
}
