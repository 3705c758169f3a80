#include "library/screens/ZKFileLibraryEoesViewController.h"

#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKFileManagerPaths.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/hub/ZKSettingsConfig.h"
#include "library/archives/ZKOSArchiveEorsGenerator.h"
#include "library/items/ZKFileEoesModel.h"
#include "library/items/ZKOSFileEoesUtils.h"
#include "library/screens/ZKAppGroupShareEoesExtension.h"
#include "library/screens/ZKFileLibHeadEoesView.h"
#include "library/screens/ZKFileLibraryEoesNaming.h"
#include "library/screens/ZKFileLibraryEoesSelection.h"
#include "library/screens/ZKJXFileEoesLibrary.h"
#include "library/screens/ZKLibraryEoesNotifications.h"
#include "library/screens/ZKMoveToFolderEoesViewController.h"
#include "library/screens/ZKSavePhotosOperationEoesQueue.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Notification.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

#include <algorithm>
#include <filesystem>

// Edit mode, the tool bar and what it does with the selection.

namespace {

std::string localized(const std::string& key, const std::string& text) { return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault(key, text); }
std::string localized(const std::string& text) { return localized(text, text); }

}

void ZKFileLibraryEoesViewController::initBottomToolViewButtonProperties()
{
    auto root = view();
    using Tool = ZKFileLibraryEoesToolBar::Tool;
    m_bottomToolView = ZKFileLibraryEoesToolBar::create(root->bounds().size.width, [weak = weakSelf()](Tool tool) {
        auto screen = weak.lock();
        if (!screen)
            return;
        switch (tool) {
        case Tool::Share:
            screen->onShareButtonTouched();
            break;
        case Tool::Move:
            screen->onMoveButtonTouched();
            break;
        case Tool::Compress:
            screen->onCompressButtonTouched();
            break;
        case Tool::Delete:
            screen->onDeleteButtonTouched();
            break;
        case Tool::Save:
            screen->onSaveButtonTouched();
            break;
        case Tool::Copy:
            screen->onCopyButtonTouched();
            break;
        }
    });
    m_bottomToolView->setFrame({ 0, root->bounds().size.height, root->bounds().size.width, kBottomToolViewHeight });
    root->addSubview(m_bottomToolView);
    shareButton = m_bottomToolView->button(Tool::Share);
    moveButton = m_bottomToolView->button(Tool::Move);
    compressButton = m_bottomToolView->button(Tool::Compress);
    deleteButton = m_bottomToolView->button(Tool::Delete);
    saveButton = m_bottomToolView->button(Tool::Save);
    copiedButton = m_bottomToolView->button(Tool::Copy);
}

void ZKFileLibraryEoesViewController::setEditing(bool editing, bool animated)
{
    if (!m_tableView)
        return;
    m_editing = editing;
    m_tableView->setEditing(editing, animated);
    auto size = view()->bounds().size;
    const double offset = bannerAdViewBottomOffsetFromBrimvaleSuperView();
    const double banner = sizeOfBannerAdView().height;
    m_tableView->allowsMultipleSelectionDuringEditing = editing;
    navigationItem()->setHidesBackButton(editing, animated);
    if (editing) {
        updateCompressVideoBottomToolViewButtonStates();
        m_headView->setHidden(true);
        m_tableView->setTableHeaderView(nullptr);
        m_tableView->setFrame({ 0, 0, size.width, size.height - kBottomToolViewHeight - offset - banner });
        showCompressVideoToolViewAndHideTabBarSyncIfNeeded(true);
        navigationItem()->setRightBarButtonItems({ doneBarButtonItem });
    } else {
        m_headView->setHidden(false);
        m_tableView->setTableHeaderView(m_headView);
        selectedFileModels.clear();
        m_tableView->setFrame({ 0, 0, size.width, size.height - offset - banner });
        showCompressVideoToolViewAndHideTabBarSyncIfNeeded(false);
        navigationItem()->setRightBarButtonItems({ editBarButtonItem, plusItem });
    }
    updateSelectBarItemStates();
}

