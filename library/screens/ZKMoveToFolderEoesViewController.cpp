/*
 * Flattens the library's folder tree into one list when the screen loads, filters it against the
 * selected items, and moves those items when a row is tapped. The list and the set of disabled
 * folders share the same nodes, so a row is matched to its disabled state by node identity. The
 * selection must be in place before loading, because the filtering happens only then. A tap moves
 * everything synchronously first; the outcome is reported from the dismissal's completion.
 */
#include "library/screens/ZKMoveToFolderEoesViewController.h"

#include "frame/base/ZKFileManagerPaths.h"
#include "frame/base/ZKLocalizeEoesUtil.h"
#include "frame/hub/ZKSettingsConfig.h"
#include "library/items/ZKFileEoesModel.h"
#include "library/items/ZKFolderEoesModel.h"
#include "library/items/ZKOSFileEoesUtils.h"
#include "library/screens/ZKFolderEoesTableViewCell.h"
#include "library/screens/ZKJXFileEoesLibrary.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

#include <algorithm>

namespace {

std::string localized(const std::string& key, const std::string& text) { return ZKLocalizeEoesUtil::localizedStringForKeyWithDefault(key, text); }

// The separator check keeps siblings with a common prefix apart: for folder "/D/A", the path
// "/D/A/x" is inside but "/D/AB" is not, since the character after the prefix is "B". The folder
// must come without a trailing slash.
bool isInside(const std::string& path, const std::string& folder)
{
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/');
}

}

std::shared_ptr<ZKMoveToFolderEoesViewController> ZKMoveToFolderEoesViewController::create()
{
    // The constructor is protected, so make_shared cannot reach it. The shared pointer is needed
    // because viewDidLoad calls shared_from_this.
    return std::shared_ptr<ZKMoveToFolderEoesViewController>(new ZKMoveToFolderEoesViewController());
}

void ZKMoveToFolderEoesViewController::viewDidLoad()
{
    ZKBaseViewController::viewDidLoad();
    TOV_ASSERT_MAIN_THREAD("ZKMoveToFolderEoesViewController::viewDidLoad");
    setTitle(localized("Move To", "Move To"));
    // The button's handler holds the screen weakly, so a button kept by the screen does not keep
    // the screen alive in turn.
    std::weak_ptr<ZKMoveToFolderEoesViewController> weak = std::static_pointer_cast<ZKMoveToFolderEoesViewController>(shared_from_this());
    auto cancel = tov::BarButtonItem::createWithSystemItem(tov::BarButtonSystemItem::Cancel, [weak](tov::BarButtonItem&) {
        if (auto screen = weak.lock())
            screen->onCancelBarButtonTouched();
    });
    cancel->accessibilityIdentifier = "Cancel";
    navigationItem()->setLeftBarButtonItem(cancel);

    auto root = view();
    m_tableView = tov::TableView::create(root->bounds(), tov::TableViewStyle::Plain);
    m_tableView->accessibilityIdentifier = "MoveToTable";
    // The factory fixes the cell type behind this identifier; the unchecked cast in
    // tableViewCellForRowAtIndexPath relies on it.
    m_tableView->registerCellFactory(kFolderCellId, [](const std::string& identifier) { return ZKFolderEoesTableViewCell::create(identifier); });
    m_tableView->rowHeight = kRowHeight;
    auto self = std::static_pointer_cast<ZKMoveToFolderEoesViewController>(shared_from_this());
    m_tableView->setDataSource(std::static_pointer_cast<tov::TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<tov::TableViewDelegate>(self));
    m_tableView->autoresizingMask = tov::AutoresizingFlexibleWidth | tov::AutoresizingFlexibleHeight;
    m_tableView->setTableFooterView(tov::View::create());
    root->addSubview(m_tableView);

    // Folders being moved leave the list with everything inside them, so nothing can
    // move into itself; the folders the items are in now cannot be chosen.
    Folders folders = fetchListAllCompressVideoFolderModelsInDocumentFolder();
    for (const auto& item : selectedFileModels) {
        const std::string parent = item->parentDirPath();
        if (item->fileType() == ZKFileEoesTypeFolder) {
            // Moving "/D/A" drops the rows for "/D/A" and "/D/A/B", while its parent "/D" stays in
            // the list and is disabled below.
            std::erase_if(folders, [&](const auto& node) { return isInside(node->fullPath, item->filePath); });
        }
        for (const auto& node : folders) {
            // Several items from one folder would match the same node again, so it is added only
            // once.
            if (node->fullPath == parent && std::find(disableFolderModels.begin(), disableFolderModels.end(), node) == disableFolderModels.end())
                disableFolderModels.push_back(node);
        }
    }
    // The list must be in place before the reload, since the row count and the cells are read from
    // it.
    folderModels = std::move(folders);
    m_tableView->reloadData();
}

