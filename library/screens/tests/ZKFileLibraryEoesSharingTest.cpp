/*
 * Checks the text that reports a finished save and the share sheet raised from a single row. The
 * sharing object is built on the shown screen: shareItem presents a sheet there and leaves it in
 * the screen's activityViewController. Animations are run to their end after each call, before the
 * presented controller is read.
 */
#include "LibraryActionsTestSupport.h"

#include "library/screens/ZKFileLibraryEoesSharing.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/Screen.h"

using namespace library_test;
using std::chrono::hours;

TEST(ZKFileLibraryEoesSharing, TheSaveOutcomeCountsBothSidesAndNamesTheFailedFiles)
{
    struct Case {
        std::vector<std::string> saved;
        std::vector<std::string> failed;
        std::string summary;
        bool anyFailed;
        std::string failedNames;
    };
    // Only a run without failures reads plain "Success", even when nothing was saved; once one
    // fails, a side with a count of zero is left out. Failed paths are cut to their last part, so
    // /d/x/b.png gives b.png.
    const Case cases[] = {
        { {}, {}, "Success", false, "" },
        { { "/d/a.png", "/d/b.mov" }, {}, "Success", false, "" },
        { {}, { "/d/b.png" }, "Failed:1", true, "b.png" },
        { { "/d/a.png" }, { "/d/x/b.png", "/d/c.mov" }, "Success:1, Failed:2", true, "b.png,c.mov" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary + " " + c.failedNames);
        const auto outcome = ZKFileLibraryEoesSharing::saveOutcome(c.saved, c.failed);
        EXPECT_EQ(outcome.summary, c.summary);
        EXPECT_EQ(outcome.anyFailed, c.anyFailed);
        EXPECT_EQ(outcome.failedNames, c.failedNames);
    }
}

TEST_F(LibraryActionsTest, ARowIsSharedAloneAndOnTabletsFromItsRow)
{
    file("a.txt", hours(2));
    file("b.txt", hours(1));
    for (const bool tablet : { false, true }) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        // Set before show(), so that the screen is built for this device.
        tov::Screen::main().configure(tablet ? tov::Screen::tablet() : tov::Screen::phone());
        show();
        ZKFileLibraryEoesSharing sharing(root);
        // Picked in edit mode or not, the row's share is the row's file alone.
        edit();
        pick({ "a.txt", "b.txt" });
        // Newest comes first, so a.txt, two hours old, sits in row 1 below b.txt.
        auto row = root->mTableView()->cellForRowAtIndexPath({ 0, 1 });
        auto item = itemNamed(*root, "a.txt");
        ASSERT_EQ(root->fileModels[1], item);
        sharing.shareItem(item, row);
        driver->runUntilAnimationsEnd();
        auto sheet = std::dynamic_pointer_cast<tov::ActivityViewController>(root->presentedViewController());
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet, root->activityViewController);
        ASSERT_EQ(sheet->activityItems().size(), 1u);
        EXPECT_EQ(sheet->activityItems()[0].string, item->filePath);
        if (tablet) {
            auto popover = sheet->popoverPresentationController();
            ASSERT_TRUE(popover);
            EXPECT_EQ(popover->sourceView(), row);
        }
        // The sheet must be gone before the bare item is tried, or the check for no presented
        // controller would see the old one.
        sheet->dismissViewController(false);
        driver->runUntilIdle();

        // An item without a file URL has nothing to share.
        auto bare = ZKFileEoesModel::initWithFilePath(item->filePath);
        bare->fileURL.clear();
        sharing.shareItem(bare, row);
        driver->runUntilAnimationsEnd();
        EXPECT_FALSE(root->presentedViewController());
        driver->window().setRootViewController(nullptr);
        driver->runUntilIdle();
    }
    // The screen setting is global and would carry over into later tests.
    tov::Screen::main().configure(tov::Screen::phone());
}
