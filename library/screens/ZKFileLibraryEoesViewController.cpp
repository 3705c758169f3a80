/*
 * Shows the contents of one folder as a table and keeps it in step with the disk. Loading,
 * re-appearing, directory events, photo imports and sort changes lead to one reload, which
 * replaces fileModels and puts row selection back. A tap opens the item, or in edit mode flips its
 * place in selectedFileModels, on which the tool bar's states and its move and copy handlers
 * depend. Opening files and the row sheet are handed to collaborators made in create(). The table,
 * header and tool bar exist only after viewDidLoad, so methods that may run earlier test
 * m_tableView first.
 */
#include "library/screens/ZKFileLibraryEoesViewController.h"

#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKFileManagerPaths.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/base/ZKUserDefaultsConvenience.h"
#include "frame/hub/ZKSettingsConfig.h"
#include "library/items/ZKFileEoesModel.h"
#include "library/screens/ZKFileEoesTableViewCell.h"
#include "library/screens/ZKFileLibHeadEoesView.h"
#include "library/screens/ZKFileLibraryEoesListing.h"
#include "library/screens/ZKFileLibraryEoesPaster.h"
#include "library/screens/ZKFileLibraryEoesSelection.h"
#include "library/screens/ZKJXFileEoesLibrary.h"
#include "library/screens/ZKLibraryEoesNotifications.h"
#include "library/screens/ZKMoveToFolderEoesViewController.h"
#include "platform/foundation/DirectoryWatcher.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/StoreProductViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/SystemColor.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toast.h"
#include "platform/ui/Window.h"

namespace {

// The text is the default passed to the lookup, for keys that differ from their wording, such as
// "Successed" with "Success".
std::string localized(const std::string& key, const std::string& text) { return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault(key, text); }
// The text is its own key here, so editing a string passed to this overload also changes which
// translation is looked up.
std::string localized(const std::string& text) { return localized(text, text); }

}

ZKFileLibraryEoesViewController::ZKFileLibraryEoesViewController() = default;

// The collaborators are handed the shared pointer, which exists only after construction, so they
// cannot be made in the constructor. m_opener and m_rowSheet are later used without a null test,
// so a screen has to be made through here.
std::shared_ptr<ZKFileLibraryEoesViewController> ZKFileLibraryEoesViewController::create()
{
    auto screen = std::shared_ptr<ZKFileLibraryEoesViewController>(new ZKFileLibraryEoesViewController());
    screen->m_archiver = std::make_unique<ZKFileLibraryEoesArchiver>(screen);
    screen->m_deletion = std::make_unique<ZKFileLibraryEoesDeletion>(screen);
    screen->m_importer = std::make_unique<ZKFileLibraryEoesImporter>(screen);
    screen->m_opener = std::make_unique<ZKFileLibraryEoesOpener>(screen);
    screen->m_navigator = std::make_unique<ZKFileLibraryEoesNavigator>(screen);
    screen->m_rowSheet = std::make_unique<ZKFileLibraryEoesRowSheet>(screen);
    screen->m_sharing = std::make_unique<ZKFileLibraryEoesSharing>(screen);
    return screen;
}

// The folder must be set before the view loads, because viewDidLoad takes the title, the listing
// and the watched path from it. A null folder gives the same screen as create().
std::shared_ptr<ZKFileLibraryEoesViewController> ZKFileLibraryEoesViewController::createWithParentFileModel(std::shared_ptr<ZKFileEoesModel> folder)
{
    auto screen = create();
    screen->parentFileModel = std::move(folder);
    return screen;
}

ZKFileLibraryEoesViewController::~ZKFileLibraryEoesViewController() = default;

// A null parentFileModel stands for the top folder. viewDidLoad starts its watch on this path
// once, so changing parentFileModel later would change the listing but not the watched directory.
std::string ZKFileLibraryEoesViewController::parentFilePath() const
{
    return parentFileModel ? parentFileModel->filePath : ZKFileManagerPaths::pathInDocuments();
}

bool ZKFileLibraryEoesViewController::isTablet() const
{
    return traitCollection().idiom == tov::UserInterfaceIdiom::Pad;
}

