/*
 * Drives the move-to-folder chooser against real folders under Documents and checks its rows, the
 * moves on disk and the calls to its delegate. A test creates files, present() opens a chooser for
 * some of them, rows() reads the list back as short strings and choose() taps a folder. One
 * listener serves all choosers of a test, so its count adds up over several presentations.
 */
#include "LibraryScreenTestSupport.h"

#include "library/items/ZKFolderEoesModel.h"
#include "library/screens/ZKFolderEoesTableViewCell.h"
#include "library/screens/ZKMoveToFolderEoesViewController.h"

using namespace library_test;

namespace {

struct MoveListener : ZKMoveToFolderEoesViewControllerDelegate {
    void onMoveFileSuccess() override { calls++; }
    int calls { 0 };
};

class MoveToChooserTest : public LibraryScreenTest {
protected:
    // Presents the chooser for the items (paths relative to Documents).
    void present(const std::vector<std::string>& items)
    {
        // Later calls in a test find the driver set and reuse the screen, so several choosers can
        // be opened in turn.
        if (!driver)
            show();
        chooser = ZKMoveToFolderEoesViewController::create();
        for (const auto& item : items)
            chooser->selectedFileModels.push_back(ZKFileEoesModel::initWithFilePath(inDocuments(item)));
        chooser->delegate = listener;
        auto wrapper = tov::NavigationController::create(chooser);
        wrapper->modalPresentationStyle = tov::ModalPresentationStyle::FullScreen;
        root->presentViewController(wrapper, true);
        driver->runUntilAnimationsEnd();
    }
    // Each listed folder relative to Documents ("" for Documents), "-" marking a grey one.
    std::vector<std::string> rows()
    {
        std::vector<std::string> list;
        const auto documents = ZKFileManagerPaths::pathInDocuments();
        for (int64_t row = 0; row < chooser->mTableView()->numberOfRowsInSection(0); ++row) {
            // A row whose cell is missing or of another class gets no "-", so it reads like a
            // folder that can be chosen.
            auto cell = std::dynamic_pointer_cast<ZKFolderEoesTableViewCell>(chooser->mTableView()->cellForRowAtIndexPath({ 0, row }));
            // With Documents at /D, the folder /D/A/sub leaves "/A/sub" and then "A/sub";
            // Documents itself leaves an empty string, on which substr(1) would throw.
            auto path = chooser->folderModels[static_cast<size_t>(row)]->fullPath.substr(documents.size());
            list.push_back((cell && cell->disableSelect() ? "-" : "") + (path.empty() ? path : path.substr(1)));
        }
        return list;
    }
    void choose(const std::string& relative)
    {
        for (size_t row = 0; row < chooser->folderModels.size(); ++row) {
            if (chooser->folderModels[row]->fullPath == (relative.empty() ? ZKFileManagerPaths::pathInDocuments() : inDocuments(relative))) {
                driver->tap(*chooser->mTableView()->cellForRowAtIndexPath({ 0, static_cast<int64_t>(row) }));
                return;
            }
        }
        ADD_FAILURE() << "no row " << relative;
    }

    std::shared_ptr<MoveListener> listener = std::make_shared<MoveListener>();
    std::shared_ptr<ZKMoveToFolderEoesViewController> chooser;
};

}

// AB sits beside A to show that folders are left out by whole path parts: moving A drops A, A/sub
// and A/sub/deep but keeps AB. Inbox holds a file too, yet no case expects it in the list. Grey
// rows are the folders the items already lie in, so moving A itself greys Documents.
TEST_F(MoveToChooserTest, ListsTheTreeWithoutTheMovedFoldersAndGreysTheItemsFolders)
{
    file("A/x.txt");
    file("A/sub/deep/y.txt");
    file("AB/z.txt");
    file("B/w.txt");
    file("Inbox/handed.txt");
    file("top.txt");
    struct Case {
        const char* what;
        std::vector<std::string> items;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        { "a file out of A", { "A/x.txt" }, { "", "-A", "A/sub", "A/sub/deep", "AB", "B" } },
        { "folder A", { "A" }, { "-", "AB", "B" } },
        { "items of two folders", { "A/x.txt", "B/w.txt" }, { "", "-A", "A/sub", "A/sub/deep", "AB", "-B" } },
        { "a file of Documents", { "top.txt" }, { "-", "A", "A/sub", "A/sub/deep", "AB", "B" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        present(c.items);
        EXPECT_EQ(chooser->title(), "Move To");
        EXPECT_EQ(chooser->mTableView()->rowHeight, 50);
        EXPECT_EQ(rows(), c.rows);
        chooser->onCancelBarButtonTouched();
        driver->runUntilAnimationsEnd();
        // The next case presents from the same root, so the test stops here if the chooser is
        // still up.
        ASSERT_FALSE(root->presentedViewController());
    }
    // A grey row does nothing.
    present({ "A/x.txt" });
    choose("A");
    driver->runUntilAnimationsEnd();
    EXPECT_TRUE(root->presentedViewController());
    EXPECT_TRUE(fs::exists(inDocuments("A/x.txt")));
}

// B already has an x.txt, so the moved one must become x(1).txt while the old content stays. A/C
// goes along to show that a folder moves with what it holds.
TEST_F(MoveToChooserTest, MovesUnderAFreeNameAndTellsTheDelegateOnlyAfterItHasGone)
{
    file("A/x.txt", std::chrono::seconds(0), "moved");
    file("B/x.txt", std::chrono::seconds(0), "stays");
    file("A/C/inner.txt");
    present({ "A/x.txt", "A/C" });
    choose("B");
    // Checked before the animations run: the files have moved when the tap returns, but the
    // delegate has not been told yet.
    EXPECT_EQ(listener->calls, 0);
    EXPECT_EQ(readFile(inDocuments("B/x(1).txt")), "moved");
    EXPECT_EQ(readFile(inDocuments("B/x.txt")), "stays");
    EXPECT_TRUE(fs::exists(inDocuments("B/C/inner.txt")));
    EXPECT_FALSE(fs::exists(inDocuments("A/C")));
    driver->runUntilAnimationsEnd();
    driver->runUntilIdle();
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(listener->calls, 1);
}

TEST_F(MoveToChooserTest, CancelMovesNothingAndAFailedMoveSaysFailedWhileTheOthersStayMoved)
{
    file("A/one.txt");
    file("A/two.txt");
    folder("B");
    present({ "A/one.txt" });
    chooser->onCancelBarButtonTouched();
    driver->runUntilAnimationsEnd();
    EXPECT_TRUE(fs::exists(inDocuments("A/one.txt")));
    EXPECT_EQ(listener->calls, 0);

    present({ "A/one.txt", "A/two.txt" });
    // Deleting the first item while the chooser is open makes its move fail; two.txt comes after
    // it and must still arrive in B, with no success call for the partly failed move.
    fs::remove(inDocuments("A/one.txt"));
    choose("B");
    driver->runUntilAnimationsEnd();
    driver->runUntilIdle();
    EXPECT_TRUE(fs::exists(inDocuments("B/two.txt")));
    EXPECT_EQ(listener->calls, 0);
    auto texts = driver->visibleTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Failed"), texts.end());
}
