/*
 * Switches the file list in and out of edit mode and runs the tool bar's actions on the selected
 * files. Entering edit mode slides the bar in and shortens the table, and leaving it clears
 * selectedFileModels, so an action must take what it needs from the selection before it calls
 * setEditing(false). Share, move, compress, delete, save and copy start from that selection.
 * Dialogs and the archive job finish later through callbacks that hold the screen weakly and do
 * nothing once it is gone.
 */
#include "library/ZKFileLibraryEoesViewController.h"

#include "frame/ZKAppLocalizeEoesUtil.h"
#include "frame/ZKFileManagerPaths.h"
#include "frame/ZKLocalizeEoesUtil.h"
#include "frame/ZKOSImageTitleCataSpacing.h"
#include "frame/ZKSettingsConfig.h"
#include "library/ZKAppGroupShareEoesExtension.h"
#include "library/ZKFileEoesModel.h"
#include "library/ZKFileLibHeadEoesView.h"
#include "library/ZKJXFileEoesLibrary.h"
#include "library/ZKLibraryEoesNotifications.h"
#include "library/ZKMoveToFolderEoesViewController.h"
#include "library/ZKOSFileEoesUtils.h"
#include "library/ZKSavePhotosOperationEoesQueue.h"
#include "library/archives/ZKOSArchiveEorsGenerator.h"
#include "platform/foundation/Notification.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewAnimation.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

// Edit mode, the tool bar and what it does with the selection.

