// The photo grid while it scrolls: what a frame must never do (decode a picture on
// the main thread) and what a cell must end up showing (its item's final thumbnail
// with as many pixels as the cell covers on the phone's screen).

#include "picker/screens/UIImageMyBundle.h"
#include "picker/screens/tests/PickerScreenTestSupport.h"
#include "platform/graphics/ImageDecodeCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace {

class GridScrolling : public picker_test::PickerScreens {
protected:
    // Photos larger than a cell's pixels, and a video every eighth item, so that every
    // kind of cell comes on screen at the top and again further down.
    void addLibrary(int items)
    {
        openLibrary();
        for (int i = 0; i < items; ++i) {
            const std::string name = "item" + std::to_string(100 + i);
            if (i % 8 == 3)
                createAsset(writeVideo(name + ".mp4", 1, std::nullopt, {}, 640, 360), true);
            else
                addPhoto(name + ".png", 600, 450, tov::Color(0.1 + 0.01 * i, 0.3, 0.5));
        }
    }
    void openGrid(const std::function<void(ZKOSFenwaImagePickerIccpController&)>& configure = {})
    {
        auto made = makePicker(9, false);
        made->setAllowPickingVideo(true);
        if (configure)
            configure(*made);
        present(made);
        ASSERT_NE(grid(), nullptr);
        ASSERT_GT(grid()->models().size(), 20u);
    }
    // Every visible cell shows its own item's final thumbnail, at least as sharp as
    // the cell is on screen (the shared thumbnail size is made for scale 2).
    bool visibleCellsSharp()
    {
        driver->window().updateIfNeeded();
        const auto cells = grid()->collectionView()->visibleCells();
        if (cells.empty())
            return false;
        const double scale = tov::Screen::main().scale();
        for (const auto& visible : cells) {
            auto cell = std::dynamic_pointer_cast<ZKOSFenwaAssetIccpCell>(visible);
            if (!cell)
                continue;
            if (!cell->showsSharpThumbnail(scale)) {
                const auto image = cell->imageView()->image();
                why = !image ? "no image" : !cell->hasFinalThumbnail() ? "not final"
                                                                       : "a cell of " + std::to_string(cell->bounds().width()) + " points shows " + tov::toString(image->pixelSize());
                return false;
            }
        }
        return true;
    }
    std::string why;
    void waitUntilSharp()
    {
        ASSERT_TRUE(tov::test::runMainUntil([&] {
            driver->runUntilIdle();
            return visibleCellsSharp();
        })) << "every visible cell shows a final thumbnail covering its pixels: "
            << why;
    }
};

TEST_F(GridScrolling, ScrollingDecodesNoPictureOnTheMainThreadAndEveryCellEndsSharp)
{
    addLibrary(60);
    openGrid();
    waitUntilSharp();

    auto collection = grid()->collectionView();
    const double bottom = collection->contentSize().height + collection->contentInset().bottom - collection->bounds().height();
    ASSERT_GT(bottom, collection->bounds().height()) << "more than a screenful to scroll through";
    const uint64_t decodesBefore = tov::ImageDecodeCounter::mainThreadDecodes();
    // A fling's frames down to the bottom and back up, each laid out as a frame is.
    for (int pass = 0; pass < 2; ++pass) {
        for (double y = 0; y <= bottom; y += 90) {
            collection->setContentOffset({ 0, pass == 0 ? y : bottom - y });
            driver->runUntilIdle();
            driver->window().updateIfNeeded();
        }
        waitUntilSharp();
    }
    EXPECT_EQ(tov::ImageDecodeCounter::mainThreadDecodes(), decodesBefore) << "pictures decoded on the main thread while scrolling";
    EXPECT_LE(MyBundle::fenwa_cachedBundleImageCount(), MyBundle::kMaxCachedBundleImages);
}

TEST_F(GridScrolling, AScrollConfiguresOnlyTheCellsThatComeOnScreen)
{
    addLibrary(60);
    size_t configured = 0;
    openGrid([&](ZKOSFenwaImagePickerIccpController& made) { made.assetCellDidSetModelBlock = [&](const auto&) { ++configured; }; });
    waitUntilSharp();
    auto collection = grid()->collectionView();
    auto visibleItems = [&] {
        driver->window().updateIfNeeded();
        std::set<std::string> items;
        for (const auto& visible : collection->visibleCells()) {
            if (auto cell = std::dynamic_pointer_cast<ZKOSFenwaAssetIccpCell>(visible); cell && cell->model())
                items.insert(cell->model()->asset->localIdentifier);
        }
        return items;
    };
    // Row by row, then back: a cell already on screen keeps its content and its
    // thumbnail request; only the cells that come on screen are configured.
    for (const double step : { 60.0, 60.0, 60.0, -60.0, -60.0 }) {
        const auto before = visibleItems();
        configured = 0;
        collection->setContentOffset({ 0, collection->contentOffset().y + step });
        driver->runUntilIdle();
        const auto after = visibleItems();
        size_t arrived = 0;
        for (const auto& item : after)
            arrived += before.count(item) ? 0 : 1;
        EXPECT_EQ(configured, arrived) << "at offset " << collection->contentOffset().y;
        driver->advance(0.1);
    }
}

}