// The order matters: bar items are made before they are placed, the table is added before the tool
// bar so that the bar lies over it, and currentSortType is read before the first reload sorts by
// it.
void ZKFileLibraryEoesViewController::viewDidLoad()
{
    ZKBaseViewController::viewDidLoad();
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesViewController::viewDidLoad");
    if (parentFileModel)
        setTitle(parentFileModel->fileName);
    else
        setTitle(ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("My Creation", "My Creation"));

    makeBarItems();
    navigationItem()->setRightBarButtonItems({ editBarButtonItem, plusItem });
    updateLeftBarItems();

    auto root = view();
    const auto background = tov::SystemColor::secondarySystemBackground();
    root->setBackgroundColor(background);

    // The list.
    const bool tablet = isTablet();
    m_tableView = tov::TableView::create(root->bounds(), tov::TableViewStyle::Plain);
    m_tableView->accessibilityIdentifier = "FileLibraryTable";
    // The factory captures the flag by value and not the screen, so the table's hold on the
    // factory does not keep the screen alive.
    m_tableView->registerCellFactory(kFileCellId,
        [tablet](const std::string& identifier) { return ZKFileEoesTableViewCell::create(identifier, tablet); });
    m_tableView->rowHeight = tablet ? kTabletRowHeight : kPhoneRowHeight;
    m_tableView->setDataSource(std::static_pointer_cast<tov::TableViewDataSource>(self()));
    m_tableView->setDelegate(std::static_pointer_cast<tov::TableViewDelegate>(self()));
    m_tableView->autoresizingMask = tov::AutoresizingFlexibleWidth | tov::AutoresizingFlexibleHeight;
    m_tableView->setBackgroundColor(background);
    root->addSubview(m_tableView);

    initBottomToolViewButtonProperties();

    // The header: sort and free space.
    m_headView = ZKFileLibHeadEoesView::viewFromNib();
    m_headView->setFrame({ 0, 0, root->bounds().size.width, ZKFileLibHeadEoesView::viewHeight() });
    m_headView->leftSpaceSizeLabel()->setText(ZKJXFileEoesLibrary::freeDiskSpace());
    // Reads the key that the sort control's handler writes, bounded by SortByName and SortByTime.
    // The value is also used directly as the segment index, so the sort constants and the order of
    // the segments must agree.
    currentSortType = ZKUserDefaultsConvenience::integerInRangeForKeyOr(*tov::UserDefaults::standard(), kFileSortTypeKey, ZKJXFileEoesLibrary::SortByName,
        ZKJXFileEoesLibrary::SortByTime, ZKJXFileEoesLibrary::SortByTime);
    m_headView->sortSegmentedControl()->setSelectedSegmentIndex(currentSortType);
    m_headView->delegate = std::static_pointer_cast<ZKFileLibHeadEoesViewDelegate>(self());
    m_tableView->setTableHeaderView(m_headView);
    m_tableView->setTableFooterView(tov::View::create());

    // The screen owns the listeners and the watcher that hold these blocks; a strong capture would
    // keep it alive through its own members.
    auto weak = weakSelf();
    auto center = tov::NotificationCenter::defaultCenter();
    // Folder screens further down do not listen, so one notification is not handled again by each
    // screen on the navigation stack.
    if (isHomeDocumentCompressVideoDirectory()) {
        m_copiedFilesListener = center->addObserverForName(ZKJXFileEoesLibrary::kCopiedFilesNotification, nullptr,
            [weak](const tov::Notification& notification) {
                if (auto screen = weak.lock())
                    screen->onCopiedFilesNotification(notification);
            });
    }
    // This listener lasts until didRemoveForGood, so an import that ends while another screen
    // covers this one still refreshes the list.
    m_importDoneListener = center->addObserverForName(ZKLibraryEoesNotifications::kImportPhotosDone, nullptr,
        [weak](const tov::Notification& notification) {
            if (auto screen = weak.lock())
                screen->onImportPhotoDoneNotification(notification);
        });

    reloadCompressVideoFileLibTableViewDatasourceFilesData();
    // Rows must be loaded before one can be looked up by path, hence the place after the reload.
    // The member is cleared explicitly because a moved-from string has no guaranteed value, and
    // the highlight is meant to happen once.
    if (!highlightCellFilepath.empty()) {
        auto path = std::move(highlightCellFilepath);
        highlightCellFilepath.clear();
        showAndScrollCompressVideoTableViewCellSelectStateForFilePath(path);
    }

    auto watcher = tov::DirectoryWatcher::watch(parentFilePath(), [weak] {
        if (auto screen = weak.lock())
            screen->directoryDidChange();
    });
    // A failed watch is not fatal: the list then refreshes on re-appearance, imports and sort
    // changes, but not when the directory changes on its own.
    if (watcher.isError())
        tov::logLine("ZKFileLibraryEoesViewController: cannot watch " + parentFilePath() + ": " + watcher.error().toString());
    else
        m_directoryWatcher = watcher.releaseValue();
}