void ZKFileLibraryEoesViewController::showCompressVideoToolViewAndHideTabBarSyncIfNeeded(bool show)
{
    auto size = view()->bounds().size;
    view()->bringSubviewToFront(m_bottomToolView.get());
    m_bottomToolView->slide(show, size.width, size.height - sizeOfBannerAdView().height - bannerAdViewBottomOffsetFromBrimvaleSuperView());
}

bool ZKFileLibraryEoesViewController::shouldEnableSaveButton() const
{
    return ZKFileLibraryEoesSelection::canSave(selectedFileModels);
}

void ZKFileLibraryEoesViewController::updateCompressVideoBottomToolViewButtonStates()
{
    m_bottomToolView->updateButtonStates(!selectedFileModels.empty(), shouldEnableSaveButton());
}

void ZKFileLibraryEoesViewController::updateSelectBarItemStates()
{
    updateLeftBarItems();
}

void ZKFileLibraryEoesViewController::tableViewDidDeselectRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath)
{
    if (!m_editing)
        return;
    tableViewDidSelectRowAtIndexPath(table, indexPath);
}

void ZKFileLibraryEoesViewController::onSelectAllBarItemTouched()
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesViewController::onSelectAllBarItemTouched");
    for (size_t row : ZKFileLibraryEoesSelection::selectAll(fileModels, selectedFileModels))
        m_tableView->selectRowAtIndexPath(tov::IndexPath { 0, static_cast<int64_t>(row) }, true, tov::TableViewScrollPosition::None);
    updateCompressVideoBottomToolViewButtonStates();
    updateSelectBarItemStates();
}

void ZKFileLibraryEoesViewController::onUnselectBarItemTouched()
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesViewController::onUnselectBarItemTouched");
    for (size_t row : ZKFileLibraryEoesSelection::deselectAll(fileModels, selectedFileModels))
        m_tableView->deselectRowAtIndexPath(tov::IndexPath { 0, static_cast<int64_t>(row) }, true);
    updateCompressVideoBottomToolViewButtonStates();
    updateSelectBarItemStates();
}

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
    if (isTablet()) {
        activityViewController->modalPresentationStyle = tov::ModalPresentationStyle::Popover;
        if (auto popover = activityViewController->popoverPresentationController())
            popover->setSourceView(shareButton);
    }
    activityViewController->completionWithItemsHandler = [](const std::string& type, bool, const std::vector<tov::ActivityItem>&,
                                                             const std::optional<tov::Error>&) {
        if (type == ZKAppGroupShareEoesExtension::kActivityType)
            ZKJXFileEoesLibrary::moveAppGroupCopyFilesToDocument();
    };
    presentViewController(activityViewController, true);
}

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

void ZKFileLibraryEoesViewController::onRecieveSavePhotosDoneNotification(const tov::Notification& notification)
{
    dismissCompressVideoActionWaitingView();
    setEditing(false, true);
    const std::string success = localized("Successed", "Success");
    if (notification.userInfo.empty()) {
        showTextMessageDismissAfter(success, 2);
        return;
    }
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
    alert->addAction(tov::AlertAction::create(localized("Delete"), tov::AlertActionStyle::Destructive, [weak, items](tov::AlertAction&) {
        auto screen = weak.lock();
        if (!screen)
            return;
        bool allRemoved = true;
        for (const auto& item : items) {
            item->trashCurrentFileCaches();
            allRemoved = ZKFileManagerPaths::deleteFileAtPath(item->filePath) && allRemoved;
        }
        // Whatever could be removed is gone; a failure is never reported as success.
        screen->showTextMessageDismissAfter(allRemoved ? localized("Successed", "Success") : localized("Failed"), 1);
        screen->setEditing(false, true);
    }));
    presentViewController(alert, true);
}

