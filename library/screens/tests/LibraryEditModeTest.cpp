/*
 * Drives edit mode as a user would: files are written into the documents folder, the screen is
 * shown, rows and bar items are tapped, and the selection, the rows' marks and the tool bar are
 * compared. The driver's advance moves the screen's clock for animations and messages, while
 * runMainUntil waits for archive work, so both appear where an archive is made or opened.
 */
#include "LibraryActionsTestSupport.h"

#include "library/archives/ZKOSBaseEorsArchive.h"
#include "library/screens/ZKFileEoesTableViewCell.h"
#include "library/screens/ZKFileLibHeadEoesView.h"

using namespace library_test;
using std::chrono::hours;
using std::chrono::seconds;

TEST_F(LibraryActionsTest, TheToolBarFollowsTheSelection)
{
    file("a.jpg", hours(1));
    file("b.png", hours(2));
    file("c.pdf", hours(3));
    file("d.avi", hours(4));
    show();
    edit();
    struct Case {
        std::vector<std::string> picked;
        bool others;
        bool save;
    };
    // Save turns on once one picked file can go to the photo library: two pictures with a PDF
    // enable it, a PDF with an AVI does not. The other buttons need only a non-empty selection.
    const Case cases[] = {
        { {}, false, false },
        { { "a.jpg", "b.png", "c.pdf" }, true, true },
        { { "c.pdf", "d.avi" }, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picked.size());
        // Starts each case with nothing selected; c.pdf is in two cases running, and tapping it
        // while still selected would take it out instead of adding it.
        root->onUnselectBarItemTouched();
        pick(c.picked);
        EXPECT_EQ(selectedNames(), c.picked);
        for (const auto& button : { root->shareButton, root->moveButton, root->compressButton, root->deleteButton, root->copiedButton })
            EXPECT_EQ(button->isEnabled(), c.others) << button->accessibilityIdentifier;
        EXPECT_EQ(root->saveButton->isEnabled(), c.save);
    }
    // A second tap takes a row out again.
    tapRow(*root, "d.avi");
    EXPECT_EQ(selectedNames(), std::vector<std::string> { "c.pdf" });
}

TEST_F(LibraryActionsTest, EditModeSlidesTheToolBarInHidesTheHeaderAndDoneEmptiesTheSelection)
{
    file("a.txt", hours(1));
    file("b.txt", hours(2));
    show();
    const double height = root->view()->bounds().size.height;
    // The bar starts with its top on this edge, just above the ad banner, and rises by its own
    // height of 60. With a view 800 high, a banner of 50 and no offset it goes from 750 to 690.
    const double bottom = height - root->sizeOfBannerAdView().height - root->bannerAdViewBottomOffsetFromBrimvaleSuperView();
    auto bar = root->bottomToolView();
    EXPECT_TRUE(bar->isHidden());

    root->editBarButtonItem->trigger();
    EXPECT_TRUE(root->isEditing());
    EXPECT_DOUBLE_EQ(bar->presentationFrame().origin.y, bottom);
    // The slide is caught in the middle: 0.125 seconds in, the bar must be between both ends, and
    // after 0.325 in all it must have arrived. A much shorter or longer animation breaks these
    // checks.
    driver->advance(0.125);
    EXPECT_GT(bar->presentationFrame().origin.y, bottom - 60);
    EXPECT_LT(bar->presentationFrame().origin.y, bottom);
    driver->advance(0.2);
    driver->runUntilIdle();
    EXPECT_DOUBLE_EQ(bar->presentationFrame().origin.y, bottom - 60);
    EXPECT_EQ(bar->frame().size.height, 60);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_TRUE(root->headView()->isHidden());
    EXPECT_EQ(root->mTableView()->frame().size.height, bottom - 60);
    EXPECT_EQ(root->navigationItem()->rightBarButtonItems(), tov::NavigationItem::Items { root->doneBarButtonItem });

    // Select all and deselect all swap the left item.
    EXPECT_EQ(root->navigationItem()->leftBarButtonItems(), tov::NavigationItem::Items { root->selectAllBarButtonItem });
    root->selectAllBarButtonItem->trigger();
    EXPECT_EQ(selectedNames(), (std::vector<std::string> { "a.txt", "b.txt" }));
    EXPECT_EQ(root->mTableView()->indexPathsForSelectedRows().size(), 2u);
    EXPECT_EQ(root->navigationItem()->leftBarButtonItems(), tov::NavigationItem::Items { root->deselectAllBarButtonItem });
    root->deselectAllBarButtonItem->trigger();
    EXPECT_TRUE(selectedNames().empty());
    EXPECT_TRUE(root->mTableView()->indexPathsForSelectedRows().empty());
    EXPECT_EQ(root->navigationItem()->leftBarButtonItems(), tov::NavigationItem::Items { root->selectAllBarButtonItem });

    pick({ "b.txt" });
    root->doneBarButtonItem->trigger();
    EXPECT_FALSE(root->isEditing());
    EXPECT_TRUE(root->selectedFileModels.empty());
    EXPECT_FALSE(root->headView()->isHidden());
    // Selection and header are checked right after Done; the bar first gets 0.3 seconds to slide
    // out before it has to be hidden.
    driver->advance(0.3);
    driver->runUntilIdle();
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(root->navigationItem()->rightBarButtonItems(), (tov::NavigationItem::Items { root->editBarButtonItem, root->plusItem }));
    EXPECT_EQ(root->navigationItem()->leftBarButtonItems(), tov::NavigationItem::Items { root->deleteAllBarButtonItem });
}

