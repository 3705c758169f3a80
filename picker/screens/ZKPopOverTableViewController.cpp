/*
 * Fills the sort menu's rows: the base class takes the titles and the selection callback through
 * setUp, and the configureRow override marks the stored sort with its arrow.
 */
#include "picker/screens/ZKPopOverTableViewController.h"

#include "picker/screens/FenwaPhotoGridSort.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/SystemColor.h"

std::shared_ptr<ZKPopOverTableViewController> ZKPopOverTableViewController::instantiate()
{
    return std::shared_ptr<ZKPopOverTableViewController>(new ZKPopOverTableViewController());
}

void ZKPopOverTableViewController::setHseArrayForBarButtonItemBarButtonItemTitlesOnSelected(
    std::weak_ptr<tov::PresentationControllerDelegate> delegate, const std::shared_ptr<tov::BarButtonItem>& item,
    std::vector<std::string> titles, std::function<void(int64_t)> onSelected)
{
    setUp(std::move(delegate), item, std::move(titles), std::move(onSelected));
}

void ZKPopOverTableViewController::configureRow(tov::TableViewCell& cell, int64_t row)
{
    // Loaded again for each row, so the mark follows the store at the moment the row is
    // configured.
    const auto stored = FenwaPhotoGridSort::load(*tov::UserDefaults::standard());
    auto detail = cell.detailTextLabel();
    // The empty text clears an arrow left on a cell configured before.
    detail->setText(row == stored.sortType ? stored.arrow() : "");
    detail->setTextColor(tov::SystemColor::label());
    detail->setFont(tov::Font::systemFont(16));
    cell.setAccessoryType(tov::TableViewCellAccessoryType::None);
}