void ZKFileLibraryEoesViewController::makeBarItems()
{
    auto weak = weakSelf();
    // Turns a member function without arguments into a bar item handler. The handler copies the
    // weak pointer and the method pointer, so it stays valid after this function returns and does
    // nothing once the screen is gone.
    auto action = [weak](void (ZKFileLibraryEoesViewController::*method)()) {
        return [weak, method](tov::BarButtonItem&) {
            if (auto screen = weak.lock())
                ((*screen).*method)();
        };
    };
    // Edit and Done have their handlers written out because setEditing takes arguments, which the
    // action helper cannot pass.
    editBarButtonItem = tov::BarButtonItem::createWithSystemItem(tov::BarButtonSystemItem::Edit, [weak](tov::BarButtonItem&) {
        if (auto screen = weak.lock())
            screen->setEditing(true, true);
    });
    doneBarButtonItem = tov::BarButtonItem::createWithSystemItem(tov::BarButtonSystemItem::Done, [weak](tov::BarButtonItem&) {
        if (auto screen = weak.lock())
            screen->setEditing(false, true);
    });
    plusItem = tov::BarButtonItem::createWithSystemItem(tov::BarButtonSystemItem::Add, action(&ZKFileLibraryEoesViewController::onPlusButtonTouched));
    deleteAllBarButtonItem = tov::BarButtonItem::createWithSystemItem(tov::BarButtonSystemItem::Trash,
        action(&ZKFileLibraryEoesViewController::onDeleteAllButtonTouched));
    // Captures by reference, so this helper must not outlive the call; what the item stores is the
    // handler from action, which holds copies.
    auto imageItem = [&](const char* image, void (ZKFileLibraryEoesViewController::*method)(), const char* identifier) {
        auto item = tov::BarButtonItem::createWithImage(tov::ImageResources::named(image), tov::BarButtonItemStyle::Done, action(method));
        item->accessibilityIdentifier = identifier;
        return item;
    };
    selectAllBarButtonItem = imageItem("zkos_navi_eoes_select_all", &ZKFileLibraryEoesViewController::onSelectAllBarItemTouched, "SelectAll");
    deselectAllBarButtonItem = imageItem("zkos_navi_eoes_deselect_all", &ZKFileLibraryEoesViewController::onUnselectBarItemTouched, "DeselectAll");
    backBarButtonItem = imageItem("zkos_navi_eoes_back", &ZKFileLibraryEoesViewController::onBackBarItemTouched, "Back");
    editBarButtonItem->accessibilityIdentifier = "Edit";
    doneBarButtonItem->accessibilityIdentifier = "Done";
    plusItem->accessibilityIdentifier = "Plus";
    deleteAllBarButtonItem->accessibilityIdentifier = "DeleteAll";
}

// Depends on m_editing and selectedFileModels, so it has to run after either has changed. In edit
// mode a single selected item is enough to swap select-all for deselect-all: 1 of 5 selected
// already shows deselect-all.
void ZKFileLibraryEoesViewController::updateLeftBarItems()
{
    if (m_editing) {
        navigationItem()->setLeftBarButtonItems({ selectedFileModels.empty() ? selectAllBarButtonItem : deselectAllBarButtonItem });
        return;
    }
    // The top folder has no screen to pop to, so it gets no back item.
    if (isHomeDocumentCompressVideoDirectory())
        navigationItem()->setLeftBarButtonItems({ deleteAllBarButtonItem });
    else
        navigationItem()->setLeftBarButtonItems({ backBarButtonItem, deleteAllBarButtonItem });
}

