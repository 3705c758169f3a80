/*
 * Opens one row of each kind and checks the answer, the screen that results and the files on disk.
 * The result of open() says whether the row may be deselected; it is false for the locked archive,
 * whose password prompt is still waiting. The cases share one root screen, so each round undoes
 * what it opened before the next begins.
 */
#include "LibraryActionsTestSupport.h"

#include "library/archives/tests/ArchiveTestSupport.h"
#include "library/items/ZKFilesPreviewEoesController.h"
#include "library/screens/ZKFileLibraryEoesOpener.h"

#include <zip.h>

using namespace library_test;
using std::chrono::hours;

TEST_F(LibraryActionsTest, WhatARowOpensAndWhetherItsRowMayBeDeselected)
{
    folder("A");
    file("clip.mp4", hours(1), std::string(64, 'v'));
    file("paper.pdf", hours(2), std::string(64, 'p'));
    archive_test::makeZip(inDocuments("open.zip"), { archive_test::Entry::file("o.txt", "o") });
    archive_test::ZipOptions locked;
    locked.encryption = ZIP_EM_AES_256;
    locked.password = "pw";
    archive_test::makeZip(inDocuments("locked.zip"), { archive_test::Entry::file("l.txt", "l") }, locked);
    show();
    ZKFileLibraryEoesOpener opener(root);
    struct Case {
        std::string name;
        bool deselect;
        // The class of the screen presented over the root, or "" for none.
        std::string presented;
        size_t levels;
    };
    // A folder is pushed as a second level and both files are presented in the preview. The
    // archive without a password presents nothing, because its extraction starts at once.
    const Case cases[] = {
        { "A", true, "", 2 },
        { "clip.mp4", true, "ZKFilesPreviewEoesController", 1 },
        { "paper.pdf", true, "ZKFilesPreviewEoesController", 1 },
        { "open.zip", true, "", 1 },
        { "locked.zip", false, "AlertController", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(opener.open(itemNamed(*root, c.name)), c.deselect);
        driver->runUntilAnimationsEnd();
        auto presented = root->presentedViewController();
        EXPECT_EQ(presented ? presented->className() : std::string(), c.presented);
        EXPECT_EQ(navigation->viewControllers().size(), c.levels);
        if (c.levels > 1) {
            EXPECT_EQ(top()->parentFilePath(), inDocuments(c.name));
            EXPECT_TRUE(top()->hidesBottomBarWhenPushed);
            // Popped without animation, so the next round starts from a single level again.
            navigation->popToRootViewController(false);
        }
        if (presented)
            presented->dismissViewController(false);
        // Lets the extraction of open.zip finish before the next row is opened, and before its
        // result is read after the loop. For rounds without an extraction the condition already
        // holds.
        ASSERT_TRUE(tov::test::runMainUntil([&] { return !root->extractWaitingView; }));
        driver->runUntilIdle();
    }
    // Only the archive without a password was extracted.
    EXPECT_EQ(readFile(inDocuments("open/o.txt")), "o");
    EXPECT_FALSE(fs::exists(inDocuments("locked")));
}
