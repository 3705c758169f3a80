/*
 * Tests the sheet of actions for one row: it has to stay with the item it was opened for, and its
 * form depends on the device. The first test follows Rename through to the files on disk. The
 * second shows the same row on a phone and on a tablet by configuring the shared screen.
 */
#include "LibraryActionsTestSupport.h"

#include "library/screens/ZKFileLibraryEoesRowSheet.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/Screen.h"

using namespace library_test;
using std::chrono::hours;

TEST_F(LibraryActionsTest, TheRowSheetActsOnItsItemAfterTheListChangedUnderIt)
{
    file("a.txt", hours(2), "A");
    file("b.txt", hours(1), "B");
    show();
    ZKFileLibraryEoesRowSheet sheet(root);
    // At this moment b.txt is the newest file and sits in row 0. Once c.txt arrives, row 0 is
    // c.txt, so a sheet that remembered the row number would rename the wrong file.
    sheet.show(itemNamed(*root, "b.txt"), root->mTableView()->cellForRowAtIndexPath({ 0, 0 }));
    driver->runUntilAnimationsEnd();
    // A newer file takes the top row while the sheet is up.
    file("c.txt", hours(0), "C");
    // The test asks for no reload; the screen has to notice the new file by itself.
    ASSERT_TRUE(tov::test::runMainUntil([&] { return root->fileModels.size() == 3; }));
    EXPECT_EQ(names(*root), (std::vector<std::string> { "c.txt", "b.txt", "a.txt" }));
    press("Rename");
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->textFields().front()->text(), "b");
    typeInto(0, "renamed");
    press("OK");
    EXPECT_EQ(readFile(inDocuments("renamed.txt")), "B");
    EXPECT_EQ(readFile(inDocuments("c.txt")), "C");
    EXPECT_FALSE(fs::exists(inDocuments("b.txt")));
}

TEST_F(LibraryActionsTest, TheRowSheetIsAnAlertOnPhonesAndAPopoverOnItsRowOnTablets)
{
    file("a.txt");
    for (const bool tablet : { false, true }) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        // Set before show(), so that the screen is built for the device under test.
        tov::Screen::main().configure(tablet ? tov::Screen::tablet() : tov::Screen::phone());
        show();
        auto row = root->mTableView()->cellForRowAtIndexPath({ 0, 0 });
        ZKFileLibraryEoesRowSheet(root).show(root->fileModels[0], row);
        driver->runUntilAnimationsEnd();
        ASSERT_TRUE(alert());
        EXPECT_EQ(alert()->preferredStyle() == tov::AlertControllerStyle::ActionSheet, tablet);
        auto popover = alert()->popoverPresentationController();
        EXPECT_EQ(popover != nullptr, tablet);
        if (popover) {
            EXPECT_EQ(popover->sourceView(), row);
        }
        // A popover has no Cancel button: a tap outside closes it.
        alert()->dismissViewController(false);
        // Takes the old screen out of the window, so the next round starts without it.
        driver->window().setRootViewController(nullptr);
        driver->runUntilIdle();
    }
    // The main screen is shared by the whole process, so a later test would otherwise run as on a
    // tablet.
    tov::Screen::main().configure(tov::Screen::phone());
}
