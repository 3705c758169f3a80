/*
 * Covers what a row, the tool bar and the plus button start in the library: deleting, saving to
 * photos, copy and paste, renaming, new folders and extraction. The tests write files, show the
 * screen, answer alerts by title and then check the disk and the screen. Driver time runs only
 * when advanced, while copies and extractions end on workers, so a test first waits for the
 * waiting view to go and then advances to see a message.
 */
#include "LibraryActionsTestSupport.h"

#include "frame/hub/ZKAppIdentity.h"
#include "library/archives/ZKOSArchiveErrors.h"
#include "library/archives/ZKOSBaseEorsArchive.h"
#include "library/archives/tests/ArchiveTestSupport.h"
#include "library/screens/ZKFileEoesTableViewCell.h"
#include "library/screens/ZKFileLibHeadEoesView.h"
#include "library/screens/ZKLibraryEoesNotifications.h"
#include "platform/foundation/Sandbox.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/photos/tests/PhotosTestSupport.h"
#include "platform/services/StoreProductViewController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/SegmentedControl.h"

#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

using namespace library_test;
using std::chrono::hours;
using std::chrono::seconds;

namespace {

// The message of the shown alert, or "" for none.
std::string alertMessage(const std::shared_ptr<tov::AlertController>& alert) { return alert ? alert->message() : std::string(); }

}

TEST_F(LibraryActionsTest, DeletingAsksWithTheFirstNamesAndSaysFailedWhenSomethingStayed)
{
    file("a.txt", hours(1));
    file("b.txt", hours(2));
    file("c.txt", hours(3));
    folder("F");
    setModificationTime(inDocuments("F"), hours(4));
    show();
    struct Case {
        std::vector<std::string> picked;
        std::string message;
    };
    // Two picks give both names followed by dots, one pick gives its name alone. The loop deletes
    // a.txt, b.txt and c.txt, so only folder F is left for the next part.
    for (const auto& c : { Case { { "a.txt", "b.txt" }, "a.txt,b.txt..." }, Case { { "c.txt" }, "c.txt" } }) {
        SCOPED_TRACE(c.message);
        edit();
        pick(c.picked);
        tapTool(root->deleteButton);
        EXPECT_EQ(alert()->title(), "Are you sure? Deleted files cannot be recovered");
        EXPECT_EQ(alertMessage(alert()), c.message);
        EXPECT_EQ(actionTitles(), (std::vector<std::string> { "Cancel", "Delete" }));
        press("Delete");
        driver->advance(0.35);
        EXPECT_TRUE(showing("Success"));
        EXPECT_FALSE(root->isEditing());
        for (const auto& name : c.picked)
            EXPECT_FALSE(fs::exists(inDocuments(name)));
        clearMessages();
    }
    // A removal that fails says so; what could go is gone.
    file("d.txt");
    file("e.txt");
    // The list has to hold F, d.txt and e.txt before rows can be picked; the two files were
    // written while the screen was already up.
    ASSERT_TRUE(tov::test::runMainUntil([&] { return root->fileModels.size() == 3; }));
    edit();
    pick({ "d.txt", "e.txt" });
    tapTool(root->deleteButton);
    // d.txt goes behind the screen's back after the alert has opened, so its removal fails; e.txt
    // comes after it and must still be deleted.
    fs::remove(inDocuments("d.txt"));
    press("Delete");
    driver->advance(0.35);
    EXPECT_TRUE(showing("Failed"));
    EXPECT_FALSE(fs::exists(inDocuments("e.txt")));
    clearMessages();

    // Delete all lists folders too.
    ASSERT_TRUE(tov::test::runMainUntil([&] { return root->fileModels.size() == 1; }));
    root->deleteAllBarButtonItem->trigger();
    driver->runUntilAnimationsEnd();
    EXPECT_EQ(alert()->title(), "Delete all\nAre you sure? Deleted files cannot be recovered");
    EXPECT_EQ(alertMessage(alert()), "F");
    press("Delete");
    EXPECT_FALSE(fs::exists(inDocuments("F")));
    clearMessages();
    ASSERT_TRUE(tov::test::runMainUntil([&] { return root->fileModels.empty(); }));
    // With an empty list, delete all has nothing to ask about and shows no alert.
    root->deleteAllBarButtonItem->trigger();
    driver->runUntilAnimationsEnd();
    EXPECT_FALSE(alert());
}

