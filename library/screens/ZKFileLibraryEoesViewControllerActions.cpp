/*
 * Runs the library screen's file actions, from the sheet or prompt that asks to the refreshed list
 * that shows the result. The prompts hold the screen weakly and the item by shared pointer, so a
 * choice made after the screen is gone does nothing, while the item stays valid even if the list
 * is reloaded meanwhile. Changes to the folder end in a message, a fresh listing or a highlighted
 * path, in that order where all three occur. Pastes leave the main thread for a serial queue and
 * come back to it to report. Extraction works on currentArchive, which onArchiveRowTouched must
 * set first.
 */
#include "library/screens/ZKFileLibraryEoesViewController.h"

#include "frame/base/ZKFileManagerPaths.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/hub/ZKAppIdentity.h"
#include "frame/hub/ZKSettingsConfig.h"
#include "library/archives/ZKOSArchiveEorsGenerator.h"
#include "library/archives/ZKOSArchiveErrors.h"
#include "library/archives/ZKOSBaseEorsArchive.h"
#include "library/items/ZKFileEoesModel.h"
#include "library/items/ZKOSFileEoesUtils.h"
#include "library/screens/ZKFileLibraryEoesNaming.h"
#include "library/screens/ZKFileLibraryEoesPaster.h"
#include "library/screens/ZKJXFileEoesLibrary.h"
#include "library/screens/ZKLibraryFileTransfer.h"
#include "library/screens/ZKMoveToFolderEoesViewController.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"
#include "platform/services/DocumentPicker.h"
#include "platform/services/StoreProductViewController.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

#include <algorithm>
#include <filesystem>

// The row's sheet, the "+" sheet, renaming, new folders, paste, import and extraction.

namespace {

namespace fs = std::filesystem;

// The first argument is the lookup key and the second the default text. They differ where the key
// is not fit to show: "Successed" is looked up, but the default is "Success".
std::string localized(const std::string& key, const std::string& text) { return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault(key, text); }
// For texts that serve as their own key, so the default is the key itself.
std::string localized(const std::string& text) { return localized(text, text); }

constexpr double kMessageSeconds = 1;
// Extraction errors stay up twice as long as the short results of the other actions.
constexpr double kExtractionErrorSeconds = 2;
// After a paste the watcher lists the copy first.
constexpr double kPasteHighlightDelay = 2.0;
// Time between moving a picked file in and looking for its row. No reload is made on that path, so
// the row depends on the listing having caught up by then.
constexpr double kImportTipDelay = 1.5;

// A cancel button without a handler, for prompts where backing out leaves nothing to undo. The
// password prompt builds its own, because it has a row to deselect.
std::shared_ptr<tov::AlertAction> cancelAction()
{
    return tov::AlertAction::create(localized("cancel", "Cancel"), tov::AlertActionStyle::Cancel);
}

}

// Builds the action sheet for one row, with entries that depend on the file's type. A tablet gets
// an action sheet anchored to the row's cell, a phone gets an alert, which needs no anchor.
void ZKFileLibraryEoesViewController::tableViewAccessoryButtonTappedForRowWithIndexPath(tov::TableView& table, const tov::IndexPath& indexPath)
{
    // The list can be replaced by a new listing, so the row is checked against the current one.
    // With three items, rows 0 to 2 pass and row 3 is ignored.
    if (indexPath.row >= static_cast<int64_t>(fileModels.size()))
        return;
    auto item = fileModels[static_cast<size_t>(indexPath.row)];
    auto cell = table.cellForRowAtIndexPath(indexPath);
    const bool tablet = isTablet();
    auto sheet = tov::AlertController::create(item->fileName, {}, tablet ? tov::AlertControllerStyle::ActionSheet : tov::AlertControllerStyle::Alert);
    auto weak = weakSelf();
    // The helper itself captures by reference and is used only during this call. The action it
    // creates outlives the call, so that one copies the weak pointer and the handler, and runs the
    // handler only if the screen still exists.
    auto add = [&](const std::string& title, tov::AlertActionStyle style, std::function<void(ZKFileLibraryEoesViewController&)> run) {
        sheet->addAction(tov::AlertAction::create(title, style, [weak, run](tov::AlertAction&) {
            if (auto screen = weak.lock())
                run(*screen);
        }));
    };
    const auto type = item->fileType();
    if (type == ZKFileEoesTypeVideo)
        add(localized("Convert"), tov::AlertActionStyle::Default, [](auto& screen) { screen.onJumpPellicornApp(); });
    add(localized("Rename"), tov::AlertActionStyle::Default, [item](auto& screen) { screen.displayRenameAlertViewForFile(item); });
    add(localized("Move To"), tov::AlertActionStyle::Default, [item](auto& screen) { screen.moveCompressVideoToOtherFolderForFile(item); });
    // The label is put together from separately translated words. With the default texts an image
    // or a video gets "Send&Save/Open In...", and other types get "Send/Open In...".
    std::string send = localized("Send");
    if (type == ZKFileEoesTypeImage || type == ZKFileEoesTypeVideo)
        send += "&" + localized("Save");
    // The cell is held weakly because the table owns it and may let it go while the sheet is up.
    // The handler then passes on a null view.
    std::weak_ptr<tov::View> weakCell = cell;
    add(send + "/" + localized("Open In..."), tov::AlertActionStyle::Default,
        [item, weakCell](auto& screen) { screen.showSystemCompressVideoShareActionForFileModelForCell(item, weakCell.lock()); });
    add(localized("Delete"), tov::AlertActionStyle::Destructive, [item](auto& screen) { screen.showCompressVideoDeleteFilesAlertViewForFileModel(item); });
    sheet->addAction(cancelAction());
    // The table may have no cell for the row, for example when it is scrolled out of sight. The
    // popover setup is then skipped, as there is nothing to point at.
    if (tablet && cell) {
        sheet->modalPresentationStyle = tov::ModalPresentationStyle::Popover;
        if (auto popover = sheet->popoverPresentationController())
            popover->setSourceView(cell);
    }
    presentViewController(sheet, true);
}

