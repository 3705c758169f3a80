#pragma once

// The "Top Questions" list: one grouped section of four questions (rows 70 high), each
// opening its help page. The table is pinned to the safe area with one bottom pin that
// follows the banner. Pushed by the settings tab (row and help button); each visit
// makes a new list. Main thread only; the navigation stack holds it.

#include "frame/screen/ZKBaseViewController.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZKCommonQuestionEsmoViewController : public ZKBaseViewController,
                                           public tov::TableViewDataSource,
                                           public tov::TableViewDelegate {
public:
    static std::shared_ptr<ZKCommonQuestionEsmoViewController> create();
    std::string className() const override { return "ZKCommonQuestionEsmoViewController"; }

    // Rows, by the question's type: 0 free space quickly, 1 no space after deleting,
    // 2 smaller without losing quality, 3 more encoder settings.
    const std::vector<int64_t>& cellTypes() const { return m_cellTypes; }
    const std::shared_ptr<tov::TableView>& tableView() const { return m_tableView; }
    // The question of a type (empty for an unknown type).
    static std::string questionForType(int64_t type);
    // A new help page for a type; null for a type above 3.
    static std::shared_ptr<tov::ViewController> pageForType(int64_t type);

    void viewDidLoad() override;
    // The table ends height points above the safe area's bottom.
    void setBannerAdViewHeight(double height) override;

    int64_t tableViewNumberOfRowsInSection(tov::TableView&, int64_t section) override;
    std::shared_ptr<tov::TableViewCell> tableViewCellForRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(tov::TableView&, int64_t section) override;
    std::optional<double> tableViewHeightForHeaderInSection(tov::TableView&, int64_t section) override;
    void tableViewDidSelectRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath) override;

protected:
    ZKCommonQuestionEsmoViewController() = default;

private:
    std::vector<int64_t> m_cellTypes;
    std::shared_ptr<tov::TableView> m_tableView;
    std::shared_ptr<tov::LayoutConstraint> m_tableViewBottomConstraint;
};
