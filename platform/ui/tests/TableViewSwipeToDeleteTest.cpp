// The row a swipe opens on its delete button: one open row at a time, each opening
// bracketed by the host's will-begin and did-end calls, the finger followed while it
// drags, and what the release does.

#include "platform/ui/TableViewSwipeToDelete.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableViewCell.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace tov;

namespace {

// Real cells are driven through a swipe object whose host answers from a small map and logs its
// callbacks. A drag goes through mayBegin, began, moved and released, while open, close,
// confirmDelete and forget act on the open row directly. Tests read the reveal from the cell, the
// open row from the swipe object and the begin, commit and end calls from the log. The log is
// compared whole, so a repeated or missing callback fails as surely as a wrong one.
constexpr double kWidth = 320;
constexpr double kButton = TableViewCell::kDeleteButtonWidth;

std::string name(const IndexPath& path) { return std::to_string(path.row); }

// Rows 0 to 3 on screen, row 3 not deletable; the host logs its calls.
struct Rows {
    std::map<IndexPath, std::shared_ptr<TableViewCell>> cells;
    std::vector<std::string> log;
    // Built from callbacks that point back at this object, so the fixture must stay where it was
    // made. The cells are filled in later by the constructor body, which works because the
    // callbacks look them up only when called.
    TableViewSwipeToDelete swipe { host() };

