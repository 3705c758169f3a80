/*
 * Drives the picker's grid through a test library and reads the cells it produces. The first three
 * tests add a few assets, present the picker and check labels, colours, icons and hidden views on
 * cells looked up by file name. The last one fills the library with 2000 one-colour pictures whose
 * colour encodes their index, scrolls the grid down and back up, and decodes each thumbnail on
 * screen to prove it belongs to the cell's current model. The library has to be filled before the
 * picker is presented.
 */
#include "picker/screens/ZKOSFenwaAssetIccpCell.h"
#include "compression/engine/ZKEditedVideoAsset.h"
#include "picker/screens/FenwaAssetCellContent.h"
#include "picker/screens/tests/PickerScreenTestSupport.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/photos/AssetChangeRequest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using AssetCell = picker_test::PickerScreens;

TEST_F(AssetCell, AVideoShowsItsSizeDurationResolutionAndABitRateInOrangeOnlyAboveThreeAndAHalfMegabits)
{
    openLibrary();
    // Bit rate is size times eight over duration: 10,000,000 bytes x 8 / 20 s = 4,000,000 bit/s,
    // shown as 4.0Mbps. The second file gives 8,750,000 x 8 / 20 = 3,500,000, exactly the limit,
    // so it tells "above" from "at least".
    addVideo("orange.mov", 20, 10'000'000, "2020-01-01T10:00:00Z");
    addVideo("white.mov", 20, 8'750'000, "2021-01-01T10:00:00Z");
    present(makePicker(50, true));
    driver->advance(1);

    auto orange = cellNamed("orange.mov");
    ASSERT_NE(orange, nullptr);
    EXPECT_EQ(orange->bitRateLabel()->text(), "4.0Mbps");
    EXPECT_FALSE(orange->bitRateLabel()->isHidden());
    EXPECT_EQ(orange->bitRateLabel()->textColor(), FenwaAssetCellContent::highBitRateColor());
    EXPECT_EQ(orange->fileSizeLabel()->text(), "10.0MB");
    EXPECT_EQ(orange->timeLength()->text(), "0:20");
    EXPECT_EQ(orange->resolutionLabel()->text(), "64x48");
    EXPECT_FALSE(orange->bottomView()->isHidden());

    auto white = cellNamed("white.mov");
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->bitRateLabel()->text(), "3.5Mbps");
    EXPECT_EQ(white->bitRateLabel()->textColor(), tov::Color::white()) << "exactly 3,500,000 bit/s is not above";
}

TEST_F(AssetCell, AVideoTheAppCompressedOrSplitShowsItsProcessedIcon)
{
    openLibrary();
    // These two identifiers are kept because the edited-video records are keyed by asset, while
    // the cells are found by file name. The plain video gets no record and so stands for the
    // default icon.
    const auto compressed = addVideo("compressed.mov", 2, std::nullopt, "2020-01-01T10:00:00Z");
    const auto split = addVideo("split.mov", 2, std::nullopt, "2021-01-01T10:00:00Z");
    addVideo("plain.mov", 2, std::nullopt, "2022-01-01T10:00:00Z");
    ZKEditedVideoAsset::addCompressedVideoForId(compressed);
    ZKEditedVideoAsset::addSplitVideoForId(split);
    // A later row for the same asset does not change what the first one says.
    ZKEditedVideoAsset::addSplitVideoForId(compressed);
    present(makePicker(50, true));

    const std::map<std::string, std::string> expected { { "compressed.mov", "zkos_eoes_BrimvaledIcon" },
        { "split.mov", "zkos_eoes_VideoSplitIcon" }, { "plain.mov", "VideoSendIcon" } };
    for (const auto& [name, icon] : expected) {
        SCOPED_TRACE(name);
        auto cell = cellNamed(name);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->videoImgView()->accessibilityLabel, icon);
        EXPECT_NE(cell->videoImgView()->image(), nullptr);
        EXPECT_FALSE(cell->videoImgView()->isHidden());
    }
}

TEST_F(AssetCell, APhotoShowsItsResolutionTopLeftAndNothingAtTheBottom)
{
    openLibrary();
    addPhoto("photo.png", 40, 30);
    auto made = makePicker(9, false);
    present(made);
    auto cell = cellNamed("photo.png");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->resolutionLabel()->text(), "40x30");
    EXPECT_EQ(cell->resolutionLabel()->frame().minY(), 0);
    EXPECT_TRUE(cell->bottomView()->isHidden());
    EXPECT_TRUE(cell->bitRateLabel()->isHidden());
}

