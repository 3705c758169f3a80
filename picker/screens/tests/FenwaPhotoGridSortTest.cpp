/*
 * Checks the grid's sort choice as a value: how picking a menu row changes it, how it is stored
 * and read back, and how it becomes fetch options. Choosing a row returns a new value instead of
 * changing the old one. Loading replaces an unknown stored type with creation date, while building
 * fetch options from such a value gives no sort keys.
 */
#include "picker/screens/FenwaPhotoGridSort.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

TEST(FenwaPhotoGridSort, PickingTheSameRowFlipsTheOrderAndAnotherRowStartsDescending)
{
    // Stored: creation date, descending (the default).
    FenwaPhotoGridSort sort;
    struct Step {
        int64_t row;
        int64_t type;
        bool ascending;
    };
    // The steps build on each other. Row 0 is already the stored type, so the first pick flips it
    // to ascending and the second flips it back. Row 1 starts descending although row 2 was left
    // ascending.
    const Step steps[] = { { 0, 0, true }, { 0, 0, false }, { 2, 2, false }, { 2, 2, true }, { 1, 1, false } };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "row " << step.row);
        sort = sort.afterChoosing(step.row);
        EXPECT_EQ(sort.sortType, step.type);
        EXPECT_EQ(sort.ascending, step.ascending);
    }
}

TEST(FenwaPhotoGridSort, TheChoiceSurvivesInTheUserDefaultsStore)
{
    auto defaults = tov::UserDefaults::standard();
    EXPECT_EQ(FenwaPhotoGridSort::load(*defaults), FenwaPhotoGridSort {}) << "creation date, descending, when nothing is stored";
    // Type and order are stored under separate keys, which are read directly below.
    FenwaPhotoGridSort { 2, true }.save(*defaults);
    EXPECT_EQ(defaults->integerForKey(ZKOSFenwaImageIccpManager::kSortTypeKey), 2);
    EXPECT_TRUE(defaults->boolForKey(ZKOSFenwaImageIccpManager::kSortAscKey));
    EXPECT_EQ(FenwaPhotoGridSort::load(*defaults), (FenwaPhotoGridSort { 2, true }));
    // An order outside the three (another version's) reads as creation date.
    defaults->setInteger(ZKOSFenwaImageIccpManager::kSortTypeKey, 7);
    EXPECT_EQ(FenwaPhotoGridSort::load(*defaults).sortType, ZKOSFenwaImageIccpManager::kSortByCreationDate);
    // Together with 7 this tries both sides of the valid range 0 to 2.
    defaults->setInteger(ZKOSFenwaImageIccpManager::kSortTypeKey, -1);
    EXPECT_EQ(FenwaPhotoGridSort::load(*defaults).sortType, ZKOSFenwaImageIccpManager::kSortByCreationDate);
}

TEST(FenwaPhotoGridSort, FetchOptionsSortBySizeAsDurationThenWidthThenHeightWithTheMediaFilter)
{
    // Only the video flag is set, which narrows the fetch to videos.
    FenwaImagePickerConfig::Values videosOnly;
    videosOnly.allowPickingVideo = true;
    auto options = FenwaPhotoGridSort { 2, true }.fetchOptions(videosOnly);
    EXPECT_EQ(options.mediaType, tov::AssetMediaType::Video);
    // Stops here if the count is wrong, since the descriptors are indexed next.
    ASSERT_EQ(options.sortDescriptors.size(), 3u);
    EXPECT_EQ(options.sortDescriptors[0].key, tov::AssetSortKey::Duration);
    EXPECT_EQ(options.sortDescriptors[1].key, tov::AssetSortKey::PixelWidth);
    EXPECT_EQ(options.sortDescriptors[2].key, tov::AssetSortKey::PixelHeight);
    // The chosen direction reaches the last of the keys too.
    EXPECT_TRUE(options.sortDescriptors[2].ascending);

    FenwaImagePickerConfig::Values photosOnly;
    photosOnly.allowPickingImage = true;
    // Type 1 needs a single key, the modification date.
    options = FenwaPhotoGridSort { 1, false }.fetchOptions(photosOnly);
    EXPECT_EQ(options.mediaType, tov::AssetMediaType::Image);
    ASSERT_EQ(options.sortDescriptors.size(), 1u);
    EXPECT_EQ(options.sortDescriptors[0].key, tov::AssetSortKey::ModificationDate);
    EXPECT_FALSE(options.sortDescriptors[0].ascending);

    // Made directly and not through load(), which would have turned 7 into creation date.
    const FenwaPhotoGridSort unknown { 7, false };
    EXPECT_TRUE(unknown.fetchOptions(photosOnly).sortDescriptors.empty()) << "a stored type outside 0...2 sorts by nothing";
}

}
