/*
 * Brings new entries into the folder the screen shows: a created folder, pasted copies or a picked
 * document. Each entry point locks the weakly held screen, and later steps such as button
 * handlers, queue work and delayed blocks lock it again before touching it. A paste reads what it
 * needs on the main thread, copies on the paste queue and comes back to main for the messages and
 * the completion. Each path ends by asking the screen to scroll to the new entry and highlight it.
 */
#include "library/screens/ZKFileLibraryEoesImporter.h"

#include "frame/base/ZKFileManagerPaths.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/hub/ZKSettingsConfig.h"
#include "library/items/ZKFileEoesModel.h"
#include "library/screens/ZKFileLibraryEoesPaster.h"
#include "library/screens/ZKFileLibraryEoesViewController.h"
#include "library/screens/ZKJXFileEoesLibrary.h"
#include "library/screens/ZKLibraryFileTransfer.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"
#include "platform/services/DocumentPicker.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/TextField.h"

namespace {

namespace fs = std::filesystem;

std::string localized(const std::string& key, const std::string& text) { return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault(key, text); }
std::string localized(const std::string& text) { return localized(text, text); }

constexpr double kMessageSeconds = 1;
// After a paste the watcher lists the copy first.
constexpr double kPasteHighlightDelay = 2.0;
constexpr double kImportTipDelay = 1.5;

}

ZKFileLibraryEoesImporter::ZKFileLibraryEoesImporter(std::weak_ptr<ZKFileLibraryEoesViewController> screen)
    : m_screen(std::move(screen))
{
}

ZKFileLibraryEoesImporter::~ZKFileLibraryEoesImporter() = default;

void ZKFileLibraryEoesImporter::showPlusSheet()
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesImporter::showPlusSheet");
    auto screen = m_screen.lock();
    if (!screen)
        return;
    auto sheet = tov::AlertController::create({}, {}, tov::AlertControllerStyle::ActionSheet);
    // The screen owns this importer: while the screen is there, so is it.
    sheet->addAction(tov::AlertAction::create(localized("New Folder"), tov::AlertActionStyle::Default, [weak = m_screen, this](tov::AlertAction&) {
        if (weak.lock())
            showNewFolderPrompt();
    }));
    sheet->addAction(tov::AlertAction::create(localized("Paste"), tov::AlertActionStyle::Default, [weak = m_screen, this](tov::AlertAction&) {
        if (weak.lock())
            pasteCopiedItems();
    }));
    sheet->addAction(tov::AlertAction::create(localized("cancel", "Cancel"), tov::AlertActionStyle::Cancel));
    // On a tablet the sheet becomes a popover and takes the plus button's view as its source.
    if (screen->isTablet()) {
        sheet->modalPresentationStyle = tov::ModalPresentationStyle::Popover;
        if (auto popover = sheet->popoverPresentationController())
            popover->setSourceView(screen->plusItem->viewIfShown());
    }
    screen->presentViewController(sheet, true);
}

void ZKFileLibraryEoesImporter::showNewFolderPrompt()
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesImporter::showNewFolderPrompt");
    auto screen = m_screen.lock();
    if (!screen)
        return;
    const std::string prompt = localized("Please input new name", "Please enter a name");
    auto alert = tov::AlertController::create(localized("New Folder"), prompt, tov::AlertControllerStyle::Alert);
    // The block captures locals by reference, so it relies on addTextField running it before this
    // method returns.
    alert->addTextField([&](tov::TextField& field) {
        field.setClearButtonMode(tov::TextFieldViewMode::WhileEditing);
        field.setPlaceholder(prompt);
        field.setText(localized("New Folder"));
    });
    alert->addAction(tov::AlertAction::create(localized("cancel", "Cancel"), tov::AlertActionStyle::Cancel));
    // The alert owns its actions, so a strong reference to it in this handler would form a cycle
    // and keep the alert alive.
    std::weak_ptr<tov::AlertController> weakAlert = alert;
    alert->addAction(tov::AlertAction::create(localized("OK"), tov::AlertActionStyle::Default, [weak = m_screen, weakAlert](tov::AlertAction&) {
        auto screen = weak.lock();
        auto shown = weakAlert.lock();
        if (!screen || !shown)
            return;
        // front() relies on the single text field added above.
        const std::string typed = shown->textFields().front()->text();
        // The checks run from the typed text to the disk, and the first one that fails gives the
        // only message. Each of them returns before anything is created, so the user has to open
        // the prompt again.
        if (typed.empty())
            return screen->showTextMessageDismissAfter(localized("The name can not be null"), kMessageSeconds);
        if (!ZKFileManagerPaths::isFileNameLegal(typed))
            return screen->showTextMessageDismissAfter(localized("Illegal file name"), kMessageSeconds);
        const std::string path = screen->parentFilePath() + "/" + typed;
        // create_directories reports no error for a folder that already exists, so without this
        // check a taken name would be announced as a success.
        if (ZKFileManagerPaths::isFileExists(path))
            return screen->showTextMessageDismissAfter(localized("Name already exists"), kMessageSeconds);
        // With an error code the call reports a file system failure here instead of throwing out
        // of the button handler.
        std::error_code error;
        fs::create_directories(path, error);
        if (error)
            return screen->showTextMessageDismissAfter(localized("Failed"), kMessageSeconds);
        screen->showTextMessageDismissAfter(localized("Successed", "Success"), kMessageSeconds);
        // The order matters: the list is reloaded before the highlight, so that the new folder has
        // a row to be found by its path.
        screen->setEditing(false, true);
        screen->reloadCompressVideoFileLibTableViewDatasourceFilesData();
        screen->showAndScrollCompressVideoTableViewCellSelectStateForFilePath(path);
    }));
    screen->presentViewController(alert, true);
}

