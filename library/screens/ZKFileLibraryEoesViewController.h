#pragma once

// The "My Creation" tab: a file manager over Documents, one screen per folder level.
// The root (no folder item) shows Documents and is the tab's navigation root; a folder
// tap pushes a screen for that folder. It lists the folder through the library service
// in the chosen order under a header with the sort control and the free space, follows
// every change of the folder through a directory watcher, previews files, highlights a
// row by path and navigates the tab to a file it is told about (the root also hears of
// files the share extension brought in).
// Main thread only. The tab's navigation controller holds the screens; the watcher,
// the notification listeners and the rows' observations are released when the screen
// is removed for good, and so is its waiting HUD (work under it lands without it);
// every block the screen hands out holds it weakly.
// The screen is the face of the tab: every selector is here, and the work behind what
// a row opens, the row sheet, the archives, sharing and saving, deleting, the "+"
// imports and the navigation to a file is done by collaborators it owns, each holding
// it weakly.

#include "frame/screen/ZKBaseViewController.h"
#include "library/screens/ZKFileLibHeadEoesViewDelegate.h"
#include "library/screens/ZKFileLibraryEoesArchiver.h"
#include "library/screens/ZKFileLibraryEoesDeletion.h"
#include "library/screens/ZKFileLibraryEoesImporter.h"
#include "library/screens/ZKFileLibraryEoesNavigator.h"
#include "library/screens/ZKFileLibraryEoesOpener.h"
#include "library/screens/ZKFileLibraryEoesRowSheet.h"
#include "library/screens/ZKFileLibraryEoesSharing.h"
#include "library/screens/ZKFileLibraryEoesToolBar.h"
#include "library/screens/ZKMoveToFolderEoesViewControllerDelegate.h"
#include "platform/foundation/ObserverList.h"
#include "platform/services/DocumentPickerDelegate.h"
#include "platform/services/StoreProductViewControllerDelegate.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tov {
class ActivityViewController;
class BarButtonItem;
class Button;
class DirectoryWatcher;
class DispatchQueue;
class ProgressHUD;
class TableView;
struct Notification;
}

class ZKFileEoesModel;
class ZKFileLibHeadEoesView;
class ZKOSBaseEorsArchive;

