#pragma once

// The grid's bit-rate filter menu: "All", ">2Mbps", ">3Mbps", ">5Mbps", the filter
// in force carrying a check mark. Main thread only; see FenwaPopoverMenuController
// for presentation and ownership.

#include "picker/screens/FenwaPopoverMenuController.h"

class ZKVideoBitrateFilterViewController : public FenwaPopoverMenuController {
public:
    static std::shared_ptr<ZKVideoBitrateFilterViewController> instantiate();
    std::string className() const override { return "ZKVideoBitrateFilterViewController"; }

    // The row that carries the check mark.
    int64_t filterType { 0 };

    void setArrayForBarButtonItemFilterTypeBarButtonItemTitlesOnSelected(std::weak_ptr<tov::PresentationControllerDelegate> delegate,
        int64_t filterType, const std::shared_ptr<tov::BarButtonItem>& item, std::vector<std::string> titles,
        std::function<void(int64_t)> onSelected);

protected:
    ZKVideoBitrateFilterViewController() = default;
    void configureRow(tov::TableViewCell& cell, int64_t row) override;
};