TEST_F(LibraryActionsTest, ArchiveNamesPasswordsAndMessages)
{
    file("clip.txt", hours(1), "the clip's bytes");
    show();
    struct Case {
        bool encrypt;
        std::string name;
        std::string password;
        std::string created;
        std::string message;
    };
    // The order matters: the first case takes holiday.zip, so the sixth has to end up as
    // holiday(1).zip. A typed .ZIP counts as the extension, my.file gets .zip added, and the two
    // dots of a.b.c are refused. With encryption an empty name and an empty password give the same
    // message, which differs from the one for a plain archive.
    const Case cases[] = {
        { false, "holiday", "", "holiday.zip", "Success" },
        { false, "Holiday.ZIP", "", "Holiday.ZIP", "Success" },
        { false, "my.file", "", "my.file.zip", "Success" },
        { false, "a.b.c", "", "", "Illegal file name" },
        { false, "", "", "", "The name can not be null" },
        { false, "holiday", "", "holiday(1).zip", "Success" },
        { true, "secret", "pässword", "", "Password,Invalid input" },
        { true, "secret", "", "", "Input can not be empty" },
        { true, "", "pw", "", "Input can not be empty" },
        { true, "secret", "pw123", "secret.zip", "Success" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " / " + c.password);
        edit();
        pick({ "clip.txt" });
        tapTool(root->compressButton);
        EXPECT_EQ(actionTitles(), (std::vector<std::string> { "Not Encrypt", "Encrypt", "Cancel" }));
        press(c.encrypt ? "Encrypt" : "Not Encrypt");
        ASSERT_TRUE(alert());
        EXPECT_EQ(alert()->textFields().front()->text(), "clip");
        EXPECT_EQ(alert()->textFields().front()->tag, 1001);
        typeInto(0, c.name);
        if (c.encrypt) {
            EXPECT_EQ(alert()->textFields()[1]->tag, 1002);
            EXPECT_TRUE(alert()->textFields()[1]->isSecureTextEntry());
            // Pasted text passes the ASCII keyboard, so the screen checks it.
            alert()->textFields()[1]->setText(c.password);
        }
        press("OK");
        ASSERT_TRUE(tov::test::runMainUntil([&] { return !root->extractWaitingView; }));
        driver->advance(0.35);
        EXPECT_TRUE(showing(c.message)) << ::testing::PrintToString(driver->visibleTexts());
        if (!c.created.empty()) {
            EXPECT_TRUE(fs::exists(inDocuments(c.created)));
            EXPECT_FALSE(root->isEditing());
            EXPECT_EQ(selectedName(*root), c.created);
            driver->advance(1.5);
            EXPECT_FALSE(showing(c.message));
            EXPECT_EQ(selectedName(*root), "");
        } else {
            // A refused name or password keeps edit mode and the selection for another try, so
            // Done has to clear them; otherwise picking clip.txt in the next case would deselect
            // it.
            EXPECT_TRUE(root->isEditing());
            EXPECT_EQ(selectedNames(), std::vector<std::string> { "clip.txt" });
            root->doneBarButtonItem->trigger();
        }
        // Without this pause a Success still on screen could satisfy the next case's check.
        clearMessages();
    }
    // Six entries: clip.txt, holiday.zip, Holiday.ZIP, my.file.zip, holiday(1).zip and secret.zip;
    // a refused case that left a file behind would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(inDocuments("")), fs::directory_iterator()), 6);

    // The encrypted archive opens with its password and with no other.
    ASSERT_TRUE(tov::test::runMainUntil([&] { return root->fileModels.size() == 6; }));
    tapRow(*root, "secret.zip");
    EXPECT_EQ(alert()->message(), "Please enter the password");
    EXPECT_EQ(selectedName(*root), "secret.zip");
    typeInto(0, "wrong");
    press("OK");
    ASSERT_TRUE(tov::test::runMainUntil([&] { return !root->extractWaitingView; }));
    driver->runUntilIdle();
    EXPECT_FALSE(fs::exists(inDocuments("secret")));
    // A wrong password is not kept, so the next tap asks again instead of retrying with it.
    EXPECT_EQ(root->currentArchive->password(), "");
    clearMessages();
    tapRow(*root, "secret.zip");
    typeInto(0, "pw123");
    press("OK");
    // The entry is written while the extraction runs: read it once the extraction is over.
    ASSERT_TRUE(tov::test::runMainUntil([&] { return !root->extractWaitingView && fs::exists(inDocuments("secret/clip.txt")); }));
    EXPECT_EQ(readFile(inDocuments("secret/clip.txt")), "the clip's bytes");
    ASSERT_TRUE(tov::test::runMainUntil([&] { return selectedName(*root) == "secret"; }));
}

