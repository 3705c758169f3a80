/*
 * Tests the confirmation shown before files are deleted: how it names the items, and what an
 * answer does once the screen it was asked from is gone. The deletion object is made for one
 * screen, and the second test frees that screen between the question and the tap on Delete.
 */
#include "LibraryActionsTestSupport.h"

#include "library/screens/ZKFileLibraryEoesDeletion.h"

using namespace library_test;
using std::chrono::hours;

TEST_F(LibraryActionsTest, TheConfirmationNamesTheFirstTwoItemsAndMarksMore)
{
    file("a.txt", hours(3));
    file("b.txt", hours(2));
    file("c.txt", hours(1));
    show();
    // Newest first, so the files come as c, b, a, and the first count items of this list make up
    // each case.
    const auto listed = root->fileModels;
    struct Case {
        size_t count;
        std::string message;
    };
    // The dots appear from two items on, and a third item doesn't change the text.
    const Case cases[] = { { 0, "" }, { 1, "c.txt" }, { 2, "c.txt,b.txt..." }, { 3, "c.txt,b.txt..." } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const ZKFileLibraryEoesDeletion::Items items(listed.begin(), listed.begin() + static_cast<std::ptrdiff_t>(c.count));
        EXPECT_EQ(ZKFileLibraryEoesDeletion::namesMessage(items), c.message);
    }
}

TEST_F(LibraryActionsTest, AConfirmationAnsweredAfterItsLevelWentRemovesNothing)
{
    file("A/keep.txt");
    file("A/also.txt");
    show();
    auto level = pushLevel("A");
    ZKFileLibraryEoesDeletion deletion(level);
    deletion.confirmDeletingItems(level->fileModels, true);
    driver->runUntilAnimationsEnd();
    auto confirmation = std::dynamic_pointer_cast<tov::AlertController>(level->presentedViewController());
    ASSERT_TRUE(confirmation);
    EXPECT_EQ(confirmation->title(), "Delete all\nAre you sure? Deleted files cannot be recovered");
    // The tab goes back to the root under the confirmation (a file navigated to), and
    // the user confirms.
    ASSERT_TRUE(popToRootAndFree(level));
    // The confirmation has to outlive its level; otherwise the press below would not reach the old
    // handler and the files would prove nothing.
    ASSERT_EQ(alert(), confirmation);
    press("Delete");
    EXPECT_TRUE(fs::exists(inDocuments("A/keep.txt")));
    EXPECT_TRUE(fs::exists(inDocuments("A/also.txt")));
    EXPECT_FALSE(showing("Success"));
    EXPECT_FALSE(alert());

    // Nothing is asked for no items, nor for a screen that is gone.
    deletion.confirmDeletingItem(itemNamed(*root, "A"));
    ZKFileLibraryEoesDeletion(root).confirmDeletingItems({}, false);
    driver->runUntilAnimationsEnd();
    EXPECT_FALSE(root->presentedViewController());
}
