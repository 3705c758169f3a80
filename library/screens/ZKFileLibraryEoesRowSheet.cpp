/*
 * Builds the action sheet for one row and the rename prompt, and hands most choices back to the
 * screen as method calls. An action runs long after the method that built it has returned, so its
 * block keeps its own copies of the item and weak references and locks the screen again when
 * tapped. The rename runs in full inside the prompt's OK block: name, check, disk, caches,
 * message, reload. Nothing is written to disk before the check has passed.
 */
#include "library/screens/ZKFileLibraryEoesRowSheet.h"

#include "frame/base/ZKFileManagerPaths.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/hub/ZKAppIdentity.h"
#include "library/items/ZKFileEoesModel.h"
#include "library/items/ZKOSFileEoesUtils.h"
#include "library/screens/ZKFileLibraryEoesNaming.h"
#include "library/screens/ZKFileLibraryEoesViewController.h"
#include "platform/foundation/MainThread.h"
#include "platform/services/StoreProductViewController.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/TextField.h"

#include <functional>

namespace {

std::string localized(const std::string& key, const std::string& text) { return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault(key, text); }
// For texts whose English wording is itself the key; the form above serves keys that differ from
// their text, such as "cancel" for "Cancel".
std::string localized(const std::string& text) { return localized(text, text); }

constexpr double kMessageSeconds = 1;

}

ZKFileLibraryEoesRowSheet::ZKFileLibraryEoesRowSheet(std::weak_ptr<ZKFileLibraryEoesViewController> screen)
    : m_screen(std::move(screen))
{
}

void ZKFileLibraryEoesRowSheet::show(const std::shared_ptr<ZKFileEoesModel>& item, const std::shared_ptr<tov::View>& row)
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesRowSheet::show");
    auto screen = m_screen.lock();
    if (!screen || !item)
        return;
    const bool tablet = screen->isTablet();
    auto sheet = tov::AlertController::create(item->fileName, {}, tablet ? tov::AlertControllerStyle::ActionSheet : tov::AlertControllerStyle::Alert);
    // The outer lambda uses sheet by reference and is called only inside show. The action's inner
    // block copies weak and run instead, because it is called after show has returned.
    auto add = [&, weak = m_screen](const std::string& title, tov::AlertActionStyle style, std::function<void(ZKFileLibraryEoesViewController&)> run) {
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
    // The title is put together from separately localized parts. In English a picture gets
    // "Send&Save/Open In..." and an archive gets "Send/Open In...".
    std::string send = localized("Send");
    if (type == ZKFileEoesTypeImage || type == ZKFileEoesTypeVideo)
        send += "&" + localized("Save");
    // Held weakly so that an open sheet does not keep the row's view alive; if the view is gone by
    // the time of the tap, the screen receives null in its place.
    std::weak_ptr<tov::View> weakRow = row;
    add(send + "/" + localized("Open In..."), tov::AlertActionStyle::Default,
        [item, weakRow](auto& screen) { screen.showSystemCompressVideoShareActionForFileModelForCell(item, weakRow.lock()); });
    add(localized("Delete"), tov::AlertActionStyle::Destructive, [item](auto& screen) { screen.showCompressVideoDeleteFilesAlertViewForFileModel(item); });
    sheet->addAction(tov::AlertAction::create(localized("cancel", "Cancel"), tov::AlertActionStyle::Cancel));
    // The popover is given its source view before the sheet is presented, as it has to know by
    // then where to point.
    if (tablet && row) {
        sheet->modalPresentationStyle = tov::ModalPresentationStyle::Popover;
        if (auto popover = sheet->popoverPresentationController())
            popover->setSourceView(row);
    }
    screen->presentViewController(sheet, true);
}

void ZKFileLibraryEoesRowSheet::showStorePage()
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesRowSheet::showStorePage");
    auto screen = m_screen.lock();
    if (!screen)
        return;
    auto store = tov::StoreProductViewController::create();
    store->setDelegate(std::static_pointer_cast<tov::StoreProductViewControllerDelegate>(screen));
    screen->presentViewController(store, true);
    // The load begins after the page is presented, so the page opens without waiting for the
    // product.
    store->loadProductWithParameters(ZKAppIdentity::kQuennickStoreIdentifier);
}

// The item must not be null: it is read at once to fill the field. The block behind OK keeps it
// alive until the prompt is released.
void ZKFileLibraryEoesRowSheet::showRenamePrompt(const std::shared_ptr<ZKFileEoesModel>& item)
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesRowSheet::showRenamePrompt");
    auto screen = m_screen.lock();
    if (!screen)
        return;
    const std::string prompt = localized("Please input new name", "Please enter a name");
    auto alert = tov::AlertController::create(localized("Rename"), prompt, tov::AlertControllerStyle::Alert);
    alert->addTextField([&](tov::TextField& field) {
        field.setClearButtonMode(tov::TextFieldViewMode::WhileEditing);
        field.setPlaceholder(prompt);
        // The field starts with only the part that may be edited: "clip" for a file "clip.mp4",
        // but the whole of "clips.old" for a folder of that name.
        field.setText(ZKFileLibraryEoesNaming::editableName(item->fileName, item->fileType() == ZKFileEoesTypeFolder));
    });
    alert->addAction(tov::AlertAction::create(localized("cancel", "Cancel"), tov::AlertActionStyle::Cancel));
    // The alert owns its actions and each action owns its block, so a strong reference to the
    // alert inside the block would form a cycle and neither would be freed.
    std::weak_ptr<tov::AlertController> weakAlert = alert;
    alert->addAction(tov::AlertAction::create(localized("OK"), tov::AlertActionStyle::Default, [weak = m_screen, weakAlert, item](tov::AlertAction&) {
        auto screen = weak.lock();
        auto shown = weakAlert.lock();
        // The typed text lives in the alert's field, so the alert is needed here as much as the
        // screen.
        if (!screen || !shown)
            return;
        const std::string typed = shown->textFields().front()->text();
        const bool folder = item->fileType() == ZKFileEoesTypeFolder;
        const std::string name = ZKFileLibraryEoesNaming::renamedName(item->fileName, typed, folder);
        // Checked against the item's parent folder before the disk is touched. A problem is shown
        // for a second and ends the attempt; edit mode and the list stay as they were.
        if (auto problem = ZKFileLibraryEoesNaming::renameProblem(item->parentDirPath(), typed, name))
            return screen->showTextMessageDismissAfter(*problem, kMessageSeconds);
        bool renamed = false;
        // A folder takes the text as typed, while a file takes the name with its extension put
        // back: "trip" typed for "clip.mp4" gives "trip.mp4", and for a folder it gives "trip".
        if (folder) {
            renamed = ZKFileManagerPaths::renameFolderToNewFolderName(item->filePath, typed);
        } else {
            // The caches are dropped only after the rename succeeded; after a failed one the old
            // path is still in use and so are they.
            renamed = ZKFileManagerPaths::renameFileToFileName(item->filePath, name);
            // The stored duration and position belong to the old path.
            if (renamed)
                item->trashCurrentFileCaches();
        }
        if (!renamed)
            return screen->showTextMessageDismissAfter(localized("Failed"), kMessageSeconds);
        // Success ends edit mode before the list is reloaded, and the reload is what brings the
        // new name and path into the rows.
        screen->showTextMessageDismissAfter(localized("Successed", "Success"), kMessageSeconds);
        screen->setEditing(false, true);
        screen->reloadCompressVideoFileLibTableViewDatasourceFilesData();
    }));
    screen->presentViewController(alert, true);
}
