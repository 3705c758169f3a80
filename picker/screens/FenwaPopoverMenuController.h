#pragma once

// The shape the grid's two bar menus share: a small plain table of one-line rows
// shown as a popover under its bar button (the arrow may only point up), 200 points
// wide and as tall as its rows allow. A tap deselects the row, dismisses the menu
// and, once it has gone, hands the row's index to the completion handler. Subclasses
// say what each row shows on its right.
// Main thread only. The presenter holds the menu; the handler holds the grid weakly.

#include "platform/ui/PresentationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tov {
class BarButtonItem;
}

class FenwaPopoverMenuController : public tov::ViewController,
                                   public tov::TableViewDataSource,
                                   public tov::TableViewDelegate {
public:
    static constexpr double kMenuWidth = 200;
    static constexpr double kRowHeight = 45;
    // Room the menu leaves below its window's height.
    static constexpr double kWindowMargin = 70;
    // The window height assumed while the application has no window of any height.
    static constexpr double kFallbackWindowHeight = 597;

    const std::vector<std::string>& titles() const { return m_titles; }
    std::function<void(int64_t row)> completionHandler;

    // The smaller of the rows' height and the first window's height less the margin.
    static double getMenuHeight(const std::vector<std::string>& titles);
    const std::shared_ptr<tov::TableView>& tableView() const { return m_tableView; }

    void loadView() override;
    void viewWillAppear(bool animated) override;

    int64_t tableViewNumberOfRowsInSection(tov::TableView& tableView, int64_t section) override;
    std::shared_ptr<tov::TableViewCell> tableViewCellForRowAtIndexPath(tov::TableView& tableView, const tov::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(tov::TableView& tableView, const tov::IndexPath& indexPath) override;

protected:
    FenwaPopoverMenuController();
    // Stores the rows, anchors the popover at the item, sizes it and installs the handler.
    void setUp(std::weak_ptr<tov::PresentationControllerDelegate> delegate, const std::shared_ptr<tov::BarButtonItem>& item,
        std::vector<std::string> titles, std::function<void(int64_t)> onSelected);
    // The row's detail text and accessory.
    virtual void configureRow(tov::TableViewCell& cell, int64_t row) = 0;

private:
    std::vector<std::string> m_titles;
    std::shared_ptr<tov::TableView> m_tableView;
};