TEST_F(LibraryActionsTest, SavingAsksForAccessOnceAndReportsTheOutcome)
{
    file("a.jpg", hours(1), std::string(64, 'j'));
    show();
    // A library of its own under the sandbox, installed as the shared one, lets the test set the
    // authorization and keeps its pictures apart from other tests.
    tov::PhotoLibraryConfiguration configuration;
    configuration.rootPath = (tov::Sandbox::current()->home() / "photos-of-test").string();
    configuration.initialAuthorization = tov::AuthorizationStatus::NotDetermined;
    auto library = tov::PhotoLibrary::open(configuration).releaseValue();
    tov::PhotoLibrary::setSharedPhotoLibrary(library);
    // This prompt answers Authorized and counts its calls, which is how the test sees that access
    // is asked for once.
    auto prompt = std::make_shared<tov::test::FixedAuthorizationPrompt>(tov::AuthorizationAnswer { tov::AuthorizationStatus::Authorized, {} });
    library->setAuthorizationPrompt(prompt);

    edit();
    pick({ "a.jpg" });
    tapTool(root->saveButton);
    driver->runUntilIdle();
    // The first tap only asks for access: no save has begun, and edit mode with its selection
    // stays for the second tap.
    EXPECT_EQ(prompt->asked.load(), 1);
    EXPECT_FALSE(root->extractWaitingView);
    EXPECT_TRUE(root->isEditing());
    // Granted now: the second tap saves (a picture that does not decode fails).
    NotificationRecorder done(ZKLibraryEoesNotifications::kSavePhotosDone);
    // Tapped only after the recorder listens, or a quick batch could post its notification
    // unheard.
    tapTool(root->saveButton);
    EXPECT_TRUE(root->extractWaitingView);
    // The save answers on the photo library's queues and the screen follows the driver's clock, so
    // the main loop and the clock both have to move.
    ASSERT_TRUE(tov::test::runMainAndClockUntil([&] { return !done.userInfos.empty(); }, 30));
    driver->runUntilIdle();
    EXPECT_FALSE(root->extractWaitingView);
    EXPECT_FALSE(root->isEditing());
    EXPECT_EQ(prompt->asked.load(), 1);
    // The failed picture may bring up an alert; it is dismissed so that later taps reach the
    // screen.
    if (auto shown = alert())
        shown->dismissViewController(false);
    driver->runUntilIdle();

    // Denied: the toast for a second.
    ASSERT_FALSE(library->setAuthorization(tov::AuthorizationStatus::Denied).isError());
    edit();
    pick({ "a.jpg" });
    tapTool(root->saveButton);
    driver->advance(0.35);
    EXPECT_TRUE(showing("Save failed, please check the permission of the Photo Library"));
    driver->advance(1.5);
    EXPECT_FALSE(showing("Save failed, please check the permission of the Photo Library"));
    root->doneBarButtonItem->trigger();

    // One saved and one failed: the alert names the failed file.
    tov::Value::Dictionary info;
    // The outcome is posted by hand, which fixes the counts without real saves. The alert takes
    // both numbers from the list lengths and shows a failed path by its last component; broken.jpg
    // need not exist.
    info[ZKLibraryEoesNotifications::kSavePhotosSuccessFiles] = tov::Value::Array { tov::Value(inDocuments("a.jpg")) };
    info[ZKLibraryEoesNotifications::kSavePhotosFailureFiles] = tov::Value::Array { tov::Value(inDocuments("broken.jpg")) };
    tov::NotificationCenter::defaultCenter()->post({ ZKLibraryEoesNotifications::kSavePhotosDone, nullptr, info });
    driver->runUntilAnimationsEnd();
    EXPECT_EQ(alertMessage(alert()), "Success:1, Failed:1:\nbroken.jpg");
    alert()->dismissViewController(false);
    driver->runUntilIdle();
    // Workers that may still use the library end before it is taken out.
    tov::test::waitForWorkers();
    tov::PhotoLibrary::setSharedPhotoLibrary(nullptr);
}

