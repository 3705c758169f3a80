/*
 * Builds a popover menu whose rows come from a list of titles. A subclass calls setUp() before the
 * view loads, since loadView() takes the table's height from the stored titles. The object is the
 * table's data source and delegate: it fills each cell and lets configureRow() finish it, and a
 * tap leads through the dismissal to completionHandler.
 */
#include "picker/screens/FenwaPopoverMenuController.h"

#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <limits>

namespace {

constexpr const char* kCellIdentifier = "cellIdentifier";
constexpr double kSeparatorInset = 16;

}

FenwaPopoverMenuController::FenwaPopoverMenuController()
{
    // Set at construction, so the style is in place before setUp() asks for the popover
    // presentation controller.
    modalPresentationStyle = tov::ModalPresentationStyle::Popover;
}

double FenwaPopoverMenuController::getMenuHeight(const std::vector<std::string>& titles)
{
    double windowHeight = 0;
    const auto windows = tov::Application::shared().windows();
    if (!windows.empty())
        windowHeight = windows.front()->bounds().height();
    if (windowHeight == 0)
        windowHeight = kFallbackWindowHeight;
    // Four rows give 180 points. With the fallback height of 597 the cap is 527, so twelve rows
    // (540) are cut to 527 and the rest is reached by scrolling.
    return std::min(static_cast<double>(titles.size()) * kRowHeight, windowHeight - kWindowMargin);
}

void FenwaPopoverMenuController::setUp(std::weak_ptr<tov::PresentationControllerDelegate> delegate,
    const std::shared_ptr<tov::BarButtonItem>& item, std::vector<std::string> titles, std::function<void(int64_t)> onSelected)
{
    m_titles = std::move(titles);
    auto popover = popoverPresentationController();
    popover->setBarButtonItem(item);
    popover->permittedArrowDirections = tov::PopoverArrowDirectionUp;
    // The table always draws separators, and the last one falls just outside.
    preferredContentSize = { kMenuWidth, getMenuHeight(m_titles) - 1 };
    popover->setDelegate(std::move(delegate));
    completionHandler = [onSelected = std::move(onSelected)](int64_t row) {
        if (onSelected)
            onSelected(row);
    };
}

void FenwaPopoverMenuController::loadView()
{
    m_tableView = tov::TableView::create({ 0, 0, kMenuWidth, getMenuHeight(m_titles) }, tov::TableViewStyle::Plain);
    m_tableView->accessibilityIdentifier = "picker.menu";
    m_tableView->rowHeight = kRowHeight;
    m_tableView->estimatedRowHeight = kRowHeight;
    m_tableView->setTableFooterView(tov::View::create());
    m_tableView->showsVerticalScrollIndicator = false;
    m_tableView->showsHorizontalScrollIndicator = false;
    m_tableView->separatorInset = { 0, kSeparatorInset, 0, kSeparatorInset };
    // Needs a shared_ptr owner, so it cannot move to the constructor. The base pointer is cast
    // down to this class first, as this class leads to both table interfaces.
    auto self = std::static_pointer_cast<FenwaPopoverMenuController>(shared_from_this());
    m_tableView->setDataSource(std::static_pointer_cast<tov::TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<tov::TableViewDelegate>(self));
    setView(m_tableView);
}

void FenwaPopoverMenuController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    m_tableView->reloadData();
}

int64_t FenwaPopoverMenuController::tableViewNumberOfRowsInSection(tov::TableView&, int64_t)
{
    return static_cast<int64_t>(m_titles.size());
}

std::shared_ptr<tov::TableViewCell> FenwaPopoverMenuController::tableViewCellForRowAtIndexPath(tov::TableView& tableView,
    const tov::IndexPath& indexPath)
{
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = tov::TableViewCell::create(tov::TableViewCellStyle::Value1, kCellIdentifier);
    cell->textLabel()->setText(m_titles[static_cast<size_t>(indexPath.row)]);
    cell->textLabel()->setFont(tov::Font::systemFont(16));
    cell->accessibilityIdentifier = "menu.row." + std::to_string(indexPath.row);
    // Comes last, so a subclass can override the text and font. A reused cell may still carry
    // another row's detail and accessory, so configureRow() must set them for every row, including
    // rows that show none.
    configureRow(*cell, indexPath.row);
    return cell;
}

void FenwaPopoverMenuController::tableViewDidSelectRowAtIndexPath(tov::TableView& tableView, const tov::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto self = std::static_pointer_cast<FenwaPopoverMenuController>(shared_from_this());
    // Copied because the index path is only a reference and may be gone when the dismissal ends;
    // self keeps the menu alive until then.
    const int64_t row = indexPath.row;
    dismissViewController(true, [self, row] {
        if (self->completionHandler)
            self->completionHandler(row);
    });
}
