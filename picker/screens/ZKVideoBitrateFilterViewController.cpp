/*
 * Fills the bit-rate menu's rows and keeps the chosen filter, which configureRow compares with the
 * row number to place the check mark.
 */
#include "picker/screens/ZKVideoBitrateFilterViewController.h"

std::shared_ptr<ZKVideoBitrateFilterViewController> ZKVideoBitrateFilterViewController::instantiate()
{
    return std::shared_ptr<ZKVideoBitrateFilterViewController>(new ZKVideoBitrateFilterViewController());
}

void ZKVideoBitrateFilterViewController::setArrayForBarButtonItemFilterTypeBarButtonItemTitlesOnSelected(
    std::weak_ptr<tov::PresentationControllerDelegate> delegate, int64_t type, const std::shared_ptr<tov::BarButtonItem>& item,
    std::vector<std::string> titles, std::function<void(int64_t)> onSelected)
{
    // Stored before setUp, so rows configured from then on see the new filter.
    filterType = type;
    setUp(std::move(delegate), item, std::move(titles), std::move(onSelected));
}

void ZKVideoBitrateFilterViewController::configureRow(tov::TableViewCell& cell, int64_t row)
{
    if (auto detail = cell.detailTextLabel())
        detail->setText("");
    // None clears an old check mark; a filterType matching no row leaves the menu unmarked.
    cell.setAccessoryType(row == filterType ? tov::TableViewCellAccessoryType::Checkmark : tov::TableViewCellAccessoryType::None);
}