// The screen makes itself the store page's delegate before presenting it, so that closing the page
// comes back to productViewControllerDidFinish, which dismisses it. The product is requested after
// the page is presented.
void ZKFileLibraryEoesViewController::onJumpPellicornApp()
{
    auto store = tov::StoreProductViewController::create();
    store->setDelegate(std::static_pointer_cast<tov::StoreProductViewControllerDelegate>(self()));
    presentViewController(store, true);
    store->loadProductWithParameters(ZKAppIdentity::kQuennickStoreIdentifier);
}

void ZKFileLibraryEoesViewController::productViewControllerDidFinish(tov::StoreProductViewController& controller)
{
    controller.dismissViewController(true);
}

// Asks for a new name and renames on OK. The checks run first and end the action with a message,
// so a refused name changes nothing on disk; the user has to open the prompt again to retry.
void ZKFileLibraryEoesViewController::displayRenameAlertViewForFile(const std::shared_ptr<ZKFileEoesModel>& item)
{
    const std::string prompt = localized("Please input new name", "Please enter a name");
    auto alert = tov::AlertController::create(localized("Rename"), prompt, tov::AlertControllerStyle::Alert);
    alert->addTextField([&](tov::TextField& field) {
        field.setClearButtonMode(tov::TextFieldViewMode::WhileEditing);
        field.setPlaceholder(prompt);
        field.setText(ZKFileLibraryEoesNaming::editableName(item->fileName, item->fileType() == ZKFileEoesTypeFolder));
    });
    alert->addAction(cancelAction());
    auto weak = weakSelf();
    // The alert owns its actions, so a strong pointer to it inside one of them would form a cycle
    // and keep it alive for good.
    std::weak_ptr<tov::AlertController> weakAlert = alert;
    alert->addAction(tov::AlertAction::create(localized("OK"), tov::AlertActionStyle::Default, [weak, weakAlert, item](tov::AlertAction&) {
        auto screen = weak.lock();
        auto shown = weakAlert.lock();
        if (!screen || !shown)
            return;
        // The first field is the only one this alert has; adding another before it would change
        // what is read here.
        const std::string typed = shown->textFields().front()->text();
        const bool folder = item->fileType() == ZKFileEoesTypeFolder;
        // The final name is worked out from the old name and the typed text. The check gets both
        // the raw text and the final name, and a file is renamed to the latter, while a folder
        // takes the text as typed.
        const std::string name = ZKFileLibraryEoesNaming::renamedName(item->fileName, typed, folder);
        if (auto problem = ZKFileLibraryEoesNaming::renameProblem(item->parentDirPath(), typed, name))
            return screen->showTextMessageDismissAfter(*problem, kMessageSeconds);
        bool renamed = false;
        if (folder) {
            renamed = ZKFileManagerPaths::renameFolderToNewFolderName(item->filePath, typed);
        } else {
            renamed = ZKFileManagerPaths::renameFileToFileName(item->filePath, name);
            // The stored duration and position belong to the old path.
            if (renamed)
                item->trashCurrentFileCaches();
        }
        if (!renamed)
            return screen->showTextMessageDismissAfter(localized("Failed"), kMessageSeconds);
        screen->showTextMessageDismissAfter(localized("Successed", "Success"), kMessageSeconds);
        // Edit mode ends before the new listing, since the items it worked on were read under the
        // old name.
        screen->setEditing(false, true);
        screen->reloadCompressVideoFileLibTableViewDatasourceFilesData();
    }));
    presentViewController(alert, true);
}

