/*
 * Checks the grid's navigation bar buttons and the menus they open. Installing places the buttons
 * according to the picker's options and whether there is somewhere to go back to, with close and
 * sort on the right in each case tried. The filter and sort menus are then presented over the host
 * screen, and a chosen row comes back through the callback given when the menu was opened.
 * install() comes first, since the menus are opened from the items it creates.
 */
#include "picker/screens/FenwaPhotoGridBarItems.h"
#include "frame/base/ZKColorConstructors.h"
#include "picker/screens/ZKPopOverTableViewController.h"
#include "picker/screens/ZKVideoBitrateFilterViewController.h"
#include "picker/screens/tests/PickerScreenTestSupport.h"
#include "platform/ui/TableViewCell.h"

#include <gtest/gtest.h>

namespace {

class GridBarItems : public picker_test::PickerScreens {
protected:
    // Reduces a side of the bar to its identifiers in order. An item without one reads as
    // "custom", which is how the picker's own button is told apart.
    static std::vector<std::string> identifiers(const tov::NavigationItem::Items& items)
    {
        std::vector<std::string> names;
        for (const auto& item : items)
            names.push_back(item->accessibilityIdentifier.empty() ? "custom" : item->accessibilityIdentifier);
        return names;
    }
    FenwaImagePickerOptions options;
};

TEST_F(GridBarItems, TheLeftSideFollowsThePickersOptionsAndTheRightIsAlwaysCloseAndSort)
{
    ZKOSFenwaImageIccpManager::deallocManager();
    struct Case {
        const char* name;
        bool videos;
        bool customButton;
        bool hasBackTarget;
        // The identifiers expected on the left side, in order.
        std::vector<std::string> left;
    };
    const Case cases[] = {
        { "videos", true, false, true, { "picker.list", "picker.filter" } },
        { "photos", false, false, true, { "picker.list" } },
        { "the picker's own button", true, true, true, { "custom" } },
        { "nothing to go back to", true, false, false, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        options.setAllowPickingVideo(c.videos);
        // Images are allowed exactly when videos are not, so the photos row loses the filter
        // button.
        options.setAllowPickingImage(!c.videos);
        int customised = 0;
        // The options are shared by the rows. A block left over from the row before would add a
        // button and write to a counter that no longer exists.
        options.navLeftBarButtonSettingBlock = nullptr;
        if (c.customButton)
            options.navLeftBarButtonSettingBlock = [&](const std::shared_ptr<tov::Button>&) { ++customised; };
        auto navigationItem = tov::NavigationItem::create();
        // Neither a host nor a second argument is needed just to install the buttons.
        FenwaPhotoGridBarItems items({}, {});
        items.install(*navigationItem, options, c.hasBackTarget, {});
        EXPECT_EQ(identifiers(navigationItem->rightBarButtonItems()), (std::vector<std::string> { "picker.close", "picker.sort" }));
        EXPECT_EQ(identifiers(navigationItem->leftBarButtonItems()), c.left);
        EXPECT_EQ(customised, c.customButton ? 1 : 0);
        // The filter item exists only in the row whose left side has both list and filter.
        EXPECT_EQ(items.filterItem() != nullptr, c.left.size() == 2);
    }
}

TEST_F(GridBarItems, TheFilterMenuChecksTheFilterInForceHandsOnTheChosenRowAndTheTintTellsAFilterIsOn)
{
    options.setAllowPickingVideo(true);
    std::vector<std::string> heard;
    FenwaPhotoGridBarItems items(host, {});
    items.install(*host->navigationItem(), options, true,
        { .close = [&] { heard.push_back("close"); }, .back = [&] { heard.push_back("back"); } });
    ASSERT_NE(items.filterItem(), nullptr);
    EXPECT_EQ(items.filterItem()->tintColor(), tov::Color::white());
    // A filter other than 0 colours the button; going back to 0 makes it white again.
    items.showFilterType(2);
    EXPECT_EQ(items.filterItem()->tintColor(), ZKColorConstructors::colorWithHexRGB("#FF8557"));
    items.showFilterType(0);
    EXPECT_EQ(items.filterItem()->tintColor(), tov::Color::white());

    int64_t chosen = -1;
    // The checkmark follows the row passed in here, 2, and not the last showFilterType(0).
    items.showFilterMenu(*items.filterItem(), 2, [&](int64_t row) { chosen = row; });
    // Gives the presentation time to finish before the menu's rows are looked up.
    driver->advance(1);
    ASSERT_EQ(host->presentedViewController(), items.filterMenu());
    for (int64_t row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        auto cell = std::dynamic_pointer_cast<tov::TableViewCell>(driver->findByIdentifier("menu.row." + std::to_string(row)));
        ASSERT_NE(cell, nullptr) << driver->dump();
        EXPECT_EQ(cell->textLabel()->text(), FenwaPhotoGridBarItems::filterTitles()[static_cast<size_t>(row)]);
        EXPECT_EQ(cell->accessoryType() == tov::TableViewCellAccessoryType::Checkmark, row == 2);
    }
    // One tap does two things: it reports the row and closes the menu.
    driver->tap(*driver->findByIdentifier("menu.row.3"));
    driver->advance(1);
    EXPECT_EQ(chosen, 3);
    EXPECT_EQ(host->presentedViewController(), nullptr);

    // A size change takes an open menu down.
    items.showSortMenu(*items.sortItem(), [](int64_t) {});
    driver->advance(1);
    ASSERT_EQ(host->presentedViewController(), items.sortMenu());
    items.dismissShownMenu();
    driver->advance(1);
    EXPECT_EQ(host->presentedViewController(), nullptr);
    // Opening, choosing from and dismissing the menus must not set off the close or back handlers.
    EXPECT_TRUE(heard.empty());
}

}