void ZKFileLibraryEoesViewController::viewWillAppear(bool animated)
{
    ZKBaseViewController::viewWillAppear(animated);
    // viewDidLoad has just loaded the list before the first appearance; later appearances reload
    // to pick up what other screens changed meanwhile.
    if (m_hasAppeared)
        reloadCompressVideoFileLibTableViewDatasourceFilesData();
    m_hasAppeared = true;
}

void ZKFileLibraryEoesViewController::viewDidAppear(bool animated)
{
    ZKBaseViewController::viewDidAppear(animated);
    // The path is taken out of the member before use, so returning to this screen later does not
    // navigate there a second time.
    if (!needAutoNavigationToPath.empty()) {
        auto path = std::move(needAutoNavigationToPath);
        needAutoNavigationToPath.clear();
        showAutoNavigationPath(path);
    }
    auto weak = weakSelf();
    // Added on each appearance and dropped in viewWillDisappear, so a screen covered by another
    // does not react to a finished save.
    m_savePhotosDoneListener = tov::NotificationCenter::defaultCenter()->addObserverForName(ZKLibraryEoesNotifications::kSavePhotosDone,
        nullptr, [weak](const tov::Notification& notification) {
            if (auto screen = weak.lock())
                screen->onRecieveSavePhotosDoneNotification(notification);
        });
}

void ZKFileLibraryEoesViewController::viewWillDisappear(bool animated)
{
    ZKBaseViewController::viewWillDisappear(animated);
    m_savePhotosDoneListener.reset();
    // In edit mode the selected rows mirror selectedFileModels and must survive being covered, for
    // example by the folder chooser. Outside it, a selected row is just a highlight.
    if (!m_editing)
        deselectAllRows(false);
}

// Touches the table's highlights and leaves selectedFileModels alone, so using it in edit mode
// would put the two out of step.
void ZKFileLibraryEoesViewController::deselectAllRows(bool animated)
{
    if (!m_tableView)
        return;
    for (const auto& path : m_tableView->indexPathsForSelectedRows())
        m_tableView->deselectRowAtIndexPath(path, animated);
}

// Cuts off the sources that could still call in, then tidies what is on display. It may run for a
// screen whose view never loaded, hence the test on m_tableView.
void ZKFileLibraryEoesViewController::didRemoveForGood()
{
    ZKBaseViewController::didRemoveForGood();
    m_directoryWatcher.reset();
    m_copiedFilesListener.reset();
    m_importDoneListener.reset();
    m_savePhotosDoneListener.reset();
    // Work still running (a paste, a zip, an extraction) lands without the screen; its
    // waiting HUD, on the window, would otherwise stay over every other screen.
    dismissCompressVideoActionWaitingView();
    // The rows let go of their items, which lowers the items' queued work.
    if (m_tableView) {
        for (const auto& cell : m_tableView->visibleCells()) {
            if (auto row = std::dynamic_pointer_cast<ZKFileEoesTableViewCell>(cell))
                row->setFileModel(nullptr);
        }
    }
}

void ZKFileLibraryEoesViewController::reloadCompressVideoFileLibTableViewDatasourceFilesData()
{
    reloadCompressVideoFileLibFilesDataSortBy(currentSortType);
}

