/*
 * Drives the archiver from the name prompt to a zip on disk, and from the password prompt to an
 * extracted folder. The work goes on after the call returns, so the tests run the main loop until
 * a sign of its end: the screen's waiting view is gone, or the archive's password is empty. A zip
 * made here is unpacked again and compared by content, so its bytes don't matter.
 */
#include "LibraryActionsTestSupport.h"

#include "library/archives/ZKOSArchiveEorsGenerator.h"
#include "library/archives/ZKOSBaseEorsArchive.h"
#include "library/archives/tests/ArchiveTestSupport.h"
#include "library/screens/ZKFileLibraryEoesArchiver.h"

#include <map>
#include <zip.h>

using namespace library_test;
using std::chrono::hours;

TEST_F(LibraryActionsTest, TheArchiverZipsTheItemItWasGivenElseTheSelection)
{
    file("a.txt", hours(3), "A");
    file("b.txt", hours(2), "B");
    file("c.txt", hours(1), "C");
    show();
    ZKFileLibraryEoesArchiver archiver(root);
    struct Case {
        std::string item;
        std::vector<std::string> selection;
        // The name offered; none when no prompt shows.
        std::string suggestion;
        std::map<std::string, std::string> entries;
    };
    // In the first case c.txt is given while a.txt and b.txt are selected, and only c.txt may end
    // up in the zip. The last case has neither an item nor a selection.
    const Case cases[] = {
        { "c.txt", { "a.txt", "b.txt" }, "c", { { "c.txt", "file C" } } },
        { "", { "b.txt", "a.txt" }, "b", { { "a.txt", "file A" }, { "b.txt", "file B" } } },
        { "", {}, "", {} },
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item + " over " + ::testing::PrintToString(c.selection));
        // Needed in each round, because a finished zip ends editing and the round without a prompt
        // leaves it through the Done button.
        edit();
        pick(c.selection);
        archiver.showNamePrompt(c.item.empty() ? nullptr : itemNamed(*root, c.item));
        driver->runUntilAnimationsEnd();
        if (c.suggestion.empty()) {
            EXPECT_FALSE(alert());
            root->doneBarButtonItem->trigger();
            continue;
        }
        ASSERT_TRUE(alert());
        EXPECT_EQ(alert()->textFields().front()->text(), c.suggestion);
        // A new name for each zip keeps the expected path exact, since a name already in use could
        // not be reused as it is.
        const std::string name = "made" + std::to_string(++made);
        typeInto(0, name);
        press("OK");
        ASSERT_TRUE(tov::test::runMainUntil([&] { return !root->extractWaitingView; }));
        auto check = archive_test::workFolder(name);
        ASSERT_TRUE(archive_test::extractWithAdaptor(inDocuments(name + ".zip"), check).success);
        EXPECT_EQ(archive_test::contents(check), c.entries);
        EXPECT_FALSE(root->isEditing());
        clearMessages();
    }
}

TEST_F(LibraryActionsTest, AnExtractionThatEndsAfterItsLevelWentLandsForgetsItsPasswordAndLeavesNoWaitingHUD)
{
    folder("A");
    archive_test::ZipOptions locked;
    locked.encryption = ZIP_EM_AES_256;
    locked.password = "pw";
    archive_test::makeZip(inDocuments("A/locked.zip"), { archive_test::Entry::file("x.txt", "inside") }, locked);
    show();
    auto level = pushLevel("A");
    auto item = itemNamed(*level, "locked.zip");
    // The tap's answer: the row stays selected behind the password prompt.
    ZKFileLibraryEoesArchiver archiver(level);
    EXPECT_FALSE(archiver.openArchiveRow(item));
    // Taken now, because the level that leads to it is freed below and the password is read after
    // that.
    auto archive = level->currentArchive;
    ASSERT_TRUE(archive);
    ASSERT_TRUE(std::dynamic_pointer_cast<tov::AlertController>(level->presentedViewController()));
    // The prompt is closed unanswered; the test passes the password to extract() itself, as the
    // prompt's answer would.
    level->dismissViewController(false);
    driver->runUntilIdle();

    archiver.extract(item, std::string("pw"));
    EXPECT_EQ(archive->password(), "pw");
    ASSERT_TRUE(driver->findByIdentifier("WaitingHUD"));
    // The tab goes back to the root while the extraction runs.
    ASSERT_TRUE(popToRootAndFree(level));

    // With the level gone there is no waiting view to watch, so the cleared password marks the end
    // of the extraction.
    ASSERT_TRUE(tov::test::runMainUntil([&] { return archive->password().empty(); }));
    driver->runUntilIdle();
    EXPECT_EQ(readFile(inDocuments("A/locked/x.txt")), "inside");
    EXPECT_FALSE(driver->findByIdentifier("WaitingHUD"));
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}