// Empty when there is no Documents node, which leaves the table without rows.
ZKMoveToFolderEoesViewController::Folders ZKMoveToFolderEoesViewController::fetchListAllCompressVideoFolderModelsInDocumentFolder() const
{
    auto documents = ZKJXFileEoesLibrary::shareInstance()->fetchListOfAllCompressVideoFoldersInDocument();
    if (!documents)
        return {};
    Folders folders { documents };
    auto below = getAllFolderModelsForParentFolder(*documents);
    folders.insert(folders.end(), below.begin(), below.end());
    return folders;
}

// Each child is followed at once by its own descendants: A with A1 inside, then B, gives A, A1, B.
// The node passed in is not part of the result, so the caller puts it first itself.
ZKMoveToFolderEoesViewController::Folders ZKMoveToFolderEoesViewController::getAllFolderModelsForParentFolder(const ZKFolderEoesModel& node)
{
    Folders folders;
    for (const auto& child : node.subFolders) {
        folders.push_back(child);
        auto below = getAllFolderModelsForParentFolder(*child);
        folders.insert(folders.end(), below.begin(), below.end());
    }
    return folders;
}

// A folder named "Inbox" is disabled at any depth. Other folders are compared by address, so the
// node must be the very object from the list; an equal path in another node does not match.
bool ZKMoveToFolderEoesViewController::isDisabled(const ZKFolderEoesModel& node) const
{
    return node.folderName == "Inbox"
        || std::any_of(disableFolderModels.begin(), disableFolderModels.end(), [&](const auto& disabled) { return disabled.get() == &node; });
}

int64_t ZKMoveToFolderEoesViewController::tableViewNumberOfRowsInSection(tov::TableView&, int64_t)
{
    return static_cast<int64_t>(folderModels.size());
}

std::shared_ptr<tov::TableViewCell> ZKMoveToFolderEoesViewController::tableViewCellForRowAtIndexPath(tov::TableView& table,
    const tov::IndexPath& indexPath)
{
    auto cell = std::static_pointer_cast<ZKFolderEoesTableViewCell>(table.dequeueReusableCellWithIdentifierForIndexPath(kFolderCellId, indexPath));
    const auto& node = folderModels.at(static_cast<size_t>(indexPath.row));
    cell->setFolderModel(node);
    // Set for every row, enabled or not, because a reused cell may still carry the state of its
    // former row.
    cell->setDisableSelect(isDisabled(*node));
    return cell;
}

void ZKMoveToFolderEoesViewController::tableViewDidSelectRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, false);
    if (indexPath.row >= static_cast<int64_t>(folderModels.size()))
        return;
    // A shared pointer of its own keeps the node alive through the move.
    const auto node = folderModels[static_cast<size_t>(indexPath.row)];
    // The rule is checked again here, so a disabled folder is refused however its cell handles the
    // tap.
    if (isDisabled(*node))
        return;
    const bool allMoved = moveItemsInto(node->fullPath);
    // The completion takes copies of the weak delegate and the result instead of the screen, so it
    // does not depend on the screen still existing. A delegate that has gone is skipped.
    std::weak_ptr<ZKMoveToFolderEoesViewControllerDelegate> listener = delegate;
    dismissViewController(true, [listener, allMoved] {
        if (!allMoved) {
            ZKSettingsConfig::shareInstance()->showTipViewWithMessage(localized("Failed", "Failed"));
            return;
        }
        if (auto target = listener.lock())
            target->onMoveFileSuccess();
    });
}

// One failure does not stop the rest: if the second of three items fails, the third is still moved
// and the result is false. An empty selection gives true.
bool ZKMoveToFolderEoesViewController::moveItemsInto(const std::string& folder)
{
    bool allMoved = true;
    for (const auto& item : selectedFileModels) {
        // Looked up per item, after the earlier moves, so two selected items with the same name do
        // not end up with the same destination.
        const std::string destination = ZKFileManagerPaths::renameFileNameForDestFilePath(folder + "/" + item->fileName);
        bool moved = false;
        if (item->fileType() == ZKFileEoesTypeFolder) {
            moved = ZKFileManagerPaths::moveFolderToNewFolderPath(item->filePath, destination);
        } else {
            moved = ZKFileManagerPaths::moveFileToFilePath(item->filePath, destination);
            // The stored duration and position belong to the old path.
            if (moved)
                item->trashCurrentFileCaches();
        }
        allMoved = allMoved && moved;
    }
    return allMoved;
}

void ZKMoveToFolderEoesViewController::onCancelBarButtonTouched()
{
    // Nothing has been moved at this point, so the delegate is not told.
    dismissViewController(true);
}

void ZKMoveToFolderEoesViewController::setBannerAdViewHeight(double height)
{
    ZKBaseViewController::setBannerAdViewHeight(height);
    // The height can arrive before viewDidLoad has made the table; then only the base class gets
    // it. The bottom inset lets the last rows scroll clear of the banner.
    if (m_tableView)
        m_tableView->setContentInset({ 0, 0, height + bannerAdViewBottomOffsetFromBrimvaleSuperView(), 0 });
}