    Rows()
    {
        for (int64_t row = 0; row < 4; ++row)
            cells[{ 0, row }] = TableViewCell::create(TableViewCellStyle::Default, "row");
    }
    TableViewSwipeToDelete::Host host()
    {
        TableViewSwipeToDelete::Host host;
        // A row without a cell counts as off screen. The lookup uses find, since indexing the map
        // would add an empty entry for the missing row.
        host.cellAt = [this](const IndexPath& path) {
            auto it = cells.find(path);
            return it == cells.end() ? nullptr : it->second;
        };
        host.canDelete = [](const IndexPath& path) { return path.row != 3; };
        host.deleteTitle = [](const IndexPath& path) { return "Remove " + name(path); };
        host.willBeginEditing = [this](const IndexPath& path) { log.push_back("will begin " + name(path)); };
        host.didEndEditing = [this](const IndexPath& path) { log.push_back("did end " + name(path)); };
        host.commitDelete = [this](const IndexPath& path) { log.push_back("commit " + name(path)); };
        return host;
    }
    double reveal(int64_t row) { return cells[{ 0, row }]->swipeReveal(); }
    // Searches the cell's direct subviews and takes the first button, so it gives an empty title
    // for a row whose delete button has not been put in.
    std::string buttonTitle(int64_t row)
    {
        for (const auto& view : cells[{ 0, row }]->subviews())
            if (auto button = std::dynamic_pointer_cast<Button>(view))
                return button->currentTitle();
        return "";
    }
};

TEST(TableViewSwipeToDelete, OneRowIsOpenAtATimeOnItsOwnTitle)
{
    Rows rows;
    rows.swipe.open({ 0, 1 }, false);
    EXPECT_EQ(rows.reveal(1), kButton);
    EXPECT_EQ(rows.buttonTitle(1), "Remove 1");
    rows.swipe.open({ 0, 1 }, false);
    // Opening row 2 has to close row 1 first, which the log shows as "did end 1" before "will
    // begin 2".
    rows.swipe.open({ 0, 2 }, true);
    EXPECT_EQ(rows.swipe.openRow(), (IndexPath { 0, 2 }));
    EXPECT_EQ(rows.reveal(1), 0);
    EXPECT_EQ(rows.reveal(2), kButton) << "the model value moves at once, the look follows";
    // Twice the duration lets the opening animation run out before the row is closed without one.
    RunLoop::main().advance(TableViewSwipeToDelete::kAnimationDuration * 2);
    rows.swipe.close(false);
    EXPECT_EQ(rows.reveal(2), 0);
    EXPECT_FALSE(rows.swipe.openRow());
    // Closing with nothing open, and opening row 7, which has no cell, must both leave the log as
    // it was.
    rows.swipe.close(false);
    rows.swipe.open({ 0, 7 }, false);
    EXPECT_FALSE(rows.swipe.openRow()) << "a row off screen does not open";
    EXPECT_EQ(rows.log, (std::vector<std::string> { "will begin 1", "did end 1", "will begin 2", "did end 2" }))
        << "opening the open row again says nothing";
}

TEST(TableViewSwipeToDelete, ConfirmingCommitsBeforeTheEditingEndsAndForgettingSaysNothing)
{
    Rows rows;
    rows.swipe.open({ 0, 0 }, false);
    // The commit comes while the row still counts as being edited, so the log reads begin, commit,
    // end.
    rows.swipe.confirmDelete({ 0, 0 });
    EXPECT_FALSE(rows.swipe.openRow());
    rows.swipe.open({ 0, 2 }, false);
    // Forgetting drops the open row without a did-end call, and the close after it finds nothing
    // to end. That is why the log stops at "will begin 2".
    rows.swipe.forget();
    rows.swipe.close(false);
    EXPECT_EQ(rows.log, (std::vector<std::string> { "will begin 0", "commit 0", "did end 0", "will begin 2" }));
}

// The sideways part must be strictly larger than the downward part, so 6 against 6 does not begin
// and the drag is left to scrolling. A rightward drag has something to do only on the row that is
// already open, where it closes it.
TEST(TableViewSwipeToDelete, OnlyAMostlySidewaysDragOverADeletableRowBegins)
{
    const struct {
        const char* name;
        Point translation;
        std::optional<IndexPath> row;
        bool rowOneOpen;
        bool begins;
    } cases[] = {
        { "leftward over a row", { -12, 3 }, IndexPath { 0, 1 }, false, true },
        { "mostly downward", { -5, 8 }, IndexPath { 0, 1 }, false, false },
        { "as far down as left", { -6, 6 }, IndexPath { 0, 1 }, false, false },
        { "outside every row", { -12, 0 }, std::nullopt, false, false },
        { "a row that cannot be deleted", { -12, 0 }, IndexPath { 0, 3 }, false, false },
        { "rightward over a closed row", { 12, 0 }, IndexPath { 0, 1 }, false, false },
        { "rightward over the open row, to close it", { 12, 0 }, IndexPath { 0, 1 }, true, true },
        { "rightward over another row than the open one", { 12, 0 }, IndexPath { 0, 2 }, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rows rows;
        if (c.rowOneOpen)
            rows.swipe.open({ 0, 1 }, false);
        EXPECT_EQ(rows.swipe.mayBegin(c.translation, c.row), c.begins);
    }
}

// The reveal is where the row stood at the start minus the translation, held between 0 and the
// row's width: -900 gives 320, and 200 on an open row gives 0. Release then decides from that
// reveal and the velocity. A row that starts open logs a single will-begin, because beginning a
// drag on it does not open it anew.
TEST(TableViewSwipeToDelete, TheRowFollowsTheFingerAndItsReleaseDeletesOpensOrCloses)
{
    const struct {
        const char* name;
        bool startOpen;
        double translation;
        bool ended;
        double velocity;
        double followed;
        std::optional<double> after;
        std::vector<std::string> log;
    } cases[] = {
        { "past most of the row: deleted", false, -300, true, 0, 300, std::nullopt, { "will begin 1", "commit 1", "did end 1" } },
        { "the finger never pulls further than the row", false, -900, true, 0, kWidth, std::nullopt,
            { "will begin 1", "commit 1", "did end 1" } },
        { "more than half the button: open", false, -50, true, 0, 50, kButton, { "will begin 1" } },
        { "less than half: closed", false, -30, true, 0, 30, 0, { "will begin 1", "did end 1" } },
        { "a leftward flick opens", false, -10, true, -800, 10, kButton, { "will begin 1" } },
        { "cancelled: closed", false, -50, false, 0, 50, 0, { "will begin 1", "did end 1" } },
        { "the open row dragged back from where it stood", true, 50, true, 0, kButton - 50, 0, { "will begin 1", "did end 1" } },
        { "never further right than closed", true, 200, true, 0, 0, 0, { "will begin 1", "did end 1" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rows rows;
        if (c.startOpen)
            rows.swipe.open({ 0, 1 }, false);
        rows.swipe.began({ 0, 1 });
        rows.swipe.moved(c.translation, kWidth);
        EXPECT_EQ(rows.reveal(1), c.followed);
        rows.swipe.released(c.ended, c.velocity, kWidth);
        // An empty value never equals the button's width, so a deleted row is expected to be no
        // longer open, just like a closed one. Its reveal is not checked, as the deletion leaves
        // no position to expect.
        EXPECT_EQ(rows.swipe.openRow().has_value(), c.after == kButton);
        if (c.after) {
            EXPECT_EQ(rows.reveal(1), *c.after);
        }
        EXPECT_EQ(rows.log, c.log);
    }
}

TEST(TableViewSwipeToDelete, SwipingAnotherRowClosesTheOpenOne)
{
    Rows rows;
    rows.swipe.open({ 0, 0 }, false);
    // Beginning the drag is enough to close row 0, make row 2 the open one and give it its button,
    // before the finger has moved it at all.
    rows.swipe.began({ 0, 2 });
    EXPECT_EQ(rows.reveal(0), 0);
    EXPECT_EQ(rows.swipe.openRow(), (IndexPath { 0, 2 }));
    EXPECT_EQ(rows.buttonTitle(2), "Remove 2");
    rows.swipe.moved(-20, kWidth);
    EXPECT_EQ(rows.reveal(2), 20) << "a row that was closed starts from nothing";
    EXPECT_EQ(rows.log, (std::vector<std::string> { "will begin 0", "did end 0", "will begin 2" }));
}

} // namespace
