#pragma once

// The photo grid's navigation bar: on the right close and sort; on the left either
// the picker's own custom button or the album-list button with, when videos may be
// picked, the bit-rate filter button (white while every item shows, orange while a
// filter hides some). Its two menus show as popovers from their buttons: the sort menu
// (FenwaPhotoGridSort's rows) and the filter menu (All, >2, >3, >5 Mbit/s, the filter
// in force checked); a chosen row goes to the grid, and a size change takes whichever
// menu is up down. Main thread only; the grid owns it and presents the menus, which
// ask the grid (their presentation delegate) to stay popovers.

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PresentationController.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class FenwaImagePickerOptions;
class ZKPopOverTableViewController;
class ZKVideoBitrateFilterViewController;

class FenwaPhotoGridBarItems {
public:
    using RowChosen = std::function<void(int64_t row)>;
    struct Actions {
        std::function<void()> close;
        std::function<void(tov::BarButtonItem&)> sort;
        // The album-list button and the picker's custom left button.
        std::function<void()> back;
        std::function<void(tov::BarButtonItem&)> filter;
    };

    FenwaPhotoGridBarItems(std::weak_ptr<tov::ViewController> presenter, std::weak_ptr<tov::PresentationControllerDelegate> delegate)
        : m_presenter(std::move(presenter))
        , m_delegate(std::move(delegate))
    {
    }

    static std::vector<std::string> filterTitles();

    // Puts the buttons into the grid's navigation item. hasBackTarget: the picker's
    // stack holds a screen to go back to.
    void install(tov::NavigationItem& item, const FenwaImagePickerOptions& options, bool hasBackTarget, Actions actions);
    // Tints the filter button for the filter in force.
    void showFilterType(int64_t filterType);
    const std::shared_ptr<tov::BarButtonItem>& filterItem() const { return m_filterItem; }
    const std::shared_ptr<tov::BarButtonItem>& sortItem() const { return m_sortItem; }

    void showSortMenu(tov::BarButtonItem& item, RowChosen chosen);
    void showFilterMenu(tov::BarButtonItem& item, int64_t filterType, RowChosen chosen);
    // Takes down whichever menu is up (animated).
    void dismissShownMenu();
    const std::shared_ptr<ZKPopOverTableViewController>& sortMenu() const { return m_sortMenu; }
    const std::shared_ptr<ZKVideoBitrateFilterViewController>& filterMenu() const { return m_filterMenu; }

private:
    std::weak_ptr<tov::ViewController> m_presenter;
    std::weak_ptr<tov::PresentationControllerDelegate> m_delegate;
    std::shared_ptr<tov::BarButtonItem> m_sortItem;
    std::shared_ptr<tov::BarButtonItem> m_filterItem;
    std::shared_ptr<ZKPopOverTableViewController> m_sortMenu;
    std::shared_ptr<ZKVideoBitrateFilterViewController> m_filterMenu;
};