// Opens the folder chooser for this one item, in a navigation controller of its own so that it can
// push folder levels apart from the tab's stack. The move is done there, and the screen hears of
// it as the chooser's delegate, through onMoveFileSuccess.
void ZKFileLibraryEoesViewController::moveCompressVideoToOtherFolderForFile(const std::shared_ptr<ZKFileEoesModel>& item)
{
    auto chooser = ZKMoveToFolderEoesViewController::create();
    chooser->selectedFileModels = { item };
    chooser->delegate = std::static_pointer_cast<ZKMoveToFolderEoesViewControllerDelegate>(self());
    auto navigation = tov::NavigationController::create(chooser);
    navigation->modalPresentationStyle = tov::ModalPresentationStyle::FullScreen;
    presentViewController(navigation, true);
}

void ZKFileLibraryEoesViewController::showSystemCompressVideoShareActionForFileModelForCell(const std::shared_ptr<ZKFileEoesModel>& item,
    const std::shared_ptr<tov::View>& cell)
{
    // A null item or one without a URL opens nothing, and activityViewController keeps its former
    // value.
    if (!item || item->fileURL.empty())
        return;
    activityViewController = tov::ActivityViewController::create({ tov::ActivityItem::fileURL(item->filePath) });
    if (isTablet()) {
        activityViewController->modalPresentationStyle = tov::ModalPresentationStyle::Popover;
        if (auto popover = activityViewController->popoverPresentationController())
            popover->setSourceView(cell);
    }
    presentViewController(activityViewController, true);
}

// Deletes one item after a confirmation that shows its name. The item's caches are dropped before
// the file itself is deleted.
void ZKFileLibraryEoesViewController::showCompressVideoDeleteFilesAlertViewForFileModel(const std::shared_ptr<ZKFileEoesModel>& item)
{
    auto alert = tov::AlertController::create(localized("Delete"), item->fileName, tov::AlertControllerStyle::Alert);
    alert->addAction(cancelAction());
    auto weak = weakSelf();
    alert->addAction(tov::AlertAction::create(localized("OK"), tov::AlertActionStyle::Destructive, [weak, item](tov::AlertAction&) {
        auto screen = weak.lock();
        if (!screen)
            return;
        item->trashCurrentFileCaches();
        if (!ZKFileManagerPaths::deleteFileAtPath(item->filePath))
            return screen->showTextMessageDismissAfter(localized("Failed"), kMessageSeconds);
        screen->showTextMessageDismissAfter(localized("Successed", "Success"), kMessageSeconds);
        // The whole selection is cleared, not just this item, so that no later action on the
        // selection reaches for a path that is gone.
        screen->selectedFileModels.clear();
        screen->reloadCompressVideoFileLibTableViewDatasourceFilesData();
    }));
    presentViewController(alert, true);
}

// Offers a new folder or a paste into the folder shown. On a tablet the sheet points at the view
// of the "+" bar item, which is looked up at the time of the tap.
void ZKFileLibraryEoesViewController::onPlusButtonTouched()
{
    auto sheet = tov::AlertController::create({}, {}, tov::AlertControllerStyle::ActionSheet);
    auto weak = weakSelf();
    sheet->addAction(tov::AlertAction::create(localized("New Folder"), tov::AlertActionStyle::Default, [weak](tov::AlertAction&) {
        if (auto screen = weak.lock())
            screen->onCreateFolderTouched();
    }));
    sheet->addAction(tov::AlertAction::create(localized("Paste"), tov::AlertActionStyle::Default, [weak](tov::AlertAction&) {
        if (auto screen = weak.lock())
            screen->onMenuViewImportFilePasteTouched();
    }));
    sheet->addAction(cancelAction());
    if (isTablet()) {
        sheet->modalPresentationStyle = tov::ModalPresentationStyle::Popover;
        if (auto popover = sheet->popoverPresentationController())
            popover->setSourceView(plusItem->viewIfShown());
    }
    presentViewController(sheet, true);
}