// Replaces fileModels and then restores row selection on the new list. In edit mode the selection
// comes from selectedFileModels; otherwise it comes from the highlights noted at the start. It
// does not change currentSortType.
void ZKFileLibraryEoesViewController::reloadCompressVideoFileLibFilesDataSortBy(int64_t sortType)
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesViewController::reloadCompressVideoFileLibFilesDataSortBy");
    // Highlights are kept as file paths, because the item objects are about to be replaced. This
    // has to happen before fileModels is moved away.
    std::vector<std::string> highlighted;
    if (m_tableView) {
        for (const auto& path : m_tableView->indexPathsForSelectedRows()) {
            // Skips a selected row beyond the end of the list, so a table that is behind
            // fileModels cannot cause a read out of range.
            if (path.row < static_cast<int64_t>(fileModels.size()))
                highlighted.push_back(fileModels[static_cast<size_t>(path.row)]->filePath);
        }
    }
    auto previous = std::move(fileModels);
    fileModels = ZKJXFileEoesLibrary::shareInstance()->fetchListOfAllCompressVideoFileModelsInParentFileModelSortType(parentFileModel, sortType);
    // A reload ends a highlight, except one that shows the very same list: the watcher
    // reports a change just made a moment after the screen showed it and highlighted its
    // row, and that echo must not take the highlight away. A list that changed (another
    // order, an item added, removed or rewritten) is a new list, with nothing highlighted.
    if (!ZKFileLibraryEoesListing::isSameList(fileModels, previous))
        highlighted.clear();
    // An unchanged file keeps what its earlier item was given, rather than showing its
    // type icon until parsed again.
    ZKFileLibraryEoesListing::carryOverComputedValues(fileModels, previous);
    // Without a table the list itself is still refreshed; there is just nothing to draw or select.
    if (!m_tableView)
        return;
    m_tableView->reloadData();
    for (size_t row = 0; row < fileModels.size(); ++row) {
        const auto& item = fileModels[row];
        // Edit mode ignores the highlighted paths, so a changed list clears plain highlights but
        // keeps the user's picks.
        const bool selected = m_editing ? ZKFileLibraryEoesSelection::contains(selectedFileModels, *item)
                                        : std::find(highlighted.begin(), highlighted.end(), item->filePath) != highlighted.end();
        if (selected)
            m_tableView->selectRowAtIndexPath(tov::IndexPath { 0, static_cast<int64_t>(row) }, false, tov::TableViewScrollPosition::None);
    }
}

// The reload asserts the main thread, so the watcher has to deliver its block there.
void ZKFileLibraryEoesViewController::directoryDidChange()
{
    reloadCompressVideoFileLibTableViewDatasourceFilesData();
}

void ZKFileLibraryEoesViewController::onImportPhotoDoneNotification(const tov::Notification&)
{
    reloadCompressVideoFileLibTableViewDatasourceFilesData();
}

void ZKFileLibraryEoesViewController::onCompressVideoSegmentedControlSortTouched(tov::SegmentedControl& control)
{
    // The unsigned cast lets one comparison check both ends: an index of -1 becomes
    // 18446744073709551615 and fails the test, while 0, 1 and 2 pass. The index goes to the reload
    // directly because currentSortType is updated only afterwards.
    const auto index = static_cast<uint64_t>(control.selectedSegmentIndex());
    if (index <= 2)
        reloadCompressVideoFileLibFilesDataSortBy(static_cast<int64_t>(index));
    currentSortType = control.selectedSegmentIndex();
    // A folder screen loaded after this starts in the saved order; screens already open keep their
    // own currentSortType.
    ZKUserDefaultsConvenience::saveIntegerForKey(*tov::UserDefaults::standard(), currentSortType, kFileSortTypeKey);
}

int64_t ZKFileLibraryEoesViewController::tableViewNumberOfRowsInSection(tov::TableView&, int64_t)
{
    return static_cast<int64_t>(fileModels.size());
}

std::shared_ptr<tov::TableViewCell> ZKFileLibraryEoesViewController::tableViewCellForRowAtIndexPath(tov::TableView& table,
    const tov::IndexPath& indexPath)
{
    // The static cast is valid because the factory registered for kFileCellId makes
    // ZKFileEoesTableViewCell. Registering another class under that identifier would make it
    // undefined behaviour.
    auto cell = std::static_pointer_cast<ZKFileEoesTableViewCell>(table.dequeueReusableCellWithIdentifierForIndexPath(kFileCellId, indexPath));
    // at() throws on a row outside the list instead of reading past its end.
    const auto& item = fileModels.at(static_cast<size_t>(indexPath.row));
    cell->setFileModel(item);
    cell->setAccessoryType(tov::TableViewCellAccessoryType::DetailButton);
    // A reused cell may still carry the state of the row it showed before, so the state is set
    // from selectedFileModels for both outcomes.
    if (m_editing) {
        cell->setSelected(ZKFileLibraryEoesSelection::contains(selectedFileModels, *item), false);
    }
    return cell;
}

