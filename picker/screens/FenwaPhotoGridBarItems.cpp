/*
 * Builds the bar buttons of the photo grid and opens the sort and filter menus that belong to
 * them. install places the buttons and connects them to the caller's actions; the caller then
 * passes the tapped item back to showSortMenu or showFilterMenu, which present a menu from the
 * presenter, held weakly. The filter button exists on one path of install only, so the code that
 * tints it has to cope with its absence. The last menu of each kind is kept so that
 * dismissShownMenu can close it.
 */
#include "picker/screens/FenwaPhotoGridBarItems.h"

#include "frame/base/ZKAppLocalizeEoesUtil.h"
#include "frame/base/ZKColorConstructors.h"
#include "picker/screens/FenwaAssetBitRate.h"
#include "picker/screens/FenwaImagePickerOptions.h"
#include "picker/screens/FenwaPhotoGridSort.h"
#include "picker/screens/UIImageMyBundle.h"
#include "picker/screens/ZKPopOverTableViewController.h"
#include "picker/screens/ZKVideoBitrateFilterViewController.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/Button.h"

namespace {

std::shared_ptr<tov::BarButtonItem> barImageItem(const std::string& imageName, const std::string& identifier,
    tov::BarButtonItem::Action action)
{
    auto item = tov::BarButtonItem::createWithImage(MyBundle::fenwa_imageNamedFromMyBundle(imageName), tov::BarButtonItemStyle::Plain,
        std::move(action));
    item->accessibilityIdentifier = identifier;
    return item;
}

}

std::vector<std::string> FenwaPhotoGridBarItems::filterTitles()
{
    // Only the first title is localised; the rates read the same in every language.
    return { ZKAppLocalizeEoesUtil::localizedStringForKeyWithDefault("All", "All"), ">2Mbps", ">3Mbps", ">5Mbps" };
}

void FenwaPhotoGridBarItems::install(tov::NavigationItem& navigationItem, const FenwaImagePickerOptions& options, bool hasBackTarget,
    Actions actions)
{
    TOV_ASSERT_MAIN_THREAD("FenwaPhotoGridBarItems::install");
    // Each handler keeps its own copy of the action rather than a pointer to this object. An unset
    // action is checked for, so the tap then does nothing.
    auto close = barImageItem("zkos_navigation_close", "picker.close", [close = actions.close](tov::BarButtonItem&) {
        if (close)
            close();
    });
    m_sortItem = barImageItem("zkos_navigation_sort", "picker.sort", [sort = actions.sort](tov::BarButtonItem& item) {
        if (sort)
            sort(item);
    });
    navigationItem.setRightBarButtonItems({ close, m_sortItem });

    if (options.navLeftBarButtonSettingBlock) {
        auto button = tov::Button::create({ 0, 0, 44, 44 });
        button->addAction(
            [back = actions.back](tov::Control&) {
                if (back)
                    back();
            },
            tov::ControlEventTouchUpInside);
        // The block runs before the button is wrapped in a bar item, so the caller can style it
        // first. The back action is already attached.
        options.navLeftBarButtonSettingBlock(button);
        navigationItem.setLeftBarButtonItem(tov::BarButtonItem::createWithCustomView(button));
        // A custom left button replaces the whole left side, so this path creates neither the list
        // button nor the filter button.
        return;
    }
    if (!hasBackTarget)
        return;
    tov::NavigationItem::Items left;
    left.push_back(barImageItem("zkos_navigation_list", "picker.list", [back = actions.back](tov::BarButtonItem&) {
        if (back)
            back();
    }));
    if (options.allowPickingVideo()) {
        m_filterItem = barImageItem("zkos_navigation_filter", "picker.filter", [filter = actions.filter](tov::BarButtonItem& item) {
            if (filter)
                filter(item);
        });
        // Template mode draws the icon in the tint colour instead of its own colours; without it
        // the tint changes in showFilterType would not show.
        m_filterItem->setImageRenderingMode(tov::ImageRenderingMode::AlwaysTemplate);
        m_filterItem->setTintColor(tov::Color::white());
        left.push_back(m_filterItem);
    }
    navigationItem.setLeftBarButtonItems(left);
}

void FenwaPhotoGridBarItems::showFilterType(int64_t filterType)
{
    // Does nothing when install made no filter button. White stands for no filtering, and any
    // other type gets the highlight colour.
    if (m_filterItem)
        m_filterItem->setTintColor(filterType == FenwaAssetBitRate::kFilterAll ? tov::Color::white()
                                                                               : ZKColorConstructors::colorWithHexRGB("#FF8557"));
}

void FenwaPhotoGridBarItems::showSortMenu(tov::BarButtonItem& item, RowChosen chosen)
{
    TOV_ASSERT_MAIN_THREAD("FenwaPhotoGridBarItems::showSortMenu");
    auto presenter = m_presenter.lock();
    // Once the presenter is gone no menu is made, and the chosen callback is dropped without being
    // called.
    if (!presenter)
        return;
    m_sortMenu = ZKPopOverTableViewController::instantiate();
    // The menu takes a shared pointer to the item, obtained from the item itself, so the item must
    // already be owned by one.
    m_sortMenu->setHseArrayForBarButtonItemBarButtonItemTitlesOnSelected(m_delegate,
        std::static_pointer_cast<tov::BarButtonItem>(item.shared_from_this()), FenwaPhotoGridSort::menuTitles(), std::move(chosen));
    presenter->presentViewController(m_sortMenu, true);
}

void FenwaPhotoGridBarItems::showFilterMenu(tov::BarButtonItem& item, int64_t filterType, RowChosen chosen)
{
    TOV_ASSERT_MAIN_THREAD("FenwaPhotoGridBarItems::showFilterMenu");
    auto presenter = m_presenter.lock();
    if (!presenter)
        return;
    // A new menu is made for each tap and replaces the stored one. It receives the current filter
    // type along with the titles.
    m_filterMenu = ZKVideoBitrateFilterViewController::instantiate();
    m_filterMenu->setArrayForBarButtonItemFilterTypeBarButtonItemTitlesOnSelected(m_delegate, filterType,
        std::static_pointer_cast<tov::BarButtonItem>(item.shared_from_this()), filterTitles(), std::move(chosen));
    presenter->presentViewController(m_filterMenu, true);
}

void FenwaPhotoGridBarItems::dismissShownMenu()
{
    // The casts give both menus a common type for one loop. A pointer is null if that menu was
    // never opened, and a menu without a presenting controller is no longer on screen, so both
    // cases are skipped.
    for (auto menu : { std::static_pointer_cast<tov::ViewController>(m_sortMenu), std::static_pointer_cast<tov::ViewController>(m_filterMenu) }) {
        if (menu && menu->presentingViewController())
            menu->dismissViewController(true);
    }
}