class ZKFileLibraryEoesViewController : public ZKBaseViewController,
                                        public tov::TableViewDataSource,
                                        public tov::TableViewDelegate,
                                        public ZKFileLibHeadEoesViewDelegate,
                                        public ZKMoveToFolderEoesViewControllerDelegate,
                                        public tov::StoreProductViewControllerDelegate,
                                        public tov::DocumentPickerDelegate {
public:
    using Items = std::vector<std::shared_ptr<ZKFileEoesModel>>;

    static constexpr const char* kFileSortTypeKey = "KEY_FILE_SORT_TYPE";
    static constexpr const char* kFileCellId = "fileCellId";
    static constexpr double kPhoneRowHeight = 60;
    static constexpr double kTabletRowHeight = 90;
    static constexpr double kBottomToolViewHeight = ZKFileLibraryEoesToolBar::kHeight;
    // The copied-files notification waits this long, so the watcher lists the file first.
    static constexpr double kCopiedFilesNavigationDelay = 2.0;
    static constexpr double kTwinkleDuration = 1.0;

    // The root screen (Documents).
    static std::shared_ptr<ZKFileLibraryEoesViewController> create();
    // A screen for a folder item.
    static std::shared_ptr<ZKFileLibraryEoesViewController> createWithParentFileModel(std::shared_ptr<ZKFileEoesModel> folder);
    ~ZKFileLibraryEoesViewController() override;
    std::string className() const override { return "ZKFileLibraryEoesViewController"; }

    void viewDidLoad() override;
    // From the second appearance on, lists the folder again: what changed inside its
    // sub-folders meanwhile (a paste, a move) reaches no watcher of this folder, yet
    // shows in its rows (a folder's item count, its date).
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    // A row highlighted for the user ends when the user leaves the screen.
    void viewWillDisappear(bool animated) override;
    void didRemoveForGood() override;
    void setBannerAdViewHeight(double height) override;
    bool needLoadAndShowBrimvaleBannerView() override { return true; }

    // The folder shown: the item's path, or Documents for the root; worked out on each read.
    std::string parentFilePath() const;
    bool isHomeDocumentCompressVideoDirectory() const { return parentFileModel == nullptr; }

    void reloadCompressVideoFileLibTableViewDatasourceFilesData();
    void reloadCompressVideoFileLibFilesDataSortBy(int64_t sortType);
    void directoryDidChange();
    void onImportPhotoDoneNotification(const tov::Notification& notification);
    void onCopiedFilesNotification(const tov::Notification& notification) { m_navigator->filesCopied(notification); }

    // Selects the row of the path (animated) and scrolls it to the middle.
    void showAndScrollCompressVideoTableViewCellSelectStateForFilePath(const std::string& path) { m_navigator->highlight(path); }
    // The same, deselected again a second later.
    void showCellSelectStateTwinklingForFilePath(const std::string& path) { m_navigator->twinkle(path); }
    // The row of the path is highlighted once the first listing is loaded.
    void showHighlightCellStateForFilePathWhenFirstLoaded(const std::string& path) { highlightCellFilepath = path; }
    // Navigates the tab to the file's folder and highlights it (see the source).
    void showAutoNavigationPath(const std::optional<std::string>& path) { m_navigator->navigateTo(path); }

    // Feedback: a text HUD over the view, and the waiting HUD over the first window.
    void showTextMessageDismissAfter(const std::string& message, double seconds);
    void showCompressVideoActionWaitingView();
    void dismissCompressVideoActionWaitingView();

    void onBackBarItemTouched();
    static int64_t getMillisecondForDate(std::chrono::system_clock::time_point date);

    // Edit mode and its tool bar.
    static constexpr double kToolBarSlideDuration = ZKFileLibraryEoesToolBar::kSlideDuration;
    static constexpr int kArchiveNameFieldTag = 1001;
    static constexpr int kArchivePasswordFieldTag = 1002;
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing, bool animated);
    void showCompressVideoToolViewAndHideTabBarSyncIfNeeded(bool show);
    void updateCompressVideoBottomToolViewButtonStates();
    bool shouldEnableSaveButton() const;
    void updateSelectBarItemStates();
    void onSelectAllBarItemTouched();
    void onUnselectBarItemTouched();
    void onMoveButtonTouched();
    void onShareButtonTouched() { m_sharing->shareSelection(); }
    void onSaveButtonTouched() { m_sharing->saveSelection(); }
    void onRecieveSavePhotosDoneNotification(const tov::Notification& notification) { m_sharing->saveDone(notification); }
    void onDeleteButtonTouched() { displayAlertViewForDeleteFilesWithBatchDelete(selectedFileModels, false); }
    void onDeleteAllButtonTouched() { displayAlertViewForDeleteFilesWithBatchDelete(fileModels, true); }
    void displayAlertViewForDeleteFilesWithBatchDelete(const Items& items, bool batchDelete) { m_deletion->confirmDeletingItems(items, batchDelete); }
    void onCompressButtonTouched();
    // A null item stands for the selection.
    void showCompressFileSelectTypeActionSheetForFileModelFromView(const std::shared_ptr<ZKFileEoesModel>& item,
        const std::shared_ptr<tov::View>& anchor) { m_archiver->showTypeSheet(item, anchor); }
    void showCompressFileInputFileNameAlertViewForFileModel(const std::shared_ptr<ZKFileEoesModel>& item) { m_archiver->showNamePrompt(item); }
    void showCompressFileInputPasswordAlertViewForFileModel(const std::shared_ptr<ZKFileEoesModel>& item) { m_archiver->showNameAndPasswordPrompt(item); }
    void onCopyButtonTouched();

    // Row actions, folders, paste, import and extraction.
    void onJumpPellicornApp() { m_rowSheet->showStorePage(); }
    void displayRenameAlertViewForFile(const std::shared_ptr<ZKFileEoesModel>& item) { m_rowSheet->showRenamePrompt(item); }
    void moveCompressVideoToOtherFolderForFile(const std::shared_ptr<ZKFileEoesModel>& item) { presentFolderChooser({ item }); }
    void showSystemCompressVideoShareActionForFileModelForCell(const std::shared_ptr<ZKFileEoesModel>& item,
        const std::shared_ptr<tov::View>& cell) { m_sharing->shareItem(item, cell); }
    void showCompressVideoDeleteFilesAlertViewForFileModel(const std::shared_ptr<ZKFileEoesModel>& item) { m_deletion->confirmDeletingItem(item); }
    void onPlusButtonTouched() { m_importer->showPlusSheet(); }
    void onCreateFolderTouched() { onNewFolderButtonTouched(); }
    void onNewFolderButtonTouched() { m_importer->showNewFolderPrompt(); }
    void onMenuViewImportFilePasteTouched() { m_importer->pasteCopiedItems(); }
    // Copies the items into the folder on pasteQueue() under the waiting HUD. Back on
    // main the HUD goes, each failed copy shows its reason (a failure stops the level it
    // happened in) and done gets the last destination of the top level, or none when a
    // copy there failed. A folder is listed before its copy exists, links are copied as
    // links, and files through staged, exclusive copies.
    using PasteDone = std::function<void(const std::optional<std::string>& last)>;
    void onPasteFilesWithFileModelsParentDirPath(const Items& items, const std::string& folder, PasteDone done = {}) { m_importer->paste(items, folder, std::move(done)); }
    // The serial queue that pastes run on, one after another.
    static std::shared_ptr<tov::DispatchQueue> pasteQueue();
    void oniCloudDriveFilesActionTouched() { m_importer->showDocumentPicker(); }
    void documentPickerDidPickDocumentAtURL(const std::string& path) { m_importer->documentPicked(path); }
    void showCompressVideoUnzipFileNeedPasswordAlertViewForFileModel(const std::shared_ptr<ZKFileEoesModel>& item) { m_archiver->showPasswordPrompt(item); }
    void extractCompressVideoFilesContentForFileModelWithPassword(const std::shared_ptr<ZKFileEoesModel>& item,
        const std::optional<std::string>& password) { m_archiver->extract(item, password); }
    // Answers whether the row may be deselected (not while a password is asked for).
    bool onArchiveRowTouched(const std::shared_ptr<ZKFileEoesModel>& item) { return m_archiver->openArchiveRow(item); }
    void productViewControllerDidFinish(tov::StoreProductViewController& controller) override;
    void documentPickerDidPickDocumentsAtURLs(tov::DocumentPicker&, const std::vector<std::filesystem::path>& urls) override;
    void documentPickerWasCancelled(tov::DocumentPicker&) override;

    // ZKFileLibHeadEoesViewDelegate
    void onCompressVideoSegmentedControlSortTouched(tov::SegmentedControl& control) override;
    // ZKMoveToFolderEoesViewControllerDelegate
    void onMoveFileSuccess() override;

    // TableViewDataSource and TableViewDelegate
    int64_t tableViewNumberOfRowsInSection(tov::TableView&, int64_t section) override;
    std::shared_ptr<tov::TableViewCell> tableViewCellForRowAtIndexPath(tov::TableView&, const tov::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(tov::TableView&, const tov::IndexPath& indexPath) override;
    void tableViewDidDeselectRowAtIndexPath(tov::TableView&, const tov::IndexPath& indexPath) override;
    tov::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(tov::TableView&, const tov::IndexPath&) override;
    bool tableViewShouldIndentWhileEditingRowAtIndexPath(tov::TableView&, const tov::IndexPath&) override { return false; }
    void tableViewAccessoryButtonTappedForRowWithIndexPath(tov::TableView&, const tov::IndexPath& indexPath) override;

    bool isTablet() const;
    // Deselects every selected row of the table.
    void deselectAllRows(bool animated);

    const std::shared_ptr<tov::TableView>& mTableView() const { return m_tableView; }
    const std::shared_ptr<ZKFileLibHeadEoesView>& headView() const { return m_headView; }
    std::shared_ptr<tov::View> bottomToolView() const { return m_bottomToolView; }
    tov::DirectoryWatcher* directoryWatcher() const { return m_directoryWatcher.get(); }

    std::shared_ptr<ZKFileEoesModel> parentFileModel;
    Items fileModels;
    Items selectedFileModels;
    int64_t currentSortType { 2 };
    std::shared_ptr<ZKOSBaseEorsArchive> currentArchive;
    std::shared_ptr<tov::ProgressHUD> extractWaitingView;
    std::shared_ptr<tov::ActivityViewController> activityViewController;
    std::string highlightCellFilepath;
    std::string needAutoNavigationToPath;

    std::shared_ptr<tov::BarButtonItem> editBarButtonItem;
    std::shared_ptr<tov::BarButtonItem> doneBarButtonItem;
    std::shared_ptr<tov::BarButtonItem> plusItem;
    std::shared_ptr<tov::BarButtonItem> selectAllBarButtonItem;
    std::shared_ptr<tov::BarButtonItem> deselectAllBarButtonItem;
    std::shared_ptr<tov::BarButtonItem> backBarButtonItem;
    std::shared_ptr<tov::BarButtonItem> deleteAllBarButtonItem;

    std::shared_ptr<tov::Button> shareButton;
    std::shared_ptr<tov::Button> moveButton;
    std::shared_ptr<tov::Button> compressButton;
    std::shared_ptr<tov::Button> deleteButton;
    std::shared_ptr<tov::Button> saveButton;
    std::shared_ptr<tov::Button> copiedButton;

protected:
    ZKFileLibraryEoesViewController();

private:
    std::shared_ptr<ZKFileLibraryEoesViewController> self()
    {
        return std::static_pointer_cast<ZKFileLibraryEoesViewController>(shared_from_this());
    }
    std::weak_ptr<ZKFileLibraryEoesViewController> weakSelf() { return self(); }
    void makeBarItems();
    void initBottomToolViewButtonProperties();
    void updateLeftBarItems();
    void presentFolderChooser(const Items& items);

    std::shared_ptr<tov::TableView> m_tableView;
    std::shared_ptr<ZKFileLibHeadEoesView> m_headView;
    std::shared_ptr<ZKFileLibraryEoesToolBar> m_bottomToolView;
    std::unique_ptr<tov::DirectoryWatcher> m_directoryWatcher;
    std::unique_ptr<ZKFileLibraryEoesArchiver> m_archiver;
    std::unique_ptr<ZKFileLibraryEoesDeletion> m_deletion;
    std::unique_ptr<ZKFileLibraryEoesImporter> m_importer;
    std::unique_ptr<ZKFileLibraryEoesNavigator> m_navigator;
    std::unique_ptr<ZKFileLibraryEoesOpener> m_opener;
    std::unique_ptr<ZKFileLibraryEoesRowSheet> m_rowSheet;
    std::unique_ptr<ZKFileLibraryEoesSharing> m_sharing;
    tov::ObserverToken m_copiedFilesListener;
    tov::ObserverToken m_importDoneListener;
    tov::ObserverToken m_savePhotosDoneListener;
    bool m_editing { false };
    bool m_hasAppeared { false };
};
