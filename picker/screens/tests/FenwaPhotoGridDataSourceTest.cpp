/*
 * Checks the cells the grid's data source hands out and what taps on them lead to. Real items are
 * fetched from a test library, while the picker supplies the selection, its maximum and the sort
 * order. Select buttons and opened pagers come back through callbacks, which the fixture only
 * records. The fetch must have finished and the cell classes must be registered before a cell is
 * asked for.
 */
#include "picker/screens/FenwaPhotoGridDataSource.h"
#include "picker/screens/ZKOSFenwaAssetCameraIccpCell.h"
#include "picker/screens/ZKOSFenwaPhotoPreviewIccpController.h"
#include "picker/screens/tests/PickerScreenTestSupport.h"
#include "platform/ui/CollectionViewFlowLayout.h"

#include <gtest/gtest.h>

namespace {

// The grid's cells over a test library's items and a picker on screen (its album list
// only: no grid of its own), dequeued from a collection view of their own.
class GridDataSource : public picker_test::PickerScreens {
protected:
    void SetUp() override
    {
        PickerScreens::SetUp();
        openLibrary();
        for (const char* name : { "a.png", "b.png", "c.png" })
            addPhoto(name);
        // The first argument is the maximum number of picks, which the covered cells below depend
        // on.
        present(makePicker(2, false, false));
        items = FenwaPhotoGridItems::create(nullptr);
        items->fetch(tov::PhotoAsset::fetchAssetsWithOptions(), false);
        // The result arrives through the main loop, which has to be run here. No change handler
        // was given, so the completed count shows when it is there.
        ASSERT_TRUE(tov::test::runMainUntil([&] { return items->completedFetchCount() > 0; }));
        ASSERT_EQ(items->models().size(), 3u);
        auto layout = tov::CollectionViewFlowLayout::create();
        layout->itemSize = { 100, 100 };
        view = FenwaCollectionView::create({ 0, 0, 390, 700 }, layout);
        // Dequeuing needs the cell classes registered with this view first.
        FenwaPhotoGridDataSource::registerCells(*view);
        // The picker is handed over as a function, so the data source asks for it rather than
        // being given a fixed one.
        dataSource = std::make_unique<FenwaPhotoGridDataSource>(
            items, [this] { return picker; },
            [this](const auto&, const auto& item, bool isSelected) {
                selections.push_back(item->asset->valueForKey("filename") + (isSelected ? " was selected" : " was not"));
            },
            [this](const auto& pager) { pagers.push_back(pager); });
    }
    std::shared_ptr<ZKOSFenwaAssetIccpCell> assetCell(int64_t item)
    {
        // Gives null when the cell is of another class, such as the camera cell.
        return std::dynamic_pointer_cast<ZKOSFenwaAssetIccpCell>(dataSource->cellForItemAtIndexPath(*view, tov::IndexPath::forItem(item, 0)));
    }
    std::string nameAt(size_t index) const { return items->models()[index]->asset->valueForKey("filename"); }
    // A selection lives in two places: the picker keeps the picks in order, and the items carry
    // flags that are only brought up to date by markSelected().
    void select(size_t index)
    {
        picker->addSelectedModel(items->models()[index]);
        items->markSelected(picker->selectedAssetIds());
    }

    std::shared_ptr<FenwaPhotoGridItems> items;
    std::shared_ptr<FenwaCollectionView> view;
    std::unique_ptr<FenwaPhotoGridDataSource> dataSource;
    std::vector<std::string> selections;
    std::vector<std::shared_ptr<ZKOSFenwaPhotoPreviewIccpController>> pagers;
};

TEST_F(GridDataSource, SelectedCellsShowTheirPlaceInTheSelectionAndAFullSelectionCoversTheRest)
{
    picker->setShowSelectedIndex(true);
    // Item 2 is picked first and item 0 second, so their cells show 1 and 2, not their order in
    // the grid.
    select(2);
    select(0);
    ASSERT_EQ(dataSource->numberOfItems(), 3);
    struct Case {
        int64_t item;
        // The place in the selection counted from 1, or 0 when the item is not selected.
        int64_t index;
        bool covered;
    };
    // The maximum is 2: with two picked, the third cannot be picked and says so.
    const Case cases[] = { { 0, 2, false }, { 1, 0, true }, { 2, 1, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(nameAt(static_cast<size_t>(c.item)));
        auto cell = assetCell(c.item);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->model(), items->models()[static_cast<size_t>(c.item)]);
        EXPECT_EQ(cell->index(), c.index);
        EXPECT_EQ(!cell->cannotSelectLayerButton()->isHidden(), c.covered);
    }

    // Room again: nothing is covered.
    picker->removeSelectedModel(picker->selectedModels().front());
    items->markSelected(picker->selectedAssetIds());
    EXPECT_TRUE(assetCell(1)->cannotSelectLayerButton()->isHidden());

    // A cell's select button reaches the grid with its item.
    assetCell(1)->didSelectPhotoBlock(false);
    // The flag passed to the block reaches the grid unchanged, together with the cell's own item.
    EXPECT_EQ(selections, std::vector<std::string> { nameAt(1) + " was not" });
}

TEST_F(GridDataSource, TheCameraCellStandsFirstOrLastAndTheItemsMoveAroundIt)
{
    dataSource->setShowsCameraCell(true);
    struct Case {
        bool oldestFirst;
        int64_t cameraAt;
        int64_t firstItemAt;
    };
    // Newest first puts the camera at cell 0 and the items from cell 1. Oldest first puts the
    // items at cells 0 to 2 and the camera at cell 3.
    const Case cases[] = { { false, 0, 1 }, { true, 3, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oldestFirst);
        // Nothing is fetched again, so the items keep their order and only the camera cell moves.
        picker->setSortAscendingByModificationDate(c.oldestFirst);
        EXPECT_EQ(dataSource->numberOfItems(), 4);
        EXPECT_TRUE(std::dynamic_pointer_cast<ZKOSFenwaAssetCameraIccpCell>(
            dataSource->cellForItemAtIndexPath(*view, tov::IndexPath::forItem(c.cameraAt, 0))));
        auto first = assetCell(c.firstItemAt);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->model(), items->models().front());

        // A tap on an item opens the pager at that item, whatever the camera's place.
        pagers.clear();
        // This is the second item's cell: 2 with the camera first, 1 with it last. The pager must
        // start at index 1 both times and hold the three items without the camera.
        dataSource->tapItemAtIndexPath(tov::IndexPath::forItem(c.firstItemAt + 1, 0));
        ASSERT_EQ(pagers.size(), 1u);
        EXPECT_EQ(pagers.front()->currentIndex(), 1);
        EXPECT_EQ(pagers.front()->models.size(), 3u);
    }
    dataSource->setShowsCameraCell(false);
    EXPECT_EQ(dataSource->numberOfItems(), 3);
}

}