// The colour of asset i: 16 steps per channel, far apart enough to survive thumbnails.
tov::Color colorOf(int index)
{
    // Index written in base 16, one digit per channel: 1234 gives 2, 13 and 4, so red 2/15, green
    // 13/15 and blue 4/15. Three digits cover 4096 indexes, so the 2000 used here all get
    // different colours.
    return tov::Color((index % 16) / 15.0, (index / 16 % 16) / 15.0, (index / 256 % 16) / 15.0);
}

int indexOf(const tov::Color& color)
{
    // Inverse of colorOf(). Rounding to the nearest fifteenth absorbs small shifts from encoding
    // and scaling; digits 2, 13 and 4 give 2 + 16 x 13 + 256 x 4 = 1234 again.
    const int r = static_cast<int>(std::lround(color.redComponent() * 15));
    const int g = static_cast<int>(std::lround(color.greenComponent() * 15));
    const int b = static_cast<int>(std::lround(color.blueComponent() * 15));
    return r + 16 * g + 256 * b;
}

TEST_F(AssetCell, ScrollingTwoThousandItemsNeverShowsAThumbnailOfAnotherItem)
{
    openLibrary();
    constexpr int kCount = 2000;
    std::map<std::string, int> indexByName;
    std::vector<std::string> paths;
    for (int i = 0; i < kCount; ++i) {
        const std::string name = "p" + std::to_string(i) + ".png";
        paths.push_back(writeFixture(name, solidPng(8, 8, colorOf(i))));
        indexByName[name] = i;
    }
    // One change for all of them keeps the set-up quick.
    ASSERT_FALSE(library->performChangesAndWait([&] {
                            for (const auto& path : paths)
                                tov::AssetChangeRequest::creationRequestForAssetFromImageAtFileURL(path);
                        })
                     .isError());
    present(makePicker(9, false));
    // Every item must be in the grid before scrolling starts, otherwise the content height and the
    // offsets derived from it would cover too little.
    ASSERT_EQ(grid()->models().size(), static_cast<size_t>(kCount));

    auto collection = grid()->collectionView();
    int checkedImages = 0;
    // Compares each visible picture with the model its cell holds at this moment. A cell still
    // without an image is skipped, since an empty cell is allowed and a wrong one is not. A
    // failing ASSERT leaves only this lambda, so the scrolling loops go on.
    auto checkVisibleCells = [&] {
        for (const auto& visible : collection->visibleCells()) {
            auto cell = std::dynamic_pointer_cast<ZKOSFenwaAssetIccpCell>(visible);
            ASSERT_NE(cell, nullptr);
            auto image = cell->imageView()->image();
            if (!image)
                continue;
            // Each fixture is a single solid colour, so drawing the whole thumbnail into one pixel
            // is enough to read its index, whatever size the thumbnail has.
            auto pixels = tov::BitmapContext::create({ 1, 1 }, 1);
            ASSERT_FALSE(pixels.isError());
            pixels.value()->drawImage(*image, { 0, 0, 1, 1 });
            const int shown = indexOf(pixels.value()->colorAt(0, 0));
            const int expected = indexByName.at(cell->model()->asset->valueForKey("filename"));
            ASSERT_EQ(shown, expected) << "cell of " << cell->model()->asset->valueForKey("filename") << " shows another item";
            ++checkedImages;
        }
    };
    // Jump down in large steps, letting thumbnails arrive only partly between jumps.
    const double height = collection->contentSize().height;
    for (double y = 0; y < height; y += 1700) {
        collection->setContentOffset({ 0, y });
        collection->layoutIfNeeded();
        tov::RunLoop::main().runUntilIdle();
        checkVisibleCells();
    }
    // And back up, waiting for every picture this time.
    for (double y = height; y > 0; y -= 2900) {
        collection->setContentOffset({ 0, y });
        collection->layoutIfNeeded();
        // A picture that arrives late for a reused cell would show up here, because the check runs
        // only once each visible cell has an image.
        tov::test::runMainUntil([&] {
            for (const auto& visible : collection->visibleCells()) {
                if (!std::static_pointer_cast<ZKOSFenwaAssetIccpCell>(visible)->imageView()->image())
                    return false;
            }
            return true;
        });
        checkVisibleCells();
    }
    // Guards against an empty success: cells without an image are skipped, so the test could
    // otherwise pass without having compared anything.
    EXPECT_GT(checkedImages, 100);
    EXPECT_LT(collection->cellsCreatedCount(), 200u) << "cells are reused, not made per item";
}

}
