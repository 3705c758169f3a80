/*
 * Tests the importer's paste and its handling of a picked document against real files in the
 * sandbox. A paste goes on after the call returns and reports the landed path to its callback, so
 * the screen can be freed in between. A pick that fails is judged by the message on screen and by
 * the list staying empty.
 */
#include "LibraryActionsTestSupport.h"

#include "library/screens/ZKFileLibraryEoesImporter.h"
#include "platform/foundation/Sandbox.h"

using namespace library_test;
using std::chrono::hours;

TEST_F(LibraryActionsTest, APasteWhoseLevelWentStillLandsAndLeavesNoWaitingHUD)
{
    file("a.txt", hours(1), "A");
    folder("B");
    show();
    auto level = pushLevel("B");
    ZKFileLibraryEoesImporter importer(level);
    bool done = false;
    std::optional<std::string> last;
    // The callback writes to locals of this test, so the wait for done has to come before they go
    // out of scope.
    importer.paste({ itemNamed(*root, "a.txt") }, inDocuments("B"), [&](const std::optional<std::string>& landed) {
        done = true;
        last = landed;
    });
    EXPECT_TRUE(driver->findByIdentifier("WaitingHUD"));
    // The tab goes back to the root while the copy runs.
    ASSERT_TRUE(popToRootAndFree(level));
    ASSERT_TRUE(tov::test::runMainUntil([&] { return done; }));
    driver->runUntilIdle();
    EXPECT_EQ(last, inDocuments("B/a.txt"));
    EXPECT_EQ(readFile(inDocuments("B/a.txt")), "A");
    EXPECT_FALSE(driver->findByIdentifier("WaitingHUD"));
}

TEST_F(LibraryActionsTest, APickedFileThatCannotBeMovedSaysWhyAndLandsNothing)
{
    show();
    ZKFileLibraryEoesImporter importer(root);
    const auto missing = tov::Sandbox::current()->home() / "files" / "gone.pdf";
    importer.documentPicked(missing.string());
    driver->advance(2);
    EXPECT_FALSE(fs::exists(inDocuments("gone.pdf")));
    const auto texts = driver->visibleTexts();
    // Searching backwards from position 0 is a test for the prefix; the reason that follows it is
    // left open.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& text) { return text.rfind("Failed, ", 0) == 0; }))
        << ::testing::PrintToString(texts);
    EXPECT_TRUE(root->fileModels.empty());
}
