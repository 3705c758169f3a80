/*
 * Exercises how the grid lists the camera roll: sort menu, bit rate filter, empty states and the
 * cost of opening. Choices are made by tapping a bar item and a menu row, and the order is read
 * back from the cells' names. A sort leads to a new fetch and is stored in the user defaults,
 * while a filter works on the models already fetched and is applied again after a refetch. Tests
 * therefore note the completed fetch count before an action and wait for it to move on.
 */
#include "frame/base/ZKColorConstructors.h"
#include "picker/screens/ZKOSFenwaAssetIccpCell.h"
#include "picker/screens/ZKPopOverTableViewController.h"
#include "picker/screens/ZKVideoBitrateFilterViewController.h"
#include "picker/screens/tests/PickerScreenTestSupport.h"
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

class PhotoGrid : public picker_test::PickerScreens {
protected:
    void openVideoGrid(int64_t maxImagesCount = 50)
    {
        present(makePicker(maxImagesCount, true));
        ASSERT_NE(grid(), nullptr);
    }
    // Taps a bar item, then the menu row, and waits for the grid to show the result.
    void chooseFromMenu(const std::string& barItem, int64_t row)
    {
        // Noted before the taps, because a fetch that ended before the wait began would otherwise
        // go unseen and the wait would not end.
        const uint64_t before = grid()->completedFetchCount();
        driver->tap(*driver->findByIdentifier(barItem));
        driver->advance(1);
        auto menu = driver->findByIdentifier("menu.row." + std::to_string(row));
        ASSERT_NE(menu, nullptr) << "the menu is open";
        driver->tap(*menu);
        driver->advance(1);
        // The filter rows are not waited for, since filtering needs no fetch that would raise the
        // count.
        if (barItem == "picker.sort")
            waitForNextFetch(before);
    }
    std::string menuDetailOfRow(int64_t row)
    {
        driver->tap(*driver->findByIdentifier("picker.sort"));
        driver->advance(1);
        auto cell = std::dynamic_pointer_cast<tov::TableViewCell>(driver->findByIdentifier("menu.row." + std::to_string(row)));
        std::string detail = cell ? cell->detailTextLabel()->text() : "no row";
        // Closes the menu without choosing a row, so that reading the arrow leaves the sort as it
        // is.
        grid()->presentedViewController()->dismissViewController(false);
        driver->runUntilIdle();
        return detail;
    }
};

TEST_F(PhotoGrid, TheSortMenuFlipsTheOrderOfTheSameRowStartsAnotherDescendingAndIsRemembered)
{
    openLibrary();
    // The lengths 3, 1 and 2 do not follow the dates, so sorting by date and by size give
    // different orders.
    addVideo("old.mov", 3, std::nullopt, "2020-01-01T10:00:00Z");
    addVideo("middle.mov", 1, std::nullopt, "2021-01-01T10:00:00Z");
    addVideo("new.mov", 2, std::nullopt, "2022-01-01T10:00:00Z");
    openVideoGrid();
    EXPECT_EQ(gridNames(), (std::vector<std::string> { "new.mov", "middle.mov", "old.mov" })) << "newest first by default";
    EXPECT_EQ(menuDetailOfRow(0), "↓");

    // Row 0 is already the sort in force, so choosing it flips the direction to oldest first;
    // choosing it again flips it back.
    chooseFromMenu("picker.sort", 0);
    EXPECT_EQ(gridNames(), (std::vector<std::string> { "old.mov", "middle.mov", "new.mov" }));
    chooseFromMenu("picker.sort", 0);
    EXPECT_EQ(gridNames(), (std::vector<std::string> { "new.mov", "middle.mov", "old.mov" }));
    // Another row starts descending whatever the last direction was: 3, 2, 1 seconds, so old, new,
    // middle.
    chooseFromMenu("picker.sort", 2);
    EXPECT_EQ(gridNames(), (std::vector<std::string> { "old.mov", "new.mov", "middle.mov" })) << "largest (longest) first";

    auto defaults = tov::UserDefaults::standard();
    EXPECT_EQ(defaults->integerForKey(ZKOSFenwaImageIccpManager::kSortTypeKey), 2);
    EXPECT_FALSE(defaults->boolForKey(ZKOSFenwaImageIccpManager::kSortAscKey));
    EXPECT_EQ(menuDetailOfRow(2), "↓");
    // The arrow stands on the row in force and nowhere else, so row 0 has lost the one it had.
    EXPECT_EQ(menuDetailOfRow(0), "");

    // A new picker starts from the stored sort.
    host->dismissViewController(false);
    driver->runUntilIdle();
    openVideoGrid();
    EXPECT_EQ(gridNames(), (std::vector<std::string> { "old.mov", "new.mov", "middle.mov" }));
}