// No delete or insert control per row: edit mode works through multiple selection, which
// setEditing switches on.
tov::TableViewCellEditingStyle ZKFileLibraryEoesViewController::tableViewEditingStyleForRowAtIndexPath(tov::TableView&, const tov::IndexPath&)
{
    return tov::TableViewCellEditingStyle::None;
}

void ZKFileLibraryEoesViewController::tableViewDidSelectRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath)
{
    // Ignores a row the list no longer has, for instance after files were removed.
    if (indexPath.row >= static_cast<int64_t>(fileModels.size()))
        return;
    if (m_editing) {
        // Both the select and the deselect callbacks come here: a tap flips membership.
        const bool selected = ZKFileLibraryEoesSelection::toggle(selectedFileModels, fileModels[static_cast<size_t>(indexPath.row)]);
        if (auto cell = table.cellForRowAtIndexPath(indexPath))
            cell->setSelected(selected, true);
        // Brings the table's own selection into line with the answer from toggle. A first tap
        // gives true and selects the row; a second arrives as a deselect, gives false and leaves
        // it deselected.
        if (selected)
            table.selectRowAtIndexPath(indexPath, false, tov::TableViewScrollPosition::None);
        else
            table.deselectRowAtIndexPath(indexPath, false);
        updateCompressVideoBottomToolViewButtonStates();
        return;
    }
    // When open returns true the highlight goes at once; otherwise the row stays highlighted until
    // something else clears it, such as viewWillDisappear.
    if (m_opener->open(fileModels[static_cast<size_t>(indexPath.row)]))
        table.deselectRowAtIndexPath(indexPath, false);
}

// Lays out the table and, in edit mode, the tool bar again for a new banner height. The base class
// may call this before viewDidLoad, hence the early return.
void ZKFileLibraryEoesViewController::setBannerAdViewHeight(double height)
{
    ZKBaseViewController::setBannerAdViewHeight(height);
    if (!m_tableView)
        return;
    auto size = view()->bounds().size;
    const double offset = bannerAdViewBottomOffsetFromBrimvaleSuperView();
    const double toolBar = m_bottomToolView && !m_bottomToolView->isHidden() ? m_bottomToolView->frame().size.height : 0;
    // With a view height of 800, a bar of 60, an offset of 80 and a banner of 50, the table is 610
    // high, and the bar below is placed at y 610, so the two meet without overlap.
    m_tableView->setFrame({ 0, 0, size.width, size.height - toolBar - offset - height });
    if (m_editing && m_bottomToolView) {
        tov::Rect bar { 0, size.height - offset - height - kBottomToolViewHeight, size.width, kBottomToolViewHeight };
        // Setting the frame only when it differs means a repeated call with the same height leaves
        // the bar untouched.
        if (m_bottomToolView->frame() != bar)
            m_bottomToolView->setFrame(bar);
    }
}

void ZKFileLibraryEoesViewController::showTextMessageDismissAfter(const std::string& message, double seconds)
{
    showToastMessageAutoDismissAfter(message, seconds);
}

void ZKFileLibraryEoesViewController::showCompressVideoActionWaitingView()
{
    // Only one HUD is remembered, so the earlier one is hidden before its pointer is overwritten;
    // otherwise nothing could dismiss it.
    if (extractWaitingView)
        extractWaitingView->hideAnimated(false);
    // On the window the HUD lies outside this screen's view, so removing the screen does not
    // remove it. The view is the fallback when there is no window.
    auto windows = tov::Application::shared().windows();
    std::shared_ptr<tov::View> host = windows.empty() ? view() : std::static_pointer_cast<tov::View>(windows.front());
    extractWaitingView = tov::ProgressHUD::showHUDAddedTo(host, true);
    extractWaitingView->removeFromSuperViewOnHide = true;
    extractWaitingView->setContentColor(tov::Color::black());
    extractWaitingView->accessibilityIdentifier = "WaitingHUD";
}

