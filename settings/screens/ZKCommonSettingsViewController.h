#pragma once

// A reusable settings screen: a grouped table of up to three sections (the product's
// own settings, feedback, share) built from section arrays, with the "Rate Us",
// "Suggections" and "Tell a friend" rows and their actions. Each row keeps its
// localised title and, beside it, its identity: cell kind, image and tap action are
// chosen by identity, so two rows that a translation gives the same text still do their
// own thing. Subclasses fill the product section and add rows. Under the bottom banner
// the table's content is inset. Main thread only; the navigation stack holds it.

#include "frame/screen/ZKBaseViewController.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZKCommonSettingsViewController : public ZKBaseViewController,
                                       public tov::TableViewDataSource,
                                       public tov::TableViewDelegate {
public:
    // Which row a title stands for.
    enum class Row {
        AutoSave,
        SpatialAudio,
        PreserveHDR,
        DefaultExportFormat,
        CleanCache,
        Rate,
        Suggestion,
        CommonQuestion,
        ShareToFriend,
    };
    struct Item {
        std::string title;
        Row row;
    };
    // Section codes.
    static constexpr int64_t kProductSection = 0;
    static constexpr int64_t kGeneralSection = 2;
    static constexpr int64_t kShareSection = 3;
    static constexpr double kSectionHeaderHeight = 38;
    static constexpr const char* kCellIdentifier = "CellIdentifier";

    static std::shared_ptr<ZKCommonSettingsViewController> create();
    std::string className() const override { return "ZKCommonSettingsViewController"; }

    const std::shared_ptr<tov::TableView>& tableView() const { return m_tableView; }
    std::vector<int64_t> sections;
    std::vector<Item> productSectionItems;
    std::vector<Item> generalSectionItems;
    std::vector<Item> shareSectionItems;
    std::string rateStr;
    std::string suggectionStr;
    std::string shareToFirendStr;

    virtual void setupProductSectionItems() { }
    // "Rate Us", then "Suggections".
    virtual void setupGeneralSectionItems();
    // "Tell a friend".
    virtual void setupShareSectionItems();
    // Rebuilds the section arrays and the section list, then reloads the table.
    void reloadTableViewData();
    // The rows of a section code; empty for an unknown code.
    const std::vector<Item>& itemsForSection(int64_t code) const;
    std::optional<Item> itemForIndexPath(const tov::IndexPath& indexPath) const;
    // The row's title; none for an unknown section.
    std::optional<std::string> titleForIndexPath(const tov::IndexPath& indexPath) const;
    // "rate" for Rate Us, "fadeback" for Suggections, none otherwise.
    std::shared_ptr<tov::Image> cellImageViewForIndexPath(const tov::IndexPath& indexPath) const;

    virtual tov::Color tableViewBackgroundColor() const;
    virtual tov::Color tableViewCellBackgroundColor() const;
    virtual tov::Color tableViewCellTextColor() const;
    virtual tov::Color tableViewHeadViewTextColor() const;
    virtual tov::Color tableViewFooterViewTextColor() const;

    void viewDidLoad() override;
    bool needLoadAndShowBrimvaleBannerView() override { return true; }
    // The table's bottom content inset: the safe area's bottom plus the banner.
    void setBannerAdViewHeight(double height) override;

    int64_t numberOfSectionsInTableView(tov::TableView&) override { return static_cast<int64_t>(sections.size()); }
    int64_t tableViewNumberOfRowsInSection(tov::TableView&, int64_t section) override;
    std::shared_ptr<tov::TableViewCell> tableViewCellForRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath) override;
    std::optional<std::string> tableViewTitleForHeaderInSection(tov::TableView&, int64_t section) override;
    std::optional<double> tableViewHeightForHeaderInSection(tov::TableView&, int64_t) override { return kSectionHeaderHeight; }
    void tableViewDidSelectRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath) override;

protected:
    ZKCommonSettingsViewController() = default;
    // The value-1 cell every row that is not a switch uses.
    std::shared_ptr<tov::TableViewCell> baseCellForRowAtIndexPath(tov::TableView& table, const tov::IndexPath& indexPath);
    // What the base does for its own rows; the subclass sends the rest here.
    void selectRow(tov::TableView& table, const tov::IndexPath& indexPath, Row row);
    std::shared_ptr<ZKCommonSettingsViewController> self()
    {
        return std::static_pointer_cast<ZKCommonSettingsViewController>(shared_from_this());
    }

private:
    std::shared_ptr<tov::TableView> m_tableView;
};
