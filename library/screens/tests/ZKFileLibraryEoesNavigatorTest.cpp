#include "LibraryScreenTestSupport.h"

#include "frame/base/ZKFileManagerPaths.h"
#include "library/screens/ZKFileLibraryEoesNavigator.h"
#include "platform/foundation/Notification.h"

using namespace library_test;

namespace {

tov::Notification filesCopiedTo(const std::string& path)
{
    auto relative = ZKFileManagerPaths::relatedFilePathForFullFilePath(path);
    return { ZKJXFileEoesLibrary::kCopiedFilesNotification, std::make_shared<std::string>(relative.value_or("")), {} };
}

}

TEST_F(LibraryScreenTest, TheNavigatorsDelayedWorkGoesWithItsScreen)
{
    file("A/x.txt");
    file("B/y.txt");
    show();
    auto level = pushLevel("A");
    ZKFileLibraryEoesNavigator gone(level);
    gone.twinkle(inDocuments("A/x.txt"));
    EXPECT_EQ(selectedName(*level), "x.txt");
    gone.filesCopied(filesCopiedTo(inDocuments("B/y.txt")));
    // The tab goes back to the root before either delay is over.
    ASSERT_TRUE(popToRootAndFree(level));
    driver->advance(2.5);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);

    // The same report on a screen still there: B is pushed and highlights y.
    ZKFileLibraryEoesNavigator living(root);
    living.filesCopied(filesCopiedTo(inDocuments("B/y.txt")));
    driver->advance(2.1);
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    driver->runUntilAnimationsEnd();
    EXPECT_EQ(top()->parentFilePath(), inDocuments("B"));
    EXPECT_EQ(selectedName(*top()), "y.txt");
}

TEST_F(LibraryScreenTest, AScreenOutsideANavigationStackHighlightsOnlyWhatItLists)
{
    file("top.txt");
    file("A/x.txt");
    show();
    auto loose = ZKFileLibraryEoesViewController::create();
    loose->view();
    driver->runUntilIdle();
    ZKFileLibraryEoesNavigator navigator(loose);
    // A file directly in Documents: highlighted on the screen itself.
    navigator.navigateTo(inDocuments("top.txt"));
    EXPECT_EQ(selectedName(*loose), "top.txt");
    // One below: no stack to push on, so nothing moves and nothing else is highlighted.
    navigator.navigateTo(inDocuments("A/x.txt"));
    EXPECT_EQ(selectedName(*loose), "top.txt");
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    navigator.navigateTo(std::nullopt);
    navigator.highlight(inDocuments("nowhere.txt"));
    EXPECT_EQ(selectedName(*loose), "top.txt");
}
