// What selecting a table's rows means: in code without the delegate, by a tap with
// it, which may redirect or refuse each change.

#include "platform/ui/TableViewRowSelection.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace tov;

namespace {

// Two ways of changing a selection are run against a host that writes every call to a log, so the
// tests check the order of calls as well as the rows left selected. A tap goes through the will
// and did callbacks, whose answers come from two maps set by each case. Selecting in code must
// reach only the callback that shows or hides the mark. The selection object works directly on the
// set held by the fixture, which is how tests seed it and read it back.
std::string name(const IndexPath& path) { return std::to_string(path.section) + "." + std::to_string(path.row); }

// Five rows in section 0; a delegate that logs each call and answers from its maps
// (a row missing from them is taken as asked; a row mapped to none is refused).
struct Table {
    std::set<IndexPath> selected;
    std::map<IndexPath, std::optional<IndexPath>> selectInstead;
    std::map<IndexPath, std::optional<IndexPath>> deselectInstead;
    std::vector<std::string> log;
    // This has to stay below the set it is given, since members are built in the order they are
    // declared. The host's callbacks also hold a pointer to this object, so a table must not be
    // copied or moved once built.
    TableViewRowSelection selection { selected, host() };

    TableViewRowSelection::Host host()
    {
        // Three outcomes come from one lookup: no entry gives back the row asked about, an entry
        // with a path redirects to that path, and an entry with none refuses.
        auto answer = [](const std::map<IndexPath, std::optional<IndexPath>>& instead, const IndexPath& path) {
            auto it = instead.find(path);
            return it == instead.end() ? std::optional<IndexPath>(path) : it->second;
        };
        TableViewRowSelection::Host host;
        // Only rows 0.0 to 0.4 exist. That makes 0.9 a redirection to nowhere and 1.0 a missing
        // row in the tests below.
        host.isValid = [](const IndexPath& path) { return path.section == 0 && path.row >= 0 && path.row < 5; };
        host.showSelected = [this](const IndexPath& path, bool on, bool) { log.push_back((on ? "show " : "hide ") + name(path)); };
        host.willSelect = [this, answer](const IndexPath& path) {
            log.push_back("will select " + name(path));
            return answer(selectInstead, path);
        };
        host.willDeselect = [this, answer](const IndexPath& path) {
            log.push_back("will deselect " + name(path));
            return answer(deselectInstead, path);
        };
        host.didSelect = [this](const IndexPath& path) { log.push_back("did select " + name(path)); };
        host.didDeselect = [this](const IndexPath& path) { log.push_back("did deselect " + name(path)); };
        return host;
    }
};

// The before and after sets are compared whole, so a row wrongly left behind fails a case just as
// a missing one does.
struct TapCase {
    const char* name;
    bool multiple;
    std::set<IndexPath> before;
    IndexPath tapped;
    std::map<IndexPath, std::optional<IndexPath>> selectInstead;
    std::map<IndexPath, std::optional<IndexPath>> deselectInstead;
    std::set<IndexPath> after;
    std::vector<std::string> log;
};

TEST(TableViewRowSelection, ATapAsksTheDelegateWhichMayRedirectOrRefuseEachChange)
{
    // The new row is asked about before the old one is let go, so a refused or invalid answer
    // leaves the old selection untouched. An old row that refuses to go stays beside the new one,
    // giving two selected rows even in single selection. With several allowed, tapping a selected
    // row takes the deselect path, and a redirection there removes the other row: 0.1 is tapped
    // and 0.3 leaves.
    const TapCase cases[] = {
        { "a new row replaces the selected one", false, { { 0, 1 } }, { 0, 2 }, {}, {}, { { 0, 2 } },
            { "will select 0.2", "will deselect 0.1", "hide 0.1", "did deselect 0.1", "show 0.2", "did select 0.2" } },
        { "the selected row tapped again stays", false, { { 0, 1 } }, { 0, 1 }, {}, {}, { { 0, 1 } },
            { "will select 0.1", "show 0.1", "did select 0.1" } },
        { "the delegate redirects the tap", false, {}, { 0, 2 }, { { { 0, 2 }, IndexPath { 0, 4 } } }, {}, { { 0, 4 } },
            { "will select 0.2", "show 0.4", "did select 0.4" } },
        { "the delegate refuses the tap", false, { { 0, 1 } }, { 0, 2 }, { { { 0, 2 }, std::nullopt } }, {}, { { 0, 1 } },
            { "will select 0.2" } },
        { "a redirection to no row is refused", false, {}, { 0, 2 }, { { { 0, 2 }, IndexPath { 0, 9 } } }, {}, {},
            { "will select 0.2" } },
        { "the old row may refuse to go", false, { { 0, 1 } }, { 0, 2 }, {}, { { { 0, 1 }, std::nullopt } }, { { 0, 1 }, { 0, 2 } },
            { "will select 0.2", "will deselect 0.1", "show 0.2", "did select 0.2" } },
        { "several rows: a new one joins", true, { { 0, 1 } }, { 0, 3 }, {}, {}, { { 0, 1 }, { 0, 3 } },
            { "will select 0.3", "show 0.3", "did select 0.3" } },
        { "several rows: a selected one leaves", true, { { 0, 1 }, { 0, 3 } }, { 0, 1 }, {}, {}, { { 0, 3 } },
            { "will deselect 0.1", "hide 0.1", "did deselect 0.1" } },
        { "several rows: leaving redirected", true, { { 0, 1 }, { 0, 3 } }, { 0, 1 }, {}, { { { 0, 1 }, IndexPath { 0, 3 } } },
            { { 0, 1 } }, { "will deselect 0.1", "hide 0.3", "did deselect 0.3" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Table table;
        table.selected = c.before;
        table.selectInstead = c.selectInstead;
        table.deselectInstead = c.deselectInstead;
        table.selection.tap(c.tapped, c.multiple);
        EXPECT_EQ(table.selected, c.after);
        EXPECT_EQ(table.log, c.log);
    }
}

TEST(TableViewRowSelection, InCodeRowsChangeWithoutAWordToTheDelegate)
{
    Table table;
    EXPECT_TRUE(table.selection.select(IndexPath { 0, 1 }, false, false));
    // With false as the second argument the new row replaces the others, so 0.1 goes; with true,
    // as for 0.4 below, it joins them.
    EXPECT_TRUE(table.selection.select(IndexPath { 0, 2 }, false, true));
    EXPECT_EQ(table.selected, (std::set<IndexPath> { { 0, 2 } }));
    EXPECT_TRUE(table.selection.select(IndexPath { 0, 4 }, true, false));
    EXPECT_EQ(table.selected, (std::set<IndexPath> { { 0, 2 }, { 0, 4 } }));

    EXPECT_FALSE(table.selection.select(IndexPath { 1, 0 }, false, false)) << "no such row";
    EXPECT_TRUE(table.selected.empty()) << "selecting a missing row alone still clears the others";

    table.selection.select(IndexPath { 0, 0 }, true, false);
    table.selection.select(IndexPath { 0, 3 }, true, false);
    // No row given means clear everything, even though the second argument asks to keep the
    // others. The result is false because nothing was selected.
    EXPECT_FALSE(table.selection.select(std::nullopt, true, false));
    EXPECT_TRUE(table.selected.empty()) << "none deselects everything";
    // Any will or did line here would mean the delegate had been told of a change made in code.
    for (const auto& line : table.log)
        EXPECT_TRUE(line.rfind("show ", 0) == 0 || line.rfind("hide ", 0) == 0) << line;
}

} // namespace
