#pragma once

// The "Move To" screen of the file library: every folder of the library as one
// indented list starting with Documents, less the folders being moved and everything
// inside them, with the items' current folders greyed. Choosing a folder moves the
// items there under free names (never replacing anything), closes the screen and,
// once it has gone, tells the delegate, but only when every move succeeded; otherwise
// the hub's tip says "Failed" and the items that did move stay moved.
// Main thread only. The presenter holds the screen (in a navigation controller); the
// screen holds the items and the folder nodes, and its delegate weakly.

#include "frame/screen/ZKBaseViewController.h"
#include "library/screens/ZKMoveToFolderEoesViewControllerDelegate.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace tov {
class TableView;
}

class ZKFileEoesModel;
class ZKFolderEoesModel;

class ZKMoveToFolderEoesViewController : public ZKBaseViewController,
                                         public tov::TableViewDataSource,
                                         public tov::TableViewDelegate {
public:
    using Folders = std::vector<std::shared_ptr<ZKFolderEoesModel>>;

    static constexpr const char* kFolderCellId = "folderCellId";
    static constexpr double kRowHeight = 50;

    static std::shared_ptr<ZKMoveToFolderEoesViewController> create();
    std::string className() const override { return "ZKMoveToFolderEoesViewController"; }

    void viewDidLoad() override;
    void setBannerAdViewHeight(double height) override;

    // Documents, then every folder below it in depth-first pre-order.
    Folders fetchListAllCompressVideoFolderModelsInDocumentFolder() const;
    static Folders getAllFolderModelsForParentFolder(const ZKFolderEoesModel& node);
    void onCancelBarButtonTouched();
    bool isDisabled(const ZKFolderEoesModel& node) const;

    int64_t tableViewNumberOfRowsInSection(tov::TableView&, int64_t) override;
    std::shared_ptr<tov::TableViewCell> tableViewCellForRowAtIndexPath(tov::TableView&, const tov::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(tov::TableView&, const tov::IndexPath& indexPath) override;

    const std::shared_ptr<tov::TableView>& mTableView() const { return m_tableView; }

    std::weak_ptr<ZKMoveToFolderEoesViewControllerDelegate> delegate;
    // Set by the presenter before the screen loads.
    std::vector<std::shared_ptr<ZKFileEoesModel>> selectedFileModels;
    Folders folderModels;
    Folders disableFolderModels;

protected:
    ZKMoveToFolderEoesViewController() = default;

private:
    // Moves every item into the folder; false when any move failed.
    bool moveItemsInto(const std::string& folder);

    std::shared_ptr<tov::TableView> m_tableView;
};
