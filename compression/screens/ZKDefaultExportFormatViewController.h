#pragma once

// The default export format: "mp4", "mov" or "m4v", the container compressed videos
// are written in unless the advanced page chooses another. The choice is stored at
// once as an index under "Key_Default_Export_Format" and applies to compress screens
// opened afterwards. Main thread only; the settings tab opens it through the router.

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

class ZKDefaultExportFormatViewController : public tov::ViewController, public tov::TableViewDataSource, public tov::TableViewDelegate {
public:
    static constexpr const char* kDefaultExportFormatKey = "Key_Default_Export_Format";

    static std::shared_ptr<ZKDefaultExportFormatViewController> create();
    std::string className() const override { return "ZKDefaultExportFormatViewController"; }

    const std::shared_ptr<tov::TableView>& tableView() const { return m_tableView; }
    const std::vector<std::string>& supportFormats() const { return m_supportFormats; }

    void viewDidLoad() override;
    int64_t tableViewNumberOfRowsInSection(tov::TableView&, int64_t) override { return static_cast<int64_t>(m_supportFormats.size()); }
    std::shared_ptr<tov::TableViewCell> tableViewCellForRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath) override;

protected:
    ZKDefaultExportFormatViewController() = default;

private:
    std::shared_ptr<tov::TableView> m_tableView;
    std::vector<std::string> m_supportFormats;
};
