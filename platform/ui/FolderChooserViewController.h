#pragma once

// The folder chooser of "Save to Files": a table of the folder's subfolders (hidden
// ones left out, sorted by name); a tap on one pushes a chooser for it, "Save"
// chooses the folder shown, "Cancel" (on the first one) gives up. Meant to sit in a
// navigation controller. Main thread only; the navigation controller holds it; the
// callbacks are shared by the choosers pushed from it.

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tov {

class FolderChooserViewController : public ViewController,
                                    public TableViewDataSource,
                                    public TableViewDelegate {
public:
    using Choose = std::function<void(const std::filesystem::path& folder)>;
    using Cancel = std::function<void()>;

    static std::shared_ptr<FolderChooserViewController> create(std::filesystem::path folder, Choose onChoose,
        Cancel onCancel);
    std::string className() const override { return "FolderChooserViewController"; }

    const std::filesystem::path& folder() const { return m_folder; }
    const std::vector<std::string>& subfolders() const { return m_subfolders; }
    const std::shared_ptr<TableView>& tableView() const { return m_table; }
    // What "Save" does.
    void chooseShownFolder();

    void loadView() override;
    void viewWillAppear(bool animated) override;

    int64_t tableViewNumberOfRowsInSection(TableView&, int64_t section) override;
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, const IndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(TableView& table, const IndexPath& path) override;

private:
    FolderChooserViewController() = default;
    static std::shared_ptr<FolderChooserViewController> make(std::filesystem::path folder,
        std::shared_ptr<Choose> onChoose, std::shared_ptr<Cancel> onCancel);
    void reload();

    std::filesystem::path m_folder;
    std::vector<std::string> m_subfolders;
    std::shared_ptr<Choose> m_onChoose;
    std::shared_ptr<Cancel> m_onCancel;
    std::shared_ptr<TableView> m_table;
};

} // namespace tov