void ZKFileLibraryEoesImporter::pasteCopiedItems()
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesImporter::pasteCopiedItems");
    auto screen = m_screen.lock();
    if (!screen)
        return;
    // A copy of the list, so a later change to the library's copied items does not affect this
    // paste.
    const auto copied = ZKJXFileEoesLibrary::shareInstance()->copiedFileModels;
    if (copied.empty())
        return screen->showTextMessageDismissAfter(localized("Please copy files first"), kMessageSeconds);
    // No last destination means there is nothing to announce or highlight; the reasons for
    // failures have already been shown by paste.
    paste(copied, screen->parentFilePath(), [weak = m_screen](const std::optional<std::string>& last) {
        if (!last)
            return;
        // The tip does not go through the screen, so it appears even if the screen has gone in the
        // meantime.
        ZKSettingsConfig::shareInstance()->showTipViewWithMessage(localized("Successed", "Success"));
        auto screen = weak.lock();
        if (!screen)
            return;
        // The list shows the copies now rather than when the watcher reports them, so
        // the row is there to be highlighted.
        screen->reloadCompressVideoFileLibTableViewDatasourceFilesData();
        tov::DispatchQueue::main()->after(kPasteHighlightDelay, [weak, path = *last] {
            if (auto screen = weak.lock())
                screen->showAndScrollCompressVideoTableViewCellSelectStateForFilePath(path);
        });
    });
}

// Works in three steps: collect plain strings on main, copy on the paste queue, then report on
// main. The copying goes ahead even without a screen; only the waiting view depends on it.
void ZKFileLibraryEoesImporter::paste(const Items& items, const std::string& folder, PasteDone done)
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesImporter::paste");
    // Only paths cross to the queue, because the items themselves belong to the main thread.
    std::vector<std::string> sources;
    for (const auto& item : items)
        sources.push_back(item->filePath);
    // Read here, before the queue takes over, so the shared library object is not touched from the
    // background.
    auto hidden = ZKJXFileEoesLibrary::shareInstance()->hiddenEntryNames();
    if (auto screen = m_screen.lock())
        screen->showCompressVideoActionWaitingView();
    // The lambda is mutable so that the completion can be moved on to the main-thread block; in a
    // const lambda the move would turn into a copy.
    ZKFileLibraryEoesPaster::queue()->async([weak = m_screen, sources = std::move(sources), folder, hidden = std::move(hidden), done = std::move(done)]() mutable {
        // Filled on the paste queue and read on main only after the copying has ended, so the two
        // threads never use it at once and no lock is needed.
        auto failures = std::make_shared<std::vector<std::string>>();
        auto last = ZKFileLibraryEoesPaster::pasteIntoFolder(sources, folder, hidden, *failures);
        tov::DispatchQueue::main()->async([weak, last, failures, done = std::move(done)] {
            if (auto screen = weak.lock())
                screen->dismissCompressVideoActionWaitingView();
            // Failures are shown one tip each and before the completion, so a partly failed paste
            // can show its reasons and still announce the last copy.
            for (const auto& reason : *failures)
                ZKSettingsConfig::shareInstance()->showTipViewWithMessage(reason);
            // An empty completion is allowed; calling it unchecked would throw.
            if (done)
                done(last);
        });
    });
}

void ZKFileLibraryEoesImporter::showDocumentPicker()
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesImporter::showDocumentPicker");
    auto screen = m_screen.lock();
    if (!screen)
        return;
    // The member keeps the picker alive after this method returns; showing another one replaces
    // it.
    m_documentPicker = tov::DocumentPicker::create({ "public.data" });
    m_documentPicker->setDelegate(std::static_pointer_cast<tov::DocumentPickerDelegate>(screen));
    m_documentPicker->present(screen);
}

void ZKFileLibraryEoesImporter::documentPicked(const std::string& path)
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesImporter::documentPicked");
    auto screen = m_screen.lock();
    if (!screen)
        return;
    // The picker hands over a private copy, so the move never touches the user's file.
    const std::string destination = ZKFileManagerPaths::renameFileNameForDestFilePath(screen->parentFilePath() + "/" + fs::path(path).filename().string());
    // The destination was made free beforehand, so a picked file whose name is taken arrives under
    // another name, and the tip and highlight below use that final name.
    auto moved = ZKLibraryFileTransfer::moveItem(path, destination);
    tov::logLine("documentPickerDidPickDocumentAtURL, move ori: " + path + ", to new: " + destination);
    // A failed move shows the error's own text and returns before the success tip and highlight
    // are scheduled.
    if (moved.isError()) {
        ZKSettingsConfig::shareInstance()->showTipViewWithMessage(ZKLocalizeEoesUtil::joinedPhrases(localized("Failed"), moved.error().localizedDescription()));
        return;
    }
    // The block holds the destination by value because it runs after this method has returned. No
    // reload is requested here before the highlight.
    tov::DispatchQueue::main()->after(kImportTipDelay, [weak = m_screen, destination] {
        ZKSettingsConfig::shareInstance()->showTipViewWithMessage(ZKLocalizeEoesUtil::joinedPhrases(localized("Successed"), fs::path(destination).filename().string()));
        if (auto screen = weak.lock())
            screen->showAndScrollCompressVideoTableViewCellSelectStateForFilePath(destination);
    });
}