ZKFileLibraryEoesViewController::Items ZKFileLibraryEoesViewController::itemsOrSelection(const std::shared_ptr<ZKFileEoesModel>& item) const
{
    return item ? Items { item } : selectedFileModels;
}

void ZKFileLibraryEoesViewController::onCompressButtonTouched()
{
    showCompressFileSelectTypeActionSheetForFileModelFromView(nullptr, compressButton);
}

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
    const std::string suggestion = ZKFileLibraryEoesNaming::withoutExtension(items[0]->fileName);
    alert->addTextField([&](tov::TextField& field) {
        field.tag = kArchiveNameFieldTag;
        field.setClearButtonMode(tov::TextFieldViewMode::WhileEditing);
        field.setPlaceholder(localized("Name"));
        field.setText(suggestion);
    });
    alert->addAction(tov::AlertAction::create(localized("cancel", "Cancel"), tov::AlertActionStyle::Cancel));
    auto weak = weakSelf();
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

void ZKFileLibraryEoesViewController::showCompressFileInputPasswordAlertViewForFileModel(const std::shared_ptr<ZKFileEoesModel>& item)
{
    auto items = itemsOrSelection(item);
    if (items.empty())
        return;
    auto alert = tov::AlertController::create({}, localized("Compress"), tov::AlertControllerStyle::Alert);
    const std::string suggestion = ZKFileLibraryEoesNaming::withoutExtension(items[0]->fileName);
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
        for (const auto& field : shown->textFields()) {
            if (field->tag == kArchiveNameFieldTag)
                name = field->text();
            else if (field->tag == kArchivePasswordFieldTag)
                password = field->text();
        }
        if (name.empty() || password.empty()) {
            screen->showTextMessageDismissAfter(localized("Input can not be empty"), 1);
            return;
        }
        screen->createArchive(items, name, password);
    }));
    presentViewController(alert, true);
}

void ZKFileLibraryEoesViewController::createArchive(const Items& items, const std::string& typedName, const std::string& password)
{
    const auto zip = ZKFileLibraryEoesNaming::zipDestination(parentFilePath(), typedName, password);
    if (zip.problem) {
        switch (*zip.problem) {
        case ZKFileLibraryEoesNaming::ZipProblem::IllegalName:
            showTextMessageDismissAfter(localized("Illegal file name"), 1);
            break;
        case ZKFileLibraryEoesNaming::ZipProblem::InvalidPassword:
            showTextMessageDismissAfter(localized("Password") + "," + localized("Invalid input"), 1);
            break;
        case ZKFileLibraryEoesNaming::ZipProblem::NameExists:
            showTextMessageDismissAfter(localized("Name already exists"), 1);
            break;
        }
        return;
    }
    const std::string destination = zip.path;
    std::vector<std::string> paths;
    for (const auto& item : items)
        paths.push_back(item->filePath);
    showCompressVideoActionWaitingView();
    auto weak = weakSelf();
    ZKOSArchiveEorsGenerator::createZipFileAtPathWithFileModelsAtPathsWithPasswordCompletion(destination, paths, password,
        [weak, destination](bool success, const std::optional<tov::Error>&) {
            auto screen = weak.lock();
            if (!screen)
                return;
            screen->dismissCompressVideoActionWaitingView();
            if (!success) {
                screen->showTextMessageDismissAfter(localized("Failed"), 1);
                return;
            }
            screen->showTextMessageDismissAfter(localized("Successed", "Success"), 1);
            screen->setEditing(false, false);
            screen->reloadCompressVideoFileLibTableViewDatasourceFilesData();
            screen->showCellSelectStateTwinklingForFilePath(destination);
        });
}

void ZKFileLibraryEoesViewController::onCopyButtonTouched()
{
    ZKJXFileEoesLibrary::shareInstance()->copiedFileModels = selectedFileModels;
    ZKSettingsConfig::shareInstance()->showTipViewWithMessage(localized("Go to target folder -> 「+」 -> 「Paste」"));
    setEditing(false, true);
}
