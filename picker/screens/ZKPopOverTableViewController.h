#pragma once

// The grid's sort menu: "Create Date", "Modify Date" and "Size", the stored sort's
// row marked "↑" or "↓" (read from the user-defaults store, not from the grid).
// Main thread only; see FenwaPopoverMenuController for presentation and ownership.

#include "picker/screens/FenwaPopoverMenuController.h"

class ZKPopOverTableViewController : public FenwaPopoverMenuController {
public:
    static std::shared_ptr<ZKPopOverTableViewController> instantiate();
    std::string className() const override { return "ZKPopOverTableViewController"; }

    void setHseArrayForBarButtonItemBarButtonItemTitlesOnSelected(std::weak_ptr<tov::PresentationControllerDelegate> delegate,
        const std::shared_ptr<tov::BarButtonItem>& item, std::vector<std::string> titles, std::function<void(int64_t)> onSelected);

protected:
    ZKPopOverTableViewController() = default;
    void configureRow(tov::TableViewCell& cell, int64_t row) override;
};