// Asks for a name, creates the folder inside the one shown and selects its row. The suggested name
// is the translated "New Folder"; if that is already taken, accepting it unchanged ends in "Name
// already exists".
void ZKFileLibraryEoesViewController::onNewFolderButtonTouched()
{
    const std::string prompt = localized("Please input new name", "Please enter a name");
    auto alert = tov::AlertController::create(localized("New Folder"), prompt, tov::AlertControllerStyle::Alert);
    alert->addTextField([&](tov::TextField& field) {
        field.setClearButtonMode(tov::TextFieldViewMode::WhileEditing);
        field.setPlaceholder(prompt);
        field.setText(localized("New Folder"));
    });
    alert->addAction(cancelAction());
    auto weak = weakSelf();
    std::weak_ptr<tov::AlertController> weakAlert = alert;
    alert->addAction(tov::AlertAction::create(localized("OK"), tov::AlertActionStyle::Default, [weak, weakAlert](tov::AlertAction&) {
        auto screen = weak.lock();
        auto shown = weakAlert.lock();
        if (!screen || !shown)
            return;
        const std::string typed = shown->textFields().front()->text();
        // The cheap checks come before the disk is touched: empty, then illegal, then taken. The
        // last one matters because create_directories reports no error for a directory that
        // already exists, so a duplicate would otherwise pass for a success.
        if (typed.empty())
            return screen->showTextMessageDismissAfter(localized("The name can not be null"), kMessageSeconds);
        if (!ZKFileManagerPaths::isFileNameLegal(typed))
            return screen->showTextMessageDismissAfter(localized("Illegal file name"), kMessageSeconds);
        const std::string path = screen->parentFilePath() + "/" + typed;
        if (ZKFileManagerPaths::isFileExists(path))
            return screen->showTextMessageDismissAfter(localized("Name already exists"), kMessageSeconds);
        // The overload with an error code does not throw for file system errors, so a failure
        // arrives here as a message instead of an exception leaving the button's handler.
        std::error_code error;
        fs::create_directories(path, error);
        if (error)
            return screen->showTextMessageDismissAfter(localized("Failed"), kMessageSeconds);
        screen->showTextMessageDismissAfter(localized("Successed", "Success"), kMessageSeconds);
        screen->setEditing(false, true);
        // The reload must come before the highlight, which finds the row by its path in the list.
        screen->reloadCompressVideoFileLibTableViewDatasourceFilesData();
        screen->showAndScrollCompressVideoTableViewCellSelectStateForFilePath(path);
    }));
    presentViewController(alert, true);
}

void ZKFileLibraryEoesViewController::onMenuViewImportFilePasteTouched()
{
    // Taken by value, so the list being pasted stays the same if the library's own list changes.
    // Nothing here empties that list, so the same items can be pasted again elsewhere.
    const auto copied = ZKJXFileEoesLibrary::shareInstance()->copiedFileModels;
    if (copied.empty())
        return showTextMessageDismissAfter(localized("Please copy files first"), kMessageSeconds);
    auto weak = weakSelf();
    onPasteFilesWithFileModelsParentDirPath(copied, parentFilePath(), [weak](const std::optional<std::string>& last) {
        // No destination means a copy failed. The reasons have been shown by then, so no success
        // message may follow.
        if (!last)
            return;
        // The tip does not go through the screen, so the user learns of the success even after
        // leaving the folder. Only the list and the highlight need the screen.
        ZKSettingsConfig::shareInstance()->showTipViewWithMessage(localized("Successed", "Success"));
        auto screen = weak.lock();
        if (!screen)
            return;
        // The list shows the copies now rather than when the watcher reports them, so
        // the row is there to be highlighted.
        screen->reloadCompressVideoFileLibTableViewDatasourceFilesData();
        // The path is copied into the block because last refers to a value that is gone once this
        // callback returns. The screen is looked up again after the wait, as it may have closed in
        // those two seconds.
        tov::DispatchQueue::main()->after(kPasteHighlightDelay, [weak, path = *last] {
            if (auto screen = weak.lock())
                screen->showAndScrollCompressVideoTableViewCellSelectStateForFilePath(path);
        });
    });
}

std::shared_ptr<tov::DispatchQueue> ZKFileLibraryEoesViewController::pasteQueue()
{
    return ZKFileLibraryEoesPaster::queue();
}