namespace {

std::string localized(const std::string& key, const std::string& text) { return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault(key, text); }
// For texts whose key is also their default wording. Keys that differ from it, such as "Successed"
// for "Success", use the overload above.
std::string localized(const std::string& text) { return localized(text, text); }

// Compares the models by value, not by pointer, so another object that equals a selected model
// counts as selected.
bool contains(const ZKFileLibraryEoesViewController::Items& items, const ZKFileEoesModel& item)
{
    return std::any_of(items.begin(), items.end(), [&](const auto& entry) { return *entry == item; });
}

// Cuts at the last dot: "a.tar.gz" gives "a.tar". A name whose last dot is its first character,
// such as ".hidden", is kept whole, so the result isn't empty unless the name was.
std::string nameWithoutExtension(const std::string& name)
{
    auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string lowercased(std::string text)
{
    // The unsigned char parameter matters: std::tolower is undefined for the negative values that
    // a plain char may hold in non-ASCII text.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The selection's listing walks and the table's callbacks all run on the main thread;
// the lock keeps select all and deselect all whole should that ever change.
std::mutex& listingLock()
{
    // This mutex isn't recursive, so code called while it is held must not ask for it again.
    static std::mutex lock;
    return lock;
}

}

// Adds the button to m_bottomToolView, which must exist by then. The title serves as the text to
// localise and, unlocalised, as the accessibility identifier, so the identifier stays the same in
// each language. The disabled image is looked up under the same name with "_disable" added.
std::shared_ptr<tov::Button> ZKFileLibraryEoesViewController::makeToolButton(const char* title, const char* image,
    void (ZKFileLibraryEoesViewController::*action)())
{
    auto button = tov::Button::create();
    const std::string name(image);
    button->setImage(tov::ImageResources::named(name), tov::ControlStateNormal);
    button->setImage(tov::ImageResources::named(name + "_disable"), tov::ControlStateDisabled);
    button->setTitle(localized(title), tov::ControlStateNormal);
    button->setTitleColor(tov::SystemColor::label(), tov::ControlStateNormal);
    button->setTitleColor(tov::SystemColor::systemGray(), tov::ControlStateDisabled);
    button->titleLabel()->setFont(tov::Font::systemFont(11));
    button->accessibilityIdentifier = title;
    // The screen holds the bar and the bar holds the button, so a strong reference here would form
    // a cycle and keep the screen alive.
    auto weak = weakSelf();
    button->addAction(
        [weak, action](tov::Control&) {
            if (auto screen = weak.lock())
                ((*screen).*action)();
        },
        tov::ControlEventTouchUpInside);
    m_bottomToolView->addSubview(button);
    return button;
}

// Creates the bar first, since makeToolButton adds each button to it. The bar starts just below
// the view's bottom edge and hidden, and showCompressVideoToolViewAndHideTabBarSyncIfNeeded later
// places and reveals it.
void ZKFileLibraryEoesViewController::initBottomToolViewButtonProperties()
{
    auto root = view();
    const double width = root->bounds().size.width;
    m_bottomToolView = tov::View::create({ 0, root->bounds().size.height, width, kBottomToolViewHeight });
    m_bottomToolView->accessibilityIdentifier = "BottomToolView";
    m_bottomToolView->setBackgroundColor(tov::SystemColor::systemBackground());
    m_bottomToolView->autoresizingMask = tov::AutoresizingFlexibleWidth;
    root->addSubview(m_bottomToolView);
    using Self = ZKFileLibraryEoesViewController;
    shareButton = makeToolButton("Share", "zkos_eoes_tool_share", &Self::onShareButtonTouched);
    moveButton = makeToolButton("Move To", "zkos_eoes_move", &Self::onMoveButtonTouched);
    compressButton = makeToolButton("Compress", "zkos_eoes_compress", &Self::onCompressButtonTouched);
    deleteButton = makeToolButton("Delete", "zkos_eoes_delete", &Self::onDeleteButtonTouched);
    saveButton = makeToolButton("Save", "zkos_eoes_tool_savephoto", &Self::onSaveButtonTouched);
    copiedButton = makeToolButton("Copy", "zkos_eoes_tool_savephoto", &Self::onCopyButtonTouched);
    // Six equal columns, each button its image above its title.
    const std::shared_ptr<tov::Button> buttons[] = { shareButton, moveButton, compressButton, deleteButton, saveButton, copiedButton };
    // A width of 390 gives columns of 65, so the fourth button starts at 195. The 4-point top and
    // the height less 8 leave 4 points free above and below, and the flexible margins and width
    // let the columns follow the bar when it is resized.
    const double column = width / 6;
    for (size_t index = 0; index < 6; ++index) {
        buttons[index]->setFrame({ column * static_cast<double>(index), 4, column, kBottomToolViewHeight - 8 });
        buttons[index]->autoresizingMask = tov::AutoresizingFlexibleLeftMargin | tov::AutoresizingFlexibleRightMargin | tov::AutoresizingFlexibleWidth;
        ZKOSImageTitleCataSpacing::layoutButtonWithEdgeInsetsStyleImageTitleSpace(*buttons[index], 0, 0);
    }
    m_bottomToolView->setHidden(true);
}

// Switches the table, header, navigation items and tool bar together, and does nothing while there
// is no table. The table gives up the banner and its offset in both modes, and the bar's height as
// well while editing: a view 800 high with a banner of 50 and an offset of 20 leaves 730, less the
// bar when editing.
void ZKFileLibraryEoesViewController::setEditing(bool editing, bool animated)
{
    if (!m_tableView)
        return;
    // Set before the bar starts to slide, because the slide's completion compares this flag with
    // its own direction.
    m_editing = editing;
    m_tableView->setEditing(editing, animated);
    auto size = view()->bounds().size;
    const double offset = bannerAdViewBottomOffsetFromBrimvaleSuperView();
    const double banner = sizeOfBannerAdView().height;
    m_tableView->allowsMultipleSelectionDuringEditing = editing;
    navigationItem()->setHidesBackButton(editing, animated);
    if (editing) {
        // The buttons are brought in line with the selection before the bar appears, so it doesn't
        // slide in with states left from the last time.
        updateCompressVideoBottomToolViewButtonStates();
        m_headView->setHidden(true);
        m_tableView->setTableHeaderView(nullptr);
        m_tableView->setFrame({ 0, 0, size.width, size.height - kBottomToolViewHeight - offset - banner });
        showCompressVideoToolViewAndHideTabBarSyncIfNeeded(true);
        navigationItem()->setRightBarButtonItems({ doneBarButtonItem });
    } else {
        m_headView->setHidden(false);
        m_tableView->setTableHeaderView(m_headView);
        // The selection lives no longer than edit mode. Actions that end by leaving edit mode rely
        // on this to drop the files they have handled.
        selectedFileModels.clear();
        m_tableView->setFrame({ 0, 0, size.width, size.height - offset - banner });
        showCompressVideoToolViewAndHideTabBarSyncIfNeeded(false);
        navigationItem()->setRightBarButtonItems({ editBarButtonItem, plusItem });
    }
    updateSelectBarItemStates();
}

// Slides the bar between a spot just above the banner and one a full bar height lower, fading it
// as it goes. The start frame and alpha are set outright, so each slide begins at its proper end
// even if an earlier one was cut short. The bar is brought to the front so that the table doesn't
// cover it.
void ZKFileLibraryEoesViewController::showCompressVideoToolViewAndHideTabBarSyncIfNeeded(bool show)
{
    auto size = view()->bounds().size;
    const double bottom = size.height - sizeOfBannerAdView().height - bannerAdViewBottomOffsetFromBrimvaleSuperView();
    const tov::Rect out { 0, bottom, size.width, kBottomToolViewHeight };
    const tov::Rect in { 0, bottom - kBottomToolViewHeight, size.width, kBottomToolViewHeight };
    auto bar = m_bottomToolView;
    view()->bringSubviewToFront(bar.get());
    bar->setFrame(show ? out : in);
    bar->setAlpha(show ? 0 : 1);
    bar->setHidden(false);
    tov::ViewAnimation::animate(
        kToolBarSlideDuration,
        [bar, show, in, out] {
            bar->setFrame(show ? in : out);
            bar->setAlpha(show ? 1 : 0);
        },
        [weak = weakSelf(), show, in](bool) {
            auto screen = weak.lock();
            // A later slide decides where the bar ends.
            if (!screen || screen->m_editing != show)
                return;
            if (show)
                screen->m_bottomToolView->setFrame(in);
            screen->m_bottomToolView->setHidden(!show);
        });
}

// One savable item is enough: with a photo and a text file selected, Save is enabled and
// onSaveButtonTouched skips the text file. Both places must apply the same test, or Save could be
// enabled with nothing to save.
bool ZKFileLibraryEoesViewController::shouldEnableSaveButton() const
{
    return std::any_of(selectedFileModels.begin(), selectedFileModels.end(), [](const auto& item) {
        const auto type = item->fileType();
        return type == ZKFileEoesTypeImage || (type == ZKFileEoesTypeVideo && ZKOSFileEoesUtils::isCanSaveVideoFormatForPath(item->filePath));
    });
}

// Needs the buttons to exist already. Code that changes the selection has to call this afterwards,
// as the buttons don't follow selectedFileModels by themselves.
void ZKFileLibraryEoesViewController::updateCompressVideoBottomToolViewButtonStates()
{
    const bool any = !selectedFileModels.empty();
    for (const auto& button : { shareButton, moveButton, compressButton, deleteButton, copiedButton })
        button->setEnabled(any);
    saveButton->setEnabled(any && shouldEnableSaveButton());
}

void ZKFileLibraryEoesViewController::updateSelectBarItemStates()
{
    updateLeftBarItems();
}

// While editing, selecting and deselecting a row share one handler, which must therefore cope with
// a row that is already in the selection. Outside edit mode a deselection is ignored.
void ZKFileLibraryEoesViewController::tableViewDidDeselectRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath)
{
    if (!m_editing)
        return;
    tableViewDidSelectRowAtIndexPath(table, indexPath);
}

void ZKFileLibraryEoesViewController::onSelectAllBarItemTouched()
{
    {
        std::lock_guard lock(listingLock());
        for (size_t row = 0; row < fileModels.size(); ++row) {
            // Skipping rows that are already selected avoids duplicates and keeps the order in
            // which they were picked. That order shows: the first item supplies the suggested
            // archive name and the delete alert's first file name.
            if (contains(selectedFileModels, *fileModels[row]))
                continue;
            selectedFileModels.push_back(fileModels[row]);
            m_tableView->selectRowAtIndexPath(tov::IndexPath { 0, static_cast<int64_t>(row) }, true, tov::TableViewScrollPosition::None);
        }
    }
    updateCompressVideoBottomToolViewButtonStates();
    updateSelectBarItemStates();
}

void ZKFileLibraryEoesViewController::onUnselectBarItemTouched()
{
    {
        std::lock_guard lock(listingLock());
        // Walks the listed rows instead of simply clearing the selection, because the table's row
        // needs deselecting too. A selected model that matches no listed row would stay selected.
        for (size_t row = 0; row < fileModels.size(); ++row) {
            if (!contains(selectedFileModels, *fileModels[row]))
                continue;
            std::erase_if(selectedFileModels, [&](const auto& item) { return *item == *fileModels[row]; });
            m_tableView->deselectRowAtIndexPath(tov::IndexPath { 0, static_cast<int64_t>(row) }, true);
        }
    }
    updateCompressVideoBottomToolViewButtonStates();
    updateSelectBarItemStates();
}

// Hands the selection to a folder chooser shown full screen in its own navigation controller, with
// this screen as its delegate. Edit mode stays on here and ends in onMoveFileSuccess, so the
// selection remains while the user is choosing.
void ZKFileLibraryEoesViewController::onMoveButtonTouched()
{
    auto chooser = ZKMoveToFolderEoesViewController::create();
    chooser->selectedFileModels = selectedFileModels;
    chooser->delegate = std::static_pointer_cast<ZKMoveToFolderEoesViewControllerDelegate>(self());
    auto navigation = tov::NavigationController::create(chooser);
    navigation->modalPresentationStyle = tov::ModalPresentationStyle::FullScreen;
    presentViewController(navigation, true);
}

void ZKFileLibraryEoesViewController::onMoveFileSuccess()
{
    showTextMessageDismissAfter(localized("Successed", "Success"), 1);
    setEditing(false, true);
}

void ZKFileLibraryEoesViewController::onShareButtonTouched()
{
    std::vector<tov::ActivityItem> items;
    for (const auto& item : selectedFileModels)
        items.push_back(tov::ActivityItem::fileURL(item->filePath));
    activityViewController = tov::ActivityViewController::create(std::move(items));
    // On a tablet the share sheet is a popover, which needs a view to point at, so it is anchored
    // to the Share button.
    if (isTablet()) {
        activityViewController->modalPresentationStyle = tov::ModalPresentationStyle::Popover;
        if (auto popover = activityViewController->popoverPresentationController())
            popover->setSourceView(shareButton);
    }
    activityViewController->completionWithItemsHandler = [](const std::string& type, bool, const std::vector<tov::ActivityItem>&,
                                                             const std::optional<tov::Error>&) {
        // The handler runs for whichever activity was used, and files are moved from the app group
        // into the documents just for the app's own extension. The flag that tells whether the
        // activity completed isn't consulted.
        if (type == ZKAppGroupShareEoesExtension::kActivityType)
            ZKJXFileEoesLibrary::moveAppGroupCopyFilesToDocument();
    };
    presentViewController(activityViewController, true);
}

// Sorts the selection into images and savable videos, leaving out the rest, and then acts on the
// photo library permission. While permission is undecided the tap just brings up the system's
// question; edit mode and the selection stay as they are, so Save can be tapped again after the
// answer.
void ZKFileLibraryEoesViewController::onSaveButtonTouched()
{
    std::vector<std::string> images;
    std::vector<std::string> videos;
    for (const auto& item : selectedFileModels) {
        if (item->fileType() == ZKFileEoesTypeImage)
            images.push_back(item->filePath);
        else if (item->fileType() == ZKFileEoesTypeVideo && ZKOSFileEoesUtils::isCanSaveVideoFormatForPath(item->filePath))
            videos.push_back(item->filePath);
    }
    auto library = tov::PhotoLibrary::sharedPhotoLibrary();
    switch (library->authorizationStatus()) {
    case tov::AuthorizationStatus::Authorized:
    // Limited access can add to the library, as the engine's own saves do.
    case tov::AuthorizationStatus::Limited:
        // This waiting view stays up after the method returns; onRecieveSavePhotosDoneNotification
        // takes it down.
        showCompressVideoActionWaitingView();
        ZKSavePhotosOperationEoesQueue::sharedQueue()->saveImagesFilePathsVideosFilePaths(images, videos);
        break;
    case tov::AuthorizationStatus::NotDetermined:
        library->requestAuthorization([](tov::AuthorizationStatus) {});
        break;
    default:
        showToastMessageAutoDismissAfter(localized("Save failed, please check the permission of the Photo Library"), 1);
        break;
    }
}

// Ends the wait and edit mode, then reports the result. An empty userInfo counts as plain success.
// With 3 files saved and 1 failed, the summary joins the success text with ":3" and the failure
// text with ":1". Failures lead to an alert that names the files, while a result without failures
// is a message that goes away after 2 seconds.
void ZKFileLibraryEoesViewController::onRecieveSavePhotosDoneNotification(const tov::Notification& notification)
{
    dismissCompressVideoActionWaitingView();
    setEditing(false, true);
    const std::string success = localized("Successed", "Success");
    if (notification.userInfo.empty()) {
        showTextMessageDismissAfter(success, 2);
        return;
    }
    // Gives an empty list when the key is absent or its value isn't an array, so the code below
    // needs no separate case for either.
    auto list = [&](const char* key) {
        std::vector<std::string> paths;
        auto found = notification.userInfo.find(key);
        if (found != notification.userInfo.end() && found->second.isArray()) {
            for (const auto& value : found->second.asArray())
                paths.push_back(value.asString());
        }
        return paths;
    };
    const auto saved = list(ZKLibraryEoesNotifications::kSavePhotosSuccessFiles);
    const auto failed = list(ZKLibraryEoesNotifications::kSavePhotosFailureFiles);
    std::string summary = success;
    if (!saved.empty() && !failed.empty())
        summary = ZKLocalizeEoesUtil::joinedPhrases(success + ":" + std::to_string(saved.size()), localized("Failed") + ":" + std::to_string(failed.size()));
    else if (saved.empty() && !failed.empty())
        summary = localized("Failed") + ":" + std::to_string(failed.size());
    if (failed.empty()) {
        showTextMessageDismissAfter(summary, 2);
        return;
    }
    std::string names;
    for (const auto& path : failed)
        names += (names.empty() ? "" : ",") + std::filesystem::path(path).filename().string();
    ZKSettingsConfig::shareInstance()->showAlertViewWithMessage(summary + ":\n" + names);
}

void ZKFileLibraryEoesViewController::onDeleteButtonTouched()
{
    displayAlertViewForDeleteFilesWithBatchDelete(selectedFileModels, false);
}

void ZKFileLibraryEoesViewController::onDeleteAllButtonTouched()
{
    displayAlertViewForDeleteFilesWithBatchDelete(fileModels, true);
}

// Asks before deleting, and does nothing for an empty list. The message names at most two files:
// one item shows "a.mov", while two or more show "a.mov,b.mov...". The batchDelete flag changes
// just the title; what gets deleted depends on the items passed in.
void ZKFileLibraryEoesViewController::displayAlertViewForDeleteFilesWithBatchDelete(const Items& items, bool batchDelete)
{
    if (items.empty())
        return;
    const std::string sure = localized("Are you sure?") + " " + localized("Deleted files cannot be recovered");
    const std::string title = batchDelete ? ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("Delete all", "Delete all") + "\n" + sure : sure;
    std::string message = items[0]->fileName;
    if (items.size() >= 2)
        message += "," + items[1]->fileName + "...";
    auto alert = tov::AlertController::create(title, message, tov::AlertControllerStyle::Alert);
    alert->addAction(tov::AlertAction::create(localized("cancel", "Cancel"), tov::AlertActionStyle::Cancel));
    auto weak = weakSelf();
    // The items are captured by value, so the button deletes the files that the alert was opened
    // for, even if the selection or the listing changes meanwhile.
    alert->addAction(tov::AlertAction::create(localized("Delete"), tov::AlertActionStyle::Destructive, [weak, items](tov::AlertAction&) {
        auto screen = weak.lock();
        if (!screen)
            return;
        bool allRemoved = true;
        for (const auto& item : items) {
            item->trashCurrentFileCaches();
            // The delete call stands before the && on purpose: the other way round, the first
            // failure would short-circuit the rest and leave their files in place.
            allRemoved = ZKFileManagerPaths::deleteFileAtPath(item->filePath) && allRemoved;
        }
        // Whatever could be removed is gone; a failure is never reported as success.
        screen->showTextMessageDismissAfter(allRemoved ? localized("Successed", "Success") : localized("Failed"), 1);
        screen->setEditing(false, true);
    }));
    presentViewController(alert, true);
}

// A given item stands for itself alone, whatever is selected; null means the current selection.
// The compress dialogs use this to serve a single file and the tool bar alike.
ZKFileLibraryEoesViewController::Items ZKFileLibraryEoesViewController::itemsOrSelection(const std::shared_ptr<ZKFileEoesModel>& item) const
{
    return item ? Items { item } : selectedFileModels;
}

void ZKFileLibraryEoesViewController::onCompressButtonTouched()
{
    showCompressFileSelectTypeActionSheetForFileModelFromView(nullptr, compressButton);
}

// Passes the item on unresolved, so a null item becomes the selection when the chosen dialog
// opens, not when this sheet does. The anchor matters just on a tablet, where the sheet is shown
// as a popover.
void ZKFileLibraryEoesViewController::showCompressFileSelectTypeActionSheetForFileModelFromView(const std::shared_ptr<ZKFileEoesModel>& item,
    const std::shared_ptr<tov::View>& anchor)
{
    auto sheet = tov::AlertController::create(localized("Compress"), {}, tov::AlertControllerStyle::ActionSheet);
    auto weak = weakSelf();
    sheet->addAction(tov::AlertAction::create(localized("Not Encrypt"), tov::AlertActionStyle::Default, [weak, item](tov::AlertAction&) {
        if (auto screen = weak.lock())
            screen->showCompressFileInputFileNameAlertViewForFileModel(item);
    }));
    sheet->addAction(tov::AlertAction::create(localized("Encrypt"), tov::AlertActionStyle::Default, [weak, item](tov::AlertAction&) {
        if (auto screen = weak.lock())
            screen->showCompressFileInputPasswordAlertViewForFileModel(item);
    }));
    sheet->addAction(tov::AlertAction::create(localized("cancel", "Cancel"), tov::AlertActionStyle::Cancel));
    if (isTablet() && anchor) {
        sheet->modalPresentationStyle = tov::ModalPresentationStyle::Popover;
        if (auto popover = sheet->popoverPresentationController())
            popover->setSourceView(anchor);
    }
    presentViewController(sheet, true);
}

void ZKFileLibraryEoesViewController::showCompressFileInputFileNameAlertViewForFileModel(const std::shared_ptr<ZKFileEoesModel>& item)
{
    auto items = itemsOrSelection(item);
    if (items.empty())
        return;
    auto alert = tov::AlertController::create({}, localized("Please input new name", "Please enter a name"), tov::AlertControllerStyle::Alert);
    const std::string suggestion = nameWithoutExtension(items[0]->fileName);
    // The lambda captures the suggestion by reference, so it must run before this method returns.
    // "Trip.mov" is offered as "Trip", and createArchive adds the extension later.
    alert->addTextField([&](tov::TextField& field) {
        field.tag = kArchiveNameFieldTag;
        field.setClearButtonMode(tov::TextFieldViewMode::WhileEditing);
        field.setPlaceholder(localized("Name"));
        field.setText(suggestion);
    });
    alert->addAction(tov::AlertAction::create(localized("cancel", "Cancel"), tov::AlertActionStyle::Cancel));
    auto weak = weakSelf();
    // The alert holds its action and the action holds this closure, so a strong reference to the
    // alert would keep it alive for good. The items are copied in, which fixes what OK will
    // compress.
    std::weak_ptr<tov::AlertController> weakAlert = alert;
    alert->addAction(tov::AlertAction::create(localized("OK"), tov::AlertActionStyle::Default, [weak, weakAlert, items](tov::AlertAction&) {
        auto screen = weak.lock();
        auto shown = weakAlert.lock();
        if (!screen || !shown)
            return;
        const std::string typed = shown->textFields().front()->text();
        if (typed.empty()) {
            screen->showTextMessageDismissAfter(localized("The name can not be null"), 1);
            return;
        }
        screen->createArchive(items, typed, {});
    }));
    presentViewController(alert, true);
}

// The encrypted counterpart of the name dialog: it asks for a name and a password, and both end in
// createArchive.
void ZKFileLibraryEoesViewController::showCompressFileInputPasswordAlertViewForFileModel(const std::shared_ptr<ZKFileEoesModel>& item)
{
    auto items = itemsOrSelection(item);
    if (items.empty())
        return;
    auto alert = tov::AlertController::create({}, localized("Compress"), tov::AlertControllerStyle::Alert);
    const std::string suggestion = nameWithoutExtension(items[0]->fileName);
    alert->addTextField([&](tov::TextField& field) {
        field.tag = kArchiveNameFieldTag;
        field.setClearButtonMode(tov::TextFieldViewMode::WhileEditing);
        field.setPlaceholder(localized("Name"));
        field.setText(suggestion);
    });
    alert->addTextField([&](tov::TextField& field) {
        field.tag = kArchivePasswordFieldTag;
        field.setPlaceholder(localized("Password"));
        field.keyboardType = tov::KeyboardType::ASCIICapable;
        field.setSecureTextEntry(true);
    });
    alert->addAction(tov::AlertAction::create(localized("cancel", "Cancel"), tov::AlertActionStyle::Cancel));
    auto weak = weakSelf();
    std::weak_ptr<tov::AlertController> weakAlert = alert;
    alert->addAction(tov::AlertAction::create(localized("OK"), tov::AlertActionStyle::Default, [weak, weakAlert, items](tov::AlertAction&) {
        auto screen = weak.lock();
        auto shown = weakAlert.lock();
        if (!screen || !shown)
            return;
        std::string name;
        std::string password;
        // The fields are told apart by tag, so the order in which they were added doesn't matter.
        for (const auto& field : shown->textFields()) {
            if (field->tag == kArchiveNameFieldTag)
                name = field->text();
            else if (field->tag == kArchivePasswordFieldTag)
                password = field->text();
        }
        // The password has to be checked here, because createArchive takes an empty one to mean no
        // encryption. Without this check, a user who chose Encrypt could get an unprotected
        // archive.
        if (name.empty() || password.empty()) {
            screen->showTextMessageDismissAfter(localized("Input can not be empty"), 1);
            return;
        }
        screen->createArchive(items, name, password);
    }));
    presentViewController(alert, true);
}

// Checks the name, the password and the destination before any work starts, each with its own
// message, then creates the zip in the folder being shown. An empty password skips the password
// check and means a plain archive.
void ZKFileLibraryEoesViewController::createArchive(const Items& items, const std::string& typedName, const std::string& password)
{
    if (!ZKFileManagerPaths::isFileNameLegal(nameWithoutExtension(typedName))) {
        showTextMessageDismissAfter(localized("Illegal file name"), 1);
        return;
    }
    if (!password.empty() && !ZKFileManagerPaths::isPasswordLegal(password)) {
        showTextMessageDismissAfter(localized("Password") + "," + localized("Invalid input"), 1);
        return;
    }
    const auto dot = typedName.rfind('.');
    // Adds ".zip" unless the name already ends in it, in upper or lower case: "Trip" becomes
    // "Trip.zip", "Trip.ZIP" stays, and "Trip.v2" becomes "Trip.v2.zip". A bare ".zip" has no name
    // before the dot, so it becomes ".zip.zip".
    const bool zipExtension = dot != std::string::npos && dot > 0 && lowercased(typedName.substr(dot + 1)) == "zip";
    const std::string archiveName = zipExtension ? typedName : typedName + ".zip";
    const std::string destination = ZKFileManagerPaths::renameFileNameForDestFilePath(parentFilePath() + "/" + archiveName);
    if (ZKFileManagerPaths::isFileExists(destination)) {
        showTextMessageDismissAfter(localized("Name already exists"), 1);
        return;
    }
    std::vector<std::string> paths;
    for (const auto& item : items)
        paths.push_back(item->filePath);
    // Shown after the last early return, since the completion is what takes it down; a return
    // after this point would leave the screen waiting.
    showCompressVideoActionWaitingView();
    auto weak = weakSelf();
    ZKOSArchiveEorsGenerator::createZipFileAtPathWithFileModelsAtPathsWithPasswordCompletion(destination, paths, password,
        [weak, destination](bool success, const std::optional<tov::Error>&) {
            auto screen = weak.lock();
            if (!screen)
                return;
            screen->dismissCompressVideoActionWaitingView();
            if (!success) {
                // A failure leaves edit mode and the selection untouched, so the user can try
                // again without picking the files anew.
                screen->showTextMessageDismissAfter(localized("Failed"), 1);
                return;
            }
            screen->showTextMessageDismissAfter(localized("Successed", "Success"), 1);
            // The order matters: the new archive has no row until the listing is reloaded, so
            // highlighting it has to come last.
            screen->setEditing(false, false);
            screen->reloadCompressVideoFileLibTableViewDatasourceFilesData();
            screen->showCellSelectStateTwinklingForFilePath(destination);
        });
}

void ZKFileLibraryEoesViewController::onCopyButtonTouched()
{
    // Must come before setEditing(false), which clears the selection. This method touches no file;
    // it leaves the models with the shared library and tells the user how to paste them.
    ZKJXFileEoesLibrary::shareInstance()->copiedFileModels = selectedFileModels;
    ZKSettingsConfig::shareInstance()->showTipViewWithMessage(localized("Go to target folder -> 「+」 -> 「Paste」"));
    setEditing(false, true);
}
