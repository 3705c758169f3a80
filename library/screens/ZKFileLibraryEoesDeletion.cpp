/*
 * Asks before removing library files and does the removal only in the handler of the alert's
 * destructive button. Both prompts show their alert and return at once; the handler locks the
 * weakly held screen again, deletes by path and reports the outcome as a short message. The
 * single-item path then empties the selection and reloads the list itself, while the several-item
 * path finishes by ending edit mode.
 */
#include "library/screens/ZKFileLibraryEoesDeletion.h"

#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKFileManagerPaths.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "library/items/ZKFileEoesModel.h"
#include "library/screens/ZKFileLibraryEoesViewController.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"

namespace {

std::string localized(const std::string& key, const std::string& text) { return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault(key, text); }
std::string localized(const std::string& text) { return localized(text, text); }

constexpr double kMessageSeconds = 1;

}

ZKFileLibraryEoesDeletion::ZKFileLibraryEoesDeletion(std::weak_ptr<ZKFileLibraryEoesViewController> screen)
    : m_screen(std::move(screen))
{
}

void ZKFileLibraryEoesDeletion::confirmDeletingItem(const std::shared_ptr<ZKFileEoesModel>& item)
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesDeletion::confirmDeletingItem");
    auto screen = m_screen.lock();
    if (!screen)
        return;
    auto alert = tov::AlertController::create(localized("Delete"), item->fileName, tov::AlertControllerStyle::Alert);
    alert->addAction(tov::AlertAction::create(localized("cancel", "Cancel"), tov::AlertActionStyle::Cancel));
    alert->addAction(tov::AlertAction::create(localized("OK"), tov::AlertActionStyle::Destructive, [weak = m_screen, item](tov::AlertAction&) {
        auto screen = weak.lock();
        if (!screen)
            return;
        // Runs before the deletion, so it has been called even when the file then cannot be
        // removed.
        item->trashCurrentFileCaches();
        // A failure returns here, leaving the screen's selection and list as they were.
        if (!ZKFileManagerPaths::deleteFileAtPath(item->filePath))
            return screen->showTextMessageDismissAfter(localized("Failed"), kMessageSeconds);
        screen->showTextMessageDismissAfter(localized("Successed", "Success"), kMessageSeconds);
        screen->selectedFileModels.clear();
        screen->reloadCompressVideoFileLibTableViewDatasourceFilesData();
    }));
    screen->presentViewController(alert, true);
}

std::string ZKFileLibraryEoesDeletion::namesMessage(const Items& items)
{
    if (items.empty())
        return {};
    std::string message = items[0]->fileName;
    // Two items already get the dots: "a.mp4" and "b.mp4" give "a.mp4,b.mp4...", and a third
    // changes nothing.
    if (items.size() >= 2)
        message += "," + items[1]->fileName + "...";
    return message;
}

void ZKFileLibraryEoesDeletion::confirmDeletingItems(const Items& items, bool batch)
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesDeletion::confirmDeletingItems");
    auto screen = m_screen.lock();
    if (!screen || items.empty())
        return;
    const std::string sure = localized("Are you sure?") + " " + localized("Deleted files cannot be recovered");
    // The batch flag changes only this title, not which items are removed.
    const std::string title = batch ? ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("Delete all", "Delete all") + "\n" + sure : sure;
    auto alert = tov::AlertController::create(title, namesMessage(items), tov::AlertControllerStyle::Alert);
    alert->addAction(tov::AlertAction::create(localized("cancel", "Cancel"), tov::AlertActionStyle::Cancel));
    // The handler keeps its own copy of the list, so a selection changed while the alert is up
    // does not alter what is removed.
    alert->addAction(tov::AlertAction::create(localized("Delete"), tov::AlertActionStyle::Destructive, [weak = m_screen, items](tov::AlertAction&) {
        auto screen = weak.lock();
        if (!screen)
            return;
        bool allRemoved = true;
        for (const auto& item : items) {
            item->trashCurrentFileCaches();
            // The deletion stands left of && so that it runs for every item. With the operands
            // swapped, a failure on the second of three files would skip the third.
            allRemoved = ZKFileManagerPaths::deleteFileAtPath(item->filePath) && allRemoved;
        }
        // Whatever could be removed is gone; a failure is never reported as success.
        screen->showTextMessageDismissAfter(allRemoved ? localized("Successed", "Success") : localized("Failed"), kMessageSeconds);
        screen->setEditing(false, true);
    }));
    screen->presentViewController(alert, true);
}