TEST_F(LibraryActionsTest, APickedRowShowsOneSelectionMark)
{
    file("a.jpg", hours(1));
    file("b.png", hours(2));
    show();
    edit();
    pick({ "a.jpg" });
    // The marks a row shows: the platform's selection circles and the row's own mark.
    auto marks = [&](const std::string& name) {
        // A std::function, because the lambda calls itself; a hidden circle counts zero, but its
        // subviews are still searched.
        std::function<size_t(const tov::View&)> circles = [&](const tov::View& view) {
            size_t count = view.className() == "SelectionCircle" && !view.isHidden() ? 1 : 0;
            for (const auto& child : view.subviews())
                count += circles(*child);
            return count;
        };
        for (size_t row = 0; row < root->fileModels.size(); ++row) {
            if (root->fileModels[row]->fileName != name)
                continue;
            auto cell = std::dynamic_pointer_cast<ZKFileEoesTableViewCell>(root->mTableView()->cellForRowAtIndexPath({ 0, static_cast<int64_t>(row) }));
            if (!cell)
                break;
            // Both kinds add up, so a row showing the platform's circle and its own mark gives 2
            // and fails.
            return circles(*cell) + (cell->selectStateImageView()->isHidden() ? 0 : 1);
        }
        ADD_FAILURE() << "no row " << name;
        return size_t(0);
    };
    EXPECT_EQ(marks("a.jpg"), 1u);
    EXPECT_EQ(marks("b.png"), 0u);
    // Select all reaches b.png without a tap, so its mark has to follow the selection itself.
    root->selectAllBarButtonItem->trigger();
    EXPECT_EQ(marks("b.png"), 1u);
}