TEST_F(LibraryActionsTest, CopyAndPaste)
{
    file("A/clip.txt", hours(1), "clip");
    file("A/inner/deep.txt", hours(1), "deep");
    show();
    // Nothing copied yet.
    root->onMenuViewImportFilePasteTouched();
    driver->advance(0.35);
    EXPECT_TRUE(showing("Please copy files first"));
    clearMessages();

    tapRow(*root, "A");
    driver->runUntilAnimationsEnd();
    auto a = top();
    a->setEditing(true, false);
    // In edit mode a tap selects, so inner is picked and not opened. The order is kept: clip.txt
    // is pasted first, inner second.
    tapRow(*a, "clip.txt");
    tapRow(*a, "inner");
    a->copiedButton->sendActionsForControlEvents(tov::ControlEventTouchUpInside);
    driver->advance(0.35);
    EXPECT_TRUE(showing("Go to target folder -> 「+」 -> 「Paste」"));
    EXPECT_FALSE(a->isEditing());
    clearMessages();

    // Into the same folder: numbered copies; the folder copied into itself once.
    a->onPlusButtonTouched();
    driver->runUntilAnimationsEnd();
    EXPECT_EQ(actionTitles(), (std::vector<std::string> { "New Folder", "Paste", "Cancel" }));
    press("Paste");
    ASSERT_TRUE(tov::test::runMainUntil([&] { return !a->extractWaitingView; }));
    EXPECT_EQ(readFile(inDocuments("A/clip(1).txt")), "clip");
    EXPECT_EQ(readFile(inDocuments("A/inner(1)/deep.txt")), "deep");
    EXPECT_FALSE(fs::exists(inDocuments("A/inner(1)/inner(1)")));
    driver->advance(2.1);
    EXPECT_EQ(selectedName(*a), "inner(1)");
    clearMessages();

    // A copy that fails shows its error and the level stops there.
    auto copied = ZKJXFileEoesLibrary::shareInstance()->copiedFileModels;
    // The copied models still list clip.txt first, so removing it fails the first copy; inner
    // comes after it, and its copy, which would be inner(2), must not be made.
    fs::remove(inDocuments("A/clip.txt"));
    // The outer optional says that the completion has run, the inner one carries the last pasted
    // name. A failed paste leaves the outer set and the inner empty.
    std::optional<std::optional<std::string>> last;
    a->onPasteFilesWithFileModelsParentDirPath(copied, inDocuments("A"), [&](const std::optional<std::string>& pasted) { last = pasted; });
    ASSERT_TRUE(tov::test::runMainUntil([&] { return last.has_value(); }));
    EXPECT_FALSE(*last);
    EXPECT_FALSE(a->extractWaitingView);
    EXPECT_FALSE(fs::exists(inDocuments("A/inner(2)")));
    driver->advance(0.35);
    EXPECT_FALSE(ZKSettingsConfig::shareInstance()->waitingView());
}

