/*
 * Checks the list of items behind the grid: fetching in the background, dropping an overtaken
 * fetch, filtering and marking the selection. A fetch runs on a worker and its result is taken
 * over on the main loop, so the tests run that loop until isFetching() turns false. The full
 * result is kept beside the filtered one, so changing the filter needs no new fetch.
 */
#include "picker/screens/FenwaPhotoGridItems.h"
#include "picker/screens/tests/PickerScreenTestSupport.h"

#include <gtest/gtest.h>

namespace {

class GridItems : public picker_test::PickerScreens {
protected:
    void SetUp() override
    {
        PickerScreens::SetUp();
        openLibrary();
        // 10 MB and 2.5 MB over 20 seconds: 4 and 1 Mbit/s.
        addVideo("fast.mov", 20, 10'000'000);
        addVideo("slow.mov", 20, 2'500'000);
        // Notes for each change only whether a camera roll came with it.
        items = FenwaPhotoGridItems::create([this](auto cameraRoll) { changes.push_back(cameraRoll != nullptr); });
    }
    void TearDown() override
    {
        // A fetch still running must end before the items and the library under it are taken down.
        ASSERT_TRUE(tov::test::runMainUntil([&] { return !items->isFetching(); }));
        items.reset();
        PickerScreens::TearDown();
    }
    static std::vector<std::string> namesOf(const FenwaPhotoGridItems::AssetModels& models)
    {
        std::vector<std::string> names;
        for (const auto& model : models)
            names.push_back(model->asset->valueForKey("filename"));
        // The fetches here ask for no sort order, so names are compared sorted.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::shared_ptr<FenwaPhotoGridItems> items;
    std::vector<bool> changes;
};

TEST_F(GridItems, OnlyTheNewestFetchIsShownAndItKnowsEachItemsSize)
{
    items->fetch(tov::PhotoAsset::fetchAssetsWithOptions(), false);
    // Started before the first result could be taken over, this fetch replaces it: one completion
    // and one change are seen, not two.
    items->fetch(tov::PhotoAsset::fetchAssetsWithOptions(), false);
    EXPECT_TRUE(items->isFetching());
    ASSERT_TRUE(tov::test::runMainUntil([&] { return !items->isFetching(); }));
    EXPECT_EQ(items->completedFetchCount(), 1u) << "the overtaken fetch is dropped";
    EXPECT_EQ(changes, std::vector<bool> { false });
    EXPECT_EQ(namesOf(items->models()), (std::vector<std::string> { "fast.mov", "slow.mov" }));
    for (const auto& model : items->models())
        EXPECT_GT(model->filesizeInBytes, 0) << "read on the worker, not by the cells";

    // Having no album still goes through a fetch, and it leaves an empty list instead of the old
    // items.
    items->fetch(std::nullopt, false);
    ASSERT_TRUE(tov::test::runMainUntil([&] { return !items->isFetching(); }));
    EXPECT_TRUE(items->models().empty()) << "no album, no items";
}

TEST_F(GridItems, AFilterChosenWhileAFetchRunsAppliesToWhatTheFetchBrings)
{
    items->fetch(tov::PhotoAsset::fetchAssetsWithOptions(), false);
    // Set before any items have arrived. The fast video at 4 Mbit/s passes this filter and the
    // slow one at 1 Mbit/s does not.
    items->setFilterType(1);
    ASSERT_TRUE(tov::test::runMainUntil([&] { return !items->isFetching(); }));
    EXPECT_EQ(namesOf(items->originalModels()), (std::vector<std::string> { "fast.mov", "slow.mov" }));
    EXPECT_EQ(namesOf(items->models()), std::vector<std::string> { "fast.mov" }) << "above 2 Mbit/s only";

    // The slow video comes back at once from the unfiltered list.
    items->setFilterType(0);
    EXPECT_EQ(items->models().size(), 2u);
    // Items are matched by their local identifier.
    items->markSelected({ items->models()[1]->asset->localIdentifier });
    EXPECT_FALSE(items->models()[0]->isSelected);
    EXPECT_TRUE(items->models()[1]->isSelected);
}

}