// Harmless when no HUD is up, so didRemoveForGood can call it unconditionally.
void ZKFileLibraryEoesViewController::dismissCompressVideoActionWaitingView()
{
    if (extractWaitingView)
        extractWaitingView->hideAnimated(false);
    extractWaitingView = nullptr;
}

void ZKFileLibraryEoesViewController::onBackBarItemTouched()
{
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}

int64_t ZKFileLibraryEoesViewController::getMillisecondForDate(std::chrono::system_clock::time_point date)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
}

// Edit mode, the tool bar and what it does with the selection.

void ZKFileLibraryEoesViewController::initBottomToolViewButtonProperties()
{
    auto root = view();
    using Tool = ZKFileLibraryEoesToolBar::Tool;
    // The screen owns the bar and the bar owns this block, so the screen is captured weakly.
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
    // Starts directly below the view, with its top at the view's bottom edge, which is where a
    // slide in comes from when there is no banner or offset.
    m_bottomToolView->setFrame({ 0, root->bounds().size.height, root->bounds().size.width, kBottomToolViewHeight });
    root->addSubview(m_bottomToolView);
    // These members share the bar's own buttons and do not copy them, so the states set by
    // updateButtonStates show here too.
    shareButton = m_bottomToolView->button(Tool::Share);
    moveButton = m_bottomToolView->button(Tool::Move);
    compressButton = m_bottomToolView->button(Tool::Compress);
    deleteButton = m_bottomToolView->button(Tool::Delete);
    saveButton = m_bottomToolView->button(Tool::Save);
    copiedButton = m_bottomToolView->button(Tool::Copy);
}

// Switches the whole screen between browsing and picking. Leaving edit mode empties
// selectedFileModels, so a handler must take what it needs from the selection before calling this
// with false.
void ZKFileLibraryEoesViewController::setEditing(bool editing, bool animated)
{
    if (!m_tableView)
        return;
    // Set first because the code below relies on it: updateSelectBarItemStates chooses the left
    // items from it, and cells made while the table changes mode read it too.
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
        // Taking the header off the table also takes the sort control away while items are being
        // picked.
        m_tableView->setTableHeaderView(nullptr);
        m_tableView->setFrame({ 0, 0, size.width, size.height - kBottomToolViewHeight - offset - banner });
        showCompressVideoToolViewAndHideTabBarSyncIfNeeded(true);
        navigationItem()->setRightBarButtonItems({ doneBarButtonItem });
    } else {
        m_headView->setHidden(false);
        m_tableView->setTableHeaderView(m_headView);
        selectedFileModels.clear();
        // The table takes back the tool bar's space: 800 less an offset of 80 and a banner of 50
        // gives 670, against 610 in edit mode with a bar of 60.
        m_tableView->setFrame({ 0, 0, size.width, size.height - offset - banner });
        showCompressVideoToolViewAndHideTabBarSyncIfNeeded(false);
        navigationItem()->setRightBarButtonItems({ editBarButtonItem, plusItem });
    }
    updateSelectBarItemStates();
}

// The bar's lower edge sits above the banner and the offset: 800 - 50 - 80 gives a bottom of 670,
// and slide puts a bar of 60 at y 610, where the edit-mode table ends. m_bottomToolView is not
// tested here; setEditing returns early while there is no table.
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

// Call this after changing selectedFileModels in edit mode, or the buttons keep the state of the
// old selection.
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
    // Outside edit mode a deselect merely means a highlight went away. Without this test the
    // shared handler would open the file that lost its highlight.
    if (!m_editing)
        return;
    tableViewDidSelectRowAtIndexPath(table, indexPath);
}

void ZKFileLibraryEoesViewController::onSelectAllBarItemTouched()
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesViewController::onSelectAllBarItemTouched");
    // selectAll updates selectedFileModels itself and yields the rows to mark. This relies on
    // selectRowAtIndexPath not calling the select delegate, whose toggle would take the items out
    // again.
    for (size_t row : ZKFileLibraryEoesSelection::selectAll(fileModels, selectedFileModels))
        m_tableView->selectRowAtIndexPath(tov::IndexPath { 0, static_cast<int64_t>(row) }, true, tov::TableViewScrollPosition::None);
    updateCompressVideoBottomToolViewButtonStates();
    updateSelectBarItemStates();
}