namespace {

// Holds a serial queue: the task it puts on the queue waits until the gate opens
// (at the latest when the gate goes, so a failing test leaves no worker behind).
class QueueGate {
public:
    explicit QueueGate(tov::DispatchQueue& queue)
    {
        // The task captures the shared state and not the gate: it can still be waking up after the
        // gate is destroyed, and the shared_ptr keeps mutex and condition alive until then.
        queue.async([state = m_state] {
            std::unique_lock lock(state->mutex);
            // The predicate covers spurious wake-ups and a gate opened before the worker came to
            // wait.
            state->changed.wait(lock, [&] { return state->open; });
        });
    }
    ~QueueGate() { open(); }
    void open()
    {
        std::lock_guard lock(m_state->mutex);
        m_state->open = true;
        m_state->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool open { false };
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}

TEST_F(LibraryActionsTest, PasteCopiesOnAWorkerUnderTheWaitingHUDAndAppliesTheResultOnMain)
{
    // Large enough that a copy on the main thread would freeze the screen.
    const std::string big(8 << 20, 'b');
    // The content is 8 << 20, that is 8,388,608 bytes, and is compared in full later, so a cut-off
    // copy would show.
    file("big.bin", hours(1), big);
    folder("Target");
    setModificationTime(inDocuments("Target"), hours(2));
    show();
    edit();
    pick({ "big.bin" });
    root->copiedButton->sendActionsForControlEvents(tov::ControlEventTouchUpInside);
    clearMessages();
    tapRow(*root, "Target");
    driver->runUntilAnimationsEnd();
    auto target = top();
    ASSERT_NE(target, root);

    // The gate must be queued before Paste is pressed. The paste queue runs one task at a time, so
    // the copy cannot begin until gate.open(), however fast the machine is.
    QueueGate gate(*ZKFileLibraryEoesViewController::pasteQueue());
    target->onPlusButtonTouched();
    driver->runUntilAnimationsEnd();
    press("Paste");
    // The copy waits behind the gate while the main loop runs on: the HUD is up and
    // nothing is half there.
    driver->advance(1);
    ASSERT_TRUE(target->extractWaitingView);
    EXPECT_TRUE(target->extractWaitingView->superview());
    EXPECT_FALSE(fs::exists(inDocuments("Target/big.bin")));

    gate.open();
    ASSERT_TRUE(tov::test::runMainUntil([&] { return !target->extractWaitingView; }));
    EXPECT_EQ(readFile(inDocuments("Target/big.bin")), big);
    EXPECT_EQ(readFile(inDocuments("big.bin")), big) << "the source stays";
    driver->advance(0.35);
    EXPECT_TRUE(showing("Success"));
    driver->advance(2);
    EXPECT_EQ(selectedName(*target), "big.bin");
}

TEST_F(LibraryActionsTest, TheRowSheetOffersWhatTheTypeAllows)
{
    file("clip.mp4", hours(1), std::string(64, 'v'));
    file("photo.jpg", hours(2), std::string(64, 'j'));
    file("paper.pdf", hours(3), std::string(64, 'p'));
    show();
    struct Case {
        std::string name;
        std::vector<std::string> actions;
    };
    // Convert is offered for the video alone. The video and the picture can go to the photo
    // library and get Send&Save; the PDF gets the plain Send entry. The hour values set the row
    // order, so row 0 is clip.mp4, 1 photo.jpg and 2 paper.pdf.
    const Case cases[] = {
        { "clip.mp4", { "Convert", "Rename", "Move To", "Send&Save/Open In...", "Delete", "Cancel" } },
        { "photo.jpg", { "Rename", "Move To", "Send&Save/Open In...", "Delete", "Cancel" } },
        { "paper.pdf", { "Rename", "Move To", "Send/Open In...", "Delete", "Cancel" } },
    };
    for (size_t row = 0; row < 3; ++row) {
        SCOPED_TRACE(cases[row].name);
        ASSERT_EQ(root->fileModels[row]->fileName, cases[row].name);
        root->tableViewAccessoryButtonTappedForRowWithIndexPath(*root->mTableView(), { 0, static_cast<int64_t>(row) });
        driver->runUntilAnimationsEnd();
        EXPECT_EQ(alert()->title(), cases[row].name);
        EXPECT_EQ(actionTitles(), cases[row].actions);
        press("Cancel");
    }
    root->tableViewAccessoryButtonTappedForRowWithIndexPath(*root->mTableView(), { 0, 0 });
    driver->runUntilAnimationsEnd();
    press("Convert");
    auto store = std::dynamic_pointer_cast<tov::StoreProductViewController>(root->presentedViewController());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->productIdentifier(), ZKAppIdentity::kQuennickStoreIdentifier);
    root->productViewControllerDidFinish(*store);
    driver->runUntilAnimationsEnd();
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(LibraryActionsTest, RenamingAndNewFolders)
{
    auto clip = file("clip.mp4", hours(1), std::string(64, 'v'));
    folder("Existing");
    setModificationTime(inDocuments("Existing"), hours(2));
    show();
    auto item = root->fileModels[0];
    item->setMediaDuration(7000);
    // The key is taken before the rename, because the value stored under the old name is what must
    // be gone afterwards; a key asked for later could belong to the new name.
    auto durationKey = item->fileKeyForMediaDuration();
    struct Case {
        std::string typed;
        std::string message;
    };
    // The field holds the name without extension: typing holiday gives holiday.mp4, while typing
    // the extension as well is refused. The accepted case stands last, since each round expects
    // the dialog to offer clip, and the three refusals leave the file as it was.
    for (const auto& c : { Case { "holiday.mp4", "Illegal file name" }, Case { "clip", "Name already exists" }, Case { "", "The name can not be null" },
             Case { "holiday", "Success" } }) {
        SCOPED_TRACE(c.typed);
        root->displayRenameAlertViewForFile(item);
        driver->runUntilAnimationsEnd();
        EXPECT_EQ(alert()->textFields().front()->text(), "clip");
        typeInto(0, c.typed);
        press("OK");
        driver->advance(0.35);
        EXPECT_TRUE(showing(c.message));
        clearMessages();
    }
    EXPECT_TRUE(fs::exists(inDocuments("holiday.mp4")));
    EXPECT_FALSE(fs::exists(clip));
    EXPECT_TRUE(tov::UserDefaults::standard()->objectForKey(durationKey).isNull());

    // A taken folder name is refused here and not numbered as in a paste, so Existing(1) must not
    // appear. Fresh comes last because the highlight on it is checked after the loop.
    for (const auto& c : { Case { "Existing", "Name already exists" }, Case { "a.b", "Illegal file name" }, Case { "Fresh", "Success" } }) {
        SCOPED_TRACE(c.typed);
        root->onNewFolderButtonTouched();
        driver->runUntilAnimationsEnd();
        EXPECT_EQ(alert()->textFields().front()->text(), "New Folder");
        typeInto(0, c.typed);
        press("OK");
        driver->advance(0.35);
        EXPECT_TRUE(showing(c.message));
        clearMessages();
    }
    EXPECT_FALSE(fs::exists(inDocuments("Existing(1)")));
    EXPECT_TRUE(fs::is_directory(inDocuments("Fresh")));
    EXPECT_EQ(selectedName(*root), "Fresh");
}

TEST_F(LibraryActionsTest, ExtractionMakesANewFolderEachTimeAndNeverMerges)
{
    archive_test::makeZip(inDocuments("a.zip"), { archive_test::Entry::file("inside.txt", "zip") });
    archive_test::makeLibarchive(inDocuments("photos.tar.gz"), archive_test::LibarchiveFormat::TarGzip, { archive_test::Entry::file("p.txt", "tgz") });
    // A folder photos is there already, so photos.tar.gz, which loses both extensions, goes to
    // photos(1) and keep.txt stays alone in the old one.
    file("photos/keep.txt", hours(1), "mine");
    archive_test::makeZip(inDocuments("locked.zip"), { archive_test::Entry::file("s.txt", "secret") }, { ZIP_EM_AES_256, "pw" });
    file("broken.zip", hours(1), "PK\x03\x04 not really a zip");
    show();
    // Opens one archive by a tap and waits for its end. An ASSERT inside a lambda leaves only the
    // lambda, so after a failure here the test goes on with its next check.
    auto extract = [&](const std::string& name) {
        tapRow(*root, name);
        ASSERT_TRUE(tov::test::runMainUntil([&] { return !root->extractWaitingView; }));
        driver->runUntilIdle();
    };
    extract("a.zip");
    EXPECT_EQ(readFile(inDocuments("a/inside.txt")), "zip");
    EXPECT_EQ(selectedName(*root), "a");
    extract("a.zip");
    EXPECT_EQ(readFile(inDocuments("a(1)/inside.txt")), "zip");
    EXPECT_EQ(selectedName(*root), "a(1)");

    extract("photos.tar.gz");
    EXPECT_EQ(readFile(inDocuments("photos(1)/p.txt")), "tgz");
    EXPECT_EQ(std::distance(fs::directory_iterator(inDocuments("photos")), fs::directory_iterator()), 1);

    // A protected archive: cancel extracts nothing, a wrong password shows the error.
    tapRow(*root, "locked.zip");
    EXPECT_EQ(selectedName(*root), "locked.zip");
    driver->runUntilAnimationsEnd();
    press("Cancel");
    EXPECT_FALSE(root->extractWaitingView);
    EXPECT_FALSE(fs::exists(inDocuments("locked")));
    EXPECT_EQ(selectedName(*root), "") << "the row stays selected behind the prompt only";
    // The screen's messages on show (the rows' relative dates move on meanwhile).
    auto newTexts = [&] {
        std::vector<std::string> shown;
        for (const auto& view : root->view()->subviews()) {
            auto hud = std::dynamic_pointer_cast<tov::ProgressHUD>(view);
            // Only a visible HUD that is still attached counts, so a message that has ended is not
            // reported.
            if (hud && !hud->isHidden() && hud->superview())
                shown.push_back(hud->detailsLabel()->text());
        }
        return shown;
    };
    tapRow(*root, "locked.zip");
    // The prompt is fully on screen before the password goes in, and it went in.
    driver->runUntilAnimationsEnd();
    ASSERT_TRUE(alert()) << "no password prompt";
    typeInto(0, "nope");
    ASSERT_EQ(alert()->textFields().front()->text(), "nope");
    press("OK");
    ASSERT_TRUE(tov::test::runMainUntil([&] { return !root->extractWaitingView; }));
    // The extraction ends on a worker, so when the message came in virtual time varies.
    ASSERT_EQ(newTexts().size(), 1u) << "the adaptor's error";
    EXPECT_EQ(newTexts().front(), "The password is wrong");
    EXPECT_FALSE(fs::exists(inDocuments("locked")));
    EXPECT_EQ(selectedName(*root), "") << "nothing was extracted, nothing is highlighted";
    driver->advance(2.8);
    EXPECT_TRUE(newTexts().empty());
    EXPECT_EQ(root->currentArchive->password(), "");

    // A broken archive shows its error and leaves nothing behind.
    extract("broken.zip");
    EXPECT_FALSE(fs::exists(inDocuments("broken")));
    clearMessages();
}

TEST_F(LibraryActionsTest, TheWaitingScreenCancelsAnExtractionAndItsOutputGoes)
{
    // The archives are pipes, so an extraction waits on its first bytes until the test
    // has pressed Cancel (or not): the order is the same in every run.
    archive_test::makeLibarchive(inDocuments("source.tar"), archive_test::LibarchiveFormat::Tar,
        { archive_test::Entry::file("inside/a.txt", "a"), archive_test::Entry::file("inside/b.txt", "b") });
    // The finished archive is read into memory and its file removed, so the same bytes can go
    // through each pipe and no ordinary tar is listed.
    const std::string bytes = archive_test::readFile(inDocuments("source.tar"));
    fs::remove(inDocuments("source.tar"));
    ASSERT_EQ(mkfifo(inDocuments("big.tar").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(inDocuments("kept.tar").c_str(), 0600), 0);
    show();
    auto extract = [&](const std::string& name, bool cancel) {
        tapRow(*root, name);
        ASSERT_TRUE(root->extractWaitingView);
        auto button = root->extractWaitingView->button();
        ASSERT_TRUE(button && !button->isHidden());
        EXPECT_EQ(button->titleForState(tov::ControlStateNormal), "Cancel");
        // Cancel is pressed before a single byte is written, so the extraction is sure to be still
        // waiting when the request comes.
        if (cancel)
            driver->tap(*button);
        // Opening a pipe for writing blocks until a reader has opened it, which ties the test to
        // the extraction's start. Closing it afterwards gives the reader its end of file.
        int fd = ::open(inDocuments(name).c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
        ASSERT_TRUE(tov::test::runMainUntil([&] { return !root->extractWaitingView; }));
        driver->runUntilIdle();
    };
    // The uncancelled run shows that the same bytes extract properly, so the missing folder after
    // the second run comes from Cancel and not from bad input.
    extract("kept.tar", false);
    EXPECT_EQ(archive_test::readFile(inDocuments("kept/inside/b.txt")), "b");
    extract("big.tar", true);
    EXPECT_FALSE(fs::exists(inDocuments("big")));
    EXPECT_FALSE(showing(kZKOSArchiveCancelledText)) << "the user asked for the stop: no message";
    EXPECT_FALSE(showing("Failed"));
}

TEST_F(LibraryActionsTest, AHighlightEndsWithTheNextChangeAndAFolderCountsWhatWasPastedIntoIt)
{
    // The two hour values run against the names: the default order puts the smaller value first,
    // y.png before x.jpg, so finding x.jpg first after the sort change shows that the list was
    // really sorted by name.
    file("x.jpg", hours(2));
    file("y.png", hours(1));
    show();
    edit();
    pick({ "x.jpg", "y.png" });
    // The copied files are remembered across levels: chosen on the root here, pasted inside Box
    // later.
    root->copiedButton->sendActionsForControlEvents(tov::ControlEventTouchUpInside);
    clearMessages();

    root->onNewFolderButtonTouched();
    driver->runUntilAnimationsEnd();
    typeInto(0, "Box");
    press("OK");
    clearMessages();
    EXPECT_EQ(selectedName(*root), "Box");
    // The watcher's report of the folder just made changes nothing on screen.
    root->directoryDidChange();
    EXPECT_EQ(selectedName(*root), "Box");
    // Another order is another list: the highlight has done its job.
    root->headView()->sortSegmentedControl()->setSelectedSegmentIndex(0);
    root->onCompressVideoSegmentedControlSortTouched(*root->headView()->sortSegmentedControl());
    EXPECT_EQ(names(*root), (std::vector<std::string> { "Box", "x.jpg", "y.png" }));
    EXPECT_EQ(selectedName(*root), "");

    // Pasted into the folder, from inside it: back on the root, the folder counts two.
    auto countOf = [&](const std::string& name) {
        for (size_t row = 0; row < root->fileModels.size(); ++row) {
            if (root->fileModels[row]->fileName == name) {
                auto cell = std::dynamic_pointer_cast<ZKFileEoesTableViewCell>(root->mTableView()->cellForRowAtIndexPath({ 0, static_cast<int64_t>(row) }));
                // A row that is off screen has no cell, so the text says why no count could be
                // read instead of crashing on null.
                return cell ? cell->filesizeLabel()->text() : std::string("(not on screen)");
            }
        }
        return std::string("(no row)");
    };
    EXPECT_EQ(countOf("Box"), "0 Item");
    tapRow(*root, "Box");
    driver->runUntilAnimationsEnd();
    auto box = top();
    ASSERT_NE(box, root);
    box->onPlusButtonTouched();
    driver->runUntilAnimationsEnd();
    press("Paste");
    ASSERT_TRUE(tov::test::runMainUntil([&] { return !box->extractWaitingView; }));
    EXPECT_EQ(box->fileModels.size(), 2u);
    navigation->popViewController(false);
    driver->runUntilAnimationsEnd();
    // The root listed Box when it was empty; going back has to count again, from 0 to 2.
    EXPECT_EQ(countOf("Box"), "2 Item");
    EXPECT_EQ(selectedName(*root), "") << "nothing stays highlighted on return";
}