void ZKFileLibraryEoesViewController::onPasteFilesWithFileModelsParentDirPath(const Items& items, const std::string& folder, PasteDone done)
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesViewController::onPasteFilesWithFileModelsParentDirPath");
    // The paths and the hidden names are collected here on the main thread, so the queue's block
    // works on plain copies and never reads the models.
    std::vector<std::string> sources;
    for (const auto& item : items)
        sources.push_back(item->filePath);
    auto hidden = ZKJXFileEoesLibrary::shareInstance()->hiddenEntryNames();
    showCompressVideoActionWaitingView();
    auto weak = weakSelf();
    // The block is mutable so that done can be moved on into the second block. The screen is held
    // weakly and used only for the waiting view: a paste goes on to its end, and done is still
    // called, when the screen has closed.
    pasteQueue()->async([weak, sources = std::move(sources), folder, hidden = std::move(hidden), done = std::move(done)]() mutable {
        auto failures = std::make_shared<std::vector<std::string>>();
        auto last = ZKFileLibraryEoesPaster::pasteIntoFolder(sources, folder, hidden, *failures);
        // Back on the main thread the order is fixed: the waiting view goes first so that it does
        // not cover the messages, then come the reasons of failure, then done, which may reload
        // the list.
        tov::DispatchQueue::main()->async([weak, last, failures, done = std::move(done)] {
            if (auto screen = weak.lock())
                screen->dismissCompressVideoActionWaitingView();
            for (const auto& reason : *failures)
                ZKSettingsConfig::shareInstance()->showTipViewWithMessage(reason);
            if (done)
                done(last);
        });
    });
}

void ZKFileLibraryEoesViewController::oniCloudDriveFilesActionTouched()
{
    // The picker is kept in a member so that it lives on after this call, while the user chooses.
    // The type "public.data" is the general one for byte data, so ordinary files are offered
    // whatever their format.
    m_documentPicker = tov::DocumentPicker::create({ "public.data" });
    m_documentPicker->setDelegate(std::static_pointer_cast<tov::DocumentPickerDelegate>(self()));
    m_documentPicker->present(self());
}

void ZKFileLibraryEoesViewController::documentPickerDidPickDocumentsAtURLs(tov::DocumentPicker&, const std::vector<std::filesystem::path>& urls)
{
    // The files are moved in one by one, and a failed move ends only its own turn: if the second
    // of three fails, the third is still tried.
    for (const auto& url : urls) {
        tov::logLine("documentPickerDidPickDocumentsAtURLs, url: " + url.string());
        documentPickerDidPickDocumentAtURL(url.string());
    }
}

void ZKFileLibraryEoesViewController::documentPickerDidPickDocumentAtURL(const std::string& path)
{
    // The picker hands over a private copy, so the move never touches the user's file.
    const std::string destination = ZKFileManagerPaths::renameFileNameForDestFilePath(parentFilePath() + "/" + fs::path(path).filename().string());
    auto moved = ZKLibraryFileTransfer::moveItem(path, destination);
    tov::logLine("documentPickerDidPickDocumentAtURL, move ori: " + path + ", to new: " + destination);
    if (moved.isError()) {
        ZKSettingsConfig::shareInstance()->showTipViewWithMessage(ZKLocalizeEoesUtil::joinedPhrases(localized("Failed"), moved.error().localizedDescription()));
        return;
    }
    auto weak = weakSelf();
    // The name in the tip is taken from the final destination, so it is the one the user will see
    // in the list even where it differs from the picked name. The tip appears with or without the
    // screen, the highlight only with it.
    tov::DispatchQueue::main()->after(kImportTipDelay, [weak, destination] {
        ZKSettingsConfig::shareInstance()->showTipViewWithMessage(ZKLocalizeEoesUtil::joinedPhrases(localized("Successed"), fs::path(destination).filename().string()));
        if (auto screen = weak.lock())
            screen->showAndScrollCompressVideoTableViewCellSelectStateForFilePath(destination);
    });
}

void ZKFileLibraryEoesViewController::documentPickerWasCancelled(tov::DocumentPicker&)
{
    tov::logLine("documentPickerWasCancelled");
}

// Each tap opens the archive anew and replaces currentArchive. A protected one returns false, so
// its row stays selected behind the password prompt. If no archive could be made for the path, the
// extraction call returns at its first check and the row may be deselected.
bool ZKFileLibraryEoesViewController::onArchiveRowTouched(const std::shared_ptr<ZKFileEoesModel>& item)
{
    currentArchive = ZKOSArchiveEorsGenerator::createArchiveForCompressVideoPath(item->filePath);
    if (currentArchive && currentArchive->isCompressVideoFilePasswordProtected()) {
        showCompressVideoUnzipFileNeedPasswordAlertViewForFileModel(item);
        return false;
    }
    extractCompressVideoFilesContentForFileModelWithPassword(item, std::nullopt);
    return true;
}

