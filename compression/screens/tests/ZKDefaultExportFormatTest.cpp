// The default export format screen: the stored choice, checked, kept across opening
// again, and taken by a compress screen made afterwards.

#include "PageTestSupport.h"
#include "compression/screens/ZKDefaultExportFormatViewController.h"

using namespace pagetest;
using FormatScreen = ZKDefaultExportFormatViewController;

namespace {

// Asks the table for its cells row by row and returns one mark per row, so a comparison also
// checks the number of rows and that no second row is checked.
std::vector<bool> checks(FormatScreen& screen)
{
    std::vector<bool> marks;
    for (int64_t row = 0; row < screen.tableView()->numberOfRowsInSection(0); ++row) {
        auto cell = screen.tableView()->cellForRowAtIndexPath({ 0, row });
        // A row without a cell counts as unchecked, so the comparison fails there without a null
        // access.
        marks.push_back(cell && cell->accessoryType() == tov::TableViewCellAccessoryType::Checkmark);
    }
    return marks;
}

}

TEST_F(PageTest, TheDefaultExportFormatIsStoredAtOnceAndUsedByTheNextCompressScreen)
{
    // The standard defaults are shared by the whole process, so a value left by earlier code would
    // hide what an empty setting does: the first row is checked.
    tov::UserDefaults::standard()->removeObjectForKey(FormatScreen::kDefaultExportFormatKey);
    auto screen = FormatScreen::create();
    show(screen);
    EXPECT_EQ(screen->title(), "Default Export Format");
    EXPECT_EQ(screen->supportFormats(), (std::vector<std::string> { "mp4", "mov", "m4v" }));
    EXPECT_EQ(checks(*screen), (std::vector<bool> { true, false, false }));

    driver->tap(*screen->tableView()->cellForRowAtIndexPath({ 0, 1 }));
    driver->runUntilIdle();
    // The setting holds the row's index and not its text, so the order of supportFormats gives the
    // stored number its meaning: 1 is "mov".
    EXPECT_EQ(tov::UserDefaults::standard()->integerForKey(FormatScreen::kDefaultExportFormatKey), 1);
    EXPECT_EQ(checks(*screen), (std::vector<bool> { false, true, false }));

    // A second screen object has no state from the first, so its check mark must come from the
    // stored value.
    auto again = FormatScreen::create();
    show(again);
    EXPECT_EQ(checks(*again), (std::vector<bool> { false, true, false }));
    EXPECT_EQ(loadedFactory(handModel())->formatParameter->selectedOption, "mov");

    // An index outside the options (another version's) checks the default format.
    tov::UserDefaults::standard()->setInteger(FormatScreen::kDefaultExportFormatKey, 99);
    auto outOfRange = FormatScreen::create();
    show(outOfRange);
    EXPECT_EQ(checks(*outOfRange), (std::vector<bool> { true, false, false }));
    EXPECT_EQ(loadedFactory(handModel())->formatParameter->selectedOption, "mp4");
    // Removes the 99 so that code running later in the process starts without a stored choice.
    tov::UserDefaults::standard()->removeObjectForKey(FormatScreen::kDefaultExportFormatKey);
}