TEST_F(PhotoGrid, TheBitRateFilterKeepsOnlyRatesAboveItsThresholdAndAllRestoresTheFetchOrder)
{
    openLibrary();
    // The rate is bytes times 8 over seconds: 5,000,000 * 8 / 20 = 2,000,000 bit/s, right on the
    // threshold. The other two come to 4,000,000 and 1,000,000.
    addVideo("exactly2.mov", 20, 5'000'000, "2020-01-01T10:00:00Z");
    addVideo("four.mov", 20, 10'000'000, "2021-01-01T10:00:00Z");
    addVideo("one.mov", 20, 2'500'000, "2022-01-01T10:00:00Z");
    openVideoGrid();
    ASSERT_EQ(grid()->models().front()->asset->duration, 20) << "the fixture's length";
    EXPECT_EQ(gridNames(), (std::vector<std::string> { "one.mov", "four.mov", "exactly2.mov" }));
    EXPECT_EQ(grid()->filterItem()->tintColor(), tov::Color::white());

    chooseFromMenu("picker.filter", 1);
    EXPECT_EQ(grid()->filterType(), 1);
    EXPECT_EQ(gridNames(), std::vector<std::string> { "four.mov" }) << "exactly 2,000,000 bit/s is not above 2 Mbit/s";
    EXPECT_EQ(grid()->filterItem()->tintColor(), ZKColorConstructors::colorWithHexRGB("#FF8557"));
    // The full fetched list is kept beside the filtered one, which is what lets row 0 bring the
    // videos back without a fetch.
    EXPECT_EQ(grid()->originalModels().size(), 3u);

    // The menu marks the filter in force.
    driver->tap(*driver->findByIdentifier("picker.filter"));
    driver->advance(1);
    auto checked = std::dynamic_pointer_cast<tov::TableViewCell>(driver->findByIdentifier("menu.row.1"));
    ASSERT_NE(checked, nullptr);
    EXPECT_EQ(checked->accessoryType(), tov::TableViewCellAccessoryType::Checkmark);
    driver->tap(*driver->findByIdentifier("menu.row.0"));
    driver->advance(1);
    EXPECT_EQ(gridNames(), (std::vector<std::string> { "one.mov", "four.mov", "exactly2.mov" }));
    EXPECT_EQ(grid()->filterItem()->tintColor(), tov::Color::white());

    // The filter stays on through a refetch (a library change).
    chooseFromMenu("picker.filter", 3);
    EXPECT_TRUE(gridNames().empty());
    const uint64_t before = grid()->completedFetchCount();
    // 15,000,000 * 8 / 20 = 6,000,000 bit/s passes the filter. The other three must stay hidden
    // although the refetch lists them again.
    addVideo("six.mov", 20, 15'000'000, "2023-01-01T10:00:00Z");
    waitForNextFetch(before);
    EXPECT_EQ(gridNames(), std::vector<std::string> { "six.mov" });
}

TEST_F(PhotoGrid, AnEmptyCameraRollShowsTheNoPhotosStateAfterItsRefetch)
{
    openLibrary();
    // The library is not empty, but a picker for videos finds nothing in it. A library with no
    // assets at all ends on the album list instead.
    addPhoto("only-a-photo.png");
    openVideoGrid();
    EXPECT_TRUE(grid()->models().empty());
    auto label = driver->findByIdentifier("picker.noData");
    ASSERT_NE(label, nullptr) << driver->dump();
    EXPECT_EQ(label->visibleText(), "No Photos or Videos");
    EXPECT_FALSE(picker->isProgressHUDShown()) << "the refetch completes and takes the HUD down";
}

TEST_F(PhotoGrid, OpeningThePickerListsTheCameraRollOnceAndNeverOnTheMainThreadAndShowsWhatItShowedBefore)
{
    openLibrary();
    addVideo("old.mov", 3, std::nullopt, "2020-01-01T10:00:00Z");
    addVideo("middle.mov", 1, std::nullopt, "2021-01-01T10:00:00Z");
    addVideo("new.mov", 2, std::nullopt, "2022-01-01T10:00:00Z");
    std::shared_ptr<ZKOSFenwaAlbumIccpModel> cameraRoll;
    // The completion has to run before the call returns, since the album is checked on the next
    // line. It supplies the expected title.
    ZKOSFenwaImageIccpManager::manager()->getCameraRollAlbumWithFetchAssetsCompletion(true, [&](auto album) { cameraRoll = album; });
    ASSERT_NE(cameraRoll, nullptr);
    struct Case {
        const char* name;
        bool oldestFirst;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        { "newest first", false, { "new.mov", "middle.mov", "old.mov" } },
        { "oldest first", true, { "old.mov", "middle.mov", "new.mov" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both counters are running totals, so they are read before the picker is made and the
        // differences below belong to this opening alone.
        const uint64_t listings = library->assetFetchCount();
        const uint64_t onMain = library->mainThreadAssetFetchCount();
        auto made = makePicker(50, true);
        made->setSortAscendingByModificationDate(c.oldestFirst);
        present(made);
        ASSERT_NE(grid(), nullptr);
        EXPECT_EQ(library->assetFetchCount() - listings, 1u) << "one listing per open";
        EXPECT_EQ(library->mainThreadAssetFetchCount() - onMain, 0u);
        EXPECT_EQ(grid()->title(), cameraRoll->name);
        EXPECT_EQ(grid()->model->count, 3);
        EXPECT_EQ(gridNames(), c.order);
        host->dismissViewController(false);
        driver->runUntilIdle();
    }
}

TEST_F(PhotoGrid, AnEmptyLibraryLeavesThePickerOnTheAlbumList)
{
    openLibrary();
    // Not opened through openVideoGrid, whose check demands a grid; here the album list is the
    // single controller on the stack.
    present(makePicker(1, true));
    EXPECT_EQ(grid(), nullptr);
    EXPECT_EQ(picker->viewControllers().size(), 1u);
}

}