void ZKFileLibraryEoesViewController::showCompressVideoUnzipFileNeedPasswordAlertViewForFileModel(const std::shared_ptr<ZKFileEoesModel>& item)
{
    auto alert = tov::AlertController::create({}, localized("Please enter the password"), tov::AlertControllerStyle::Alert);
    alert->addTextField([](tov::TextField& field) { field.setSecureTextEntry(true); });
    auto weak = weakSelf();
    // The archive's row stays selected behind the prompt, and no longer than it.
    alert->addAction(tov::AlertAction::create(localized("cancel", "Cancel"), tov::AlertActionStyle::Cancel, [weak](tov::AlertAction&) {
        if (auto screen = weak.lock())
            screen->deselectAllRows(true);
    }));
    std::weak_ptr<tov::AlertController> weakAlert = alert;
    // On OK the row is not deselected here; the extraction does that when it ends. An empty
    // password is passed on as it is.
    alert->addAction(tov::AlertAction::create(localized("OK"), tov::AlertActionStyle::Default, [weak, weakAlert, item](tov::AlertAction&) {
        auto screen = weak.lock();
        auto shown = weakAlert.lock();
        if (screen && shown)
            screen->extractCompressVideoFilesContentForFileModelWithPassword(item, shown->textFields().front()->text());
    }));
    presentViewController(alert, true);
}

std::string ZKFileLibraryEoesViewController::extractionFolderForArchive(const ZKFileEoesModel& item) const
{
    return ZKFileLibraryEoesNaming::extractionFolder(parentFilePath(), item.fileName);
}

void ZKFileLibraryEoesViewController::extractCompressVideoFilesContentForFileModelWithPassword(const std::shared_ptr<ZKFileEoesModel>& item,
    const std::optional<std::string>& password)
{
    // The archive comes from currentArchive and the item only gives the destination folder its
    // name, so the two must belong to the same row.
    if (!currentArchive)
        return;
    // The local pointer ties this run to its archive. Another archive opened meanwhile replaces
    // currentArchive without touching the one being extracted.
    auto archive = currentArchive;
    // No password and an empty one are the same here: both set an empty string.
    archive->setPassword(password.value_or(std::string()));
    const std::string destination = extractionFolderForArchive(*item);
    showCompressVideoActionWaitingView();
    // A long extraction (or an archive that only pretends to be small) can be stopped:
    // the adaptor ends it and removes what it wrote.
    std::weak_ptr<ZKOSBaseEorsArchive> weakArchive = archive;
    // The button belongs to the waiting view, so showCompressVideoActionWaitingView has to run
    // before this line.
    extractWaitingView->button()->setTitle(localized("cancel", "Cancel"), tov::ControlStateNormal);
    extractWaitingView->button()->addAction(
        [weakArchive](tov::Control&) {
            if (auto running = weakArchive.lock())
                running->cancelExtraction();
        },
        tov::ControlEventTouchUpInside);
    auto weak = weakSelf();
    archive->decompressCompressVideoArchiveToDestFolderCompletion(destination,
        [weak, archive, destination](bool, const std::optional<tov::Error>& error) {
            // The password is not kept once the extraction is over.
            archive->setPassword({});
            auto screen = weak.lock();
            if (!screen)
                return;
            screen->dismissCompressVideoActionWaitingView();
            // The archive's row, selected since its tap, gives way to the new folder's, or
            // to none when nothing was extracted.
            screen->deselectAllRows(false);
            screen->reloadCompressVideoFileLibTableViewDatasourceFilesData();
            screen->showAndScrollCompressVideoTableViewCellSelectStateForFilePath(destination);
            // The user asked for the stop: nothing to tell.
            if (error && error->code == kZKOSArchiveErrorCancelled)
                return;
            // A success brings no message, only the selected new folder. For other failures the
            // error's own text is shown, or "Failed" when that text is empty.
            if (error) {
                std::string text = error->localizedDescription();
                // The archive layer's texts are English; the one a user causes, a wrong
                // password, is said in the user's language.
                if (text == kVqZipWrongPasswordText)
                    text = localized(kVqZipWrongPasswordText);
                screen->showTextMessageDismissAfter(text.empty() ? localized("Failed") : text, kExtractionErrorSeconds);
            }
        });
}
