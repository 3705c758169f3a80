/*
 * Brings files in through the document picker and through the app's share extension, and checks
 * that a taken name gets a number and that the newcomer is highlighted. Both tests replace
 * process-wide state, the default presenter and the installed extension, and take it out again at
 * their end.
 */
#include "LibraryActionsTestSupport.h"

#include "frame/shell/tests/FrameTestHelpers.h"
#include "library/screens/ZKAppGroupShareEoesExtension.h"
#include "platform/foundation/Sandbox.h"
#include "platform/services/DocumentPicker.h"
#include "platform/ui/ActivityViewController.h"

using namespace library_test;
using std::chrono::hours;

TEST_F(LibraryActionsTest, APickedFileLandsInTheShownFolderUnderAFreeNameAndTheOriginalStays)
{
    file("A/report.pdf", hours(1), "already here");
    const auto original = tov::Sandbox::current()->home() / "files" / "report.pdf";
    writeFile(original, "picked");
    show();
    tapRow(*root, "A");
    driver->runUntilAnimationsEnd();
    auto a = top();
    auto presenter = std::make_shared<frametest::RecordingPresenter>();
    // The recording presenter stands in for the picker's dialog, so choose can answer it with
    // report.pdf from the files folder.
    tov::PromptPresenter::setDefaultPresenter(presenter);
    a->oniCloudDriveFilesActionTouched();
    presenter->choose(tov::DocumentPicker::kServiceName, "report.pdf");
    ASSERT_TRUE(tov::test::runMainUntil([&] { return fs::exists(inDocuments("A/report(1).pdf")); }));
    EXPECT_EQ(readFile(inDocuments("A/report(1).pdf")), "picked");
    EXPECT_EQ(readFile(inDocuments("A/report.pdf")), "already here");
    EXPECT_EQ(readFile(original), "picked");
    ASSERT_TRUE(tov::test::runMainUntil([&] { return a->fileModels.size() == 2; }));
    // The message comes with a delay: absent 1.4 seconds after the list is updated, there at 1.8.
    driver->advance(1.4);
    EXPECT_FALSE(showing("Successed, report(1).pdf"));
    driver->advance(0.4);
    EXPECT_TRUE(showing("Successed, report(1).pdf"));
    EXPECT_EQ(selectedName(*a), "report(1).pdf");
    tov::PromptPresenter::setDefaultPresenter(nullptr);
}

TEST_F(LibraryActionsTest, SharingToTheAppsExtensionBringsNumberedCopiesInAndShowsTheLast)
{
    ZKAppGroupShareEoesExtension::install();
    file("a.txt", hours(1), "first");
    file("b.txt", hours(2), "second");
    show();
    edit();
    pick({ "a.txt", "b.txt" });
    tapTool(root->shareButton);
    auto sheet = std::dynamic_pointer_cast<tov::ActivityViewController>(root->presentedViewController());
    ASSERT_TRUE(sheet);
    auto types = sheet->availableActivityTypes();
    ASSERT_NE(std::find(types.begin(), types.end(), ZKAppGroupShareEoesExtension::kActivityType), types.end());
    EXPECT_EQ(tov::ActivityViewController::activityTitle(ZKAppGroupShareEoesExtension::kActivityType), "Skerrow");
    sheet->performActivity(ZKAppGroupShareEoesExtension::kActivityType);
    driver->runUntilAnimationsEnd();
    driver->runUntilIdle();
    // The documents folder already holds a.txt and b.txt, so the copies take the next free names.
    EXPECT_EQ(readFile(inDocuments("a(1).txt")), "first");
    EXPECT_EQ(readFile(inDocuments("b(1).txt")), "second");
    // The group folder is only a stop on the way: once the files are in the library, nothing may
    // stay behind there.
    EXPECT_TRUE(fs::is_empty(*ZKJXFileEoesLibrary::documentPath()));
    ASSERT_TRUE(tov::test::runMainUntil([&] { return root->fileModels.size() == 4; }));
    root->doneBarButtonItem->trigger();
    driver->advance(2.1);
    driver->runUntilAnimationsEnd();
    EXPECT_EQ(selectedName(*root), "b(1).txt");

    // All or nothing: a share whose second file is gone leaves nothing in the group.
    auto copied = ZKAppGroupShareEoesExtension::copyFilesIntoAppGroup({ inDocuments("a.txt"), inDocuments("missing.txt") });
    // a.txt exists and could be copied, so the empty group folder shows that one good file does
    // not get through alone.
    EXPECT_TRUE(copied.isError());
    EXPECT_TRUE(fs::is_empty(*ZKJXFileEoesLibrary::documentPath()));
    tov::ActivityViewController::uninstallShareExtension(ZKAppGroupShareEoesExtension::kActivityType);
}