void ZKFileLibraryEoesViewController::onUnselectBarItemTouched()
{
    TOV_ASSERT_MAIN_THREAD("ZKFileLibraryEoesViewController::onUnselectBarItemTouched");
    // The mirror of select-all: the list is changed first, then the returned rows are unmarked.
    // The refreshes follow, so the buttons grey out and the left item changes according to the new
    // selection.
    for (size_t row : ZKFileLibraryEoesSelection::deselectAll(fileModels, selectedFileModels))
        m_tableView->deselectRowAtIndexPath(tov::IndexPath { 0, static_cast<int64_t>(row) }, true);
    updateCompressVideoBottomToolViewButtonStates();
    updateSelectBarItemStates();
}

void ZKFileLibraryEoesViewController::onMoveButtonTouched()
{
    presentFolderChooser(selectedFileModels);
}

// The items come as an argument, so a caller can move something other than the edit selection.
void ZKFileLibraryEoesViewController::presentFolderChooser(const Items& items)
{
    auto chooser = ZKMoveToFolderEoesViewController::create();
    // The chooser gets its own copy of the list, which stays filled when edit mode ends and clears
    // selectedFileModels.
    chooser->selectedFileModels = items;
    chooser->delegate = std::static_pointer_cast<ZKMoveToFolderEoesViewControllerDelegate>(self());
    auto navigation = tov::NavigationController::create(chooser);
    navigation->modalPresentationStyle = tov::ModalPresentationStyle::FullScreen;
    presentViewController(navigation, true);
}

void ZKFileLibraryEoesViewController::onMoveFileSuccess()
{
    showTextMessageDismissAfter(localized("Successed", "Success"), 1);
    // Ending edit mode also drops the selection, whose items still describe the places the files
    // were moved from.
    setEditing(false, true);
}

void ZKFileLibraryEoesViewController::onCopyButtonTouched()
{
    // Nothing is copied on disk here; the items are noted on the shared library object, where
    // another folder's screen can reach them. It must come before setEditing(false), which empties
    // the selection.
    ZKJXFileEoesLibrary::shareInstance()->copiedFileModels = selectedFileModels;
    ZKSettingsConfig::shareInstance()->showTipViewWithMessage(localized("Go to target folder -> 「+」 -> 「Paste」"));
    setEditing(false, true);
}

// The selectors whose work is not a collaborator's alone.

void ZKFileLibraryEoesViewController::tableViewAccessoryButtonTappedForRowWithIndexPath(tov::TableView& table, const tov::IndexPath& indexPath)
{
    // Acts on the tapped row's item, not on selectedFileModels, so it works the same in and out of
    // edit mode.
    if (indexPath.row < static_cast<int64_t>(fileModels.size()))
        m_rowSheet->show(fileModels[static_cast<size_t>(indexPath.row)], table.cellForRowAtIndexPath(indexPath));
}
void ZKFileLibraryEoesViewController::productViewControllerDidFinish(tov::StoreProductViewController& controller) { controller.dismissViewController(true); }

void ZKFileLibraryEoesViewController::onCompressButtonTouched() { showCompressFileSelectTypeActionSheetForFileModelFromView(nullptr, compressButton); }
std::shared_ptr<tov::DispatchQueue> ZKFileLibraryEoesViewController::pasteQueue() { return ZKFileLibraryEoesPaster::queue(); }

void ZKFileLibraryEoesViewController::documentPickerDidPickDocumentsAtURLs(tov::DocumentPicker&, const std::vector<std::filesystem::path>& urls)
{
    // Picked documents are handled one by one in the order given; an empty list does nothing.
    for (const auto& url : urls) {
        tov::logLine("documentPickerDidPickDocumentsAtURLs, url: " + url.string());
        documentPickerDidPickDocumentAtURL(url.string());
    }
}
void ZKFileLibraryEoesViewController::documentPickerWasCancelled(tov::DocumentPicker&) { tov::logLine("documentPickerWasCancelled"); }
