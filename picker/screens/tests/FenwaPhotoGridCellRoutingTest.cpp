/*
 * Checks the arithmetic that maps grid cells to items around an optional camera cell, and the
 * decision about what a tap opens. The routing is a plain value built from the item count, whether
 * there is a camera cell and whether that cell leads, so no view or library is needed. Both tests
 * are tables whose rows name the situation they cover.
 */
#include "picker/screens/FenwaPhotoGridCellRouting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using Routing = FenwaPhotoGridCellRouting;
using Route = Routing::Route;
using Type = FenwaAssetModelMediaType;

TEST(FenwaPhotoGridCellRouting, TheCameraCellLeadsOrClosesTheGridAndTheItemsShiftAroundIt)
{
    struct Case {
        const char* name;
        Routing routing;
        int64_t cells;
        std::vector<int64_t> cameraCells;
        // Pairs of a cell and the item index it must show.
        std::vector<std::pair<int64_t, size_t>> items;
    };
    // With three items and a leading camera there are 4 cells: cell 0 is the camera and cell 3
    // shows item 2. With the camera last, cell 2 shows item 2 and cell 3 is the camera.
    const Case cases[] = {
        { "no camera", { 3, false, false }, 3, {}, { { 0, 0 }, { 2, 2 } } },
        // Without a camera cell there is nothing to lead, whatever the sort.
        { "no camera, newest first", { 3, false, true }, 3, {}, { { 0, 0 }, { 2, 2 } } },
        { "camera first", { 3, true, true }, 4, { 0 }, { { 1, 0 }, { 3, 2 } } },
        { "camera last", { 3, true, false }, 4, { 3 }, { { 0, 0 }, { 2, 2 } } },
        { "an empty album keeps its camera", { 0, true, false }, 1, { 0 }, {} },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(testCase.routing.cellCount(), testCase.cells);
        // Each cell is asked, so a second camera cell would be noticed too.
        for (int64_t cell = 0; cell < testCase.cells; ++cell) {
            const bool camera = std::find(testCase.cameraCells.begin(), testCase.cameraCells.end(), cell) != testCase.cameraCells.end();
            EXPECT_EQ(testCase.routing.isCameraCell(cell), camera) << "cell " << cell;
        }
        for (const auto& [cell, index] : testCase.items)
            EXPECT_EQ(testCase.routing.itemIndex(cell), index) << "cell " << cell;
    }
}

TEST(FenwaPhotoGridCellRouting, ATapOpensWhatTheItemIsOrRefusesMixingVideosAndGifsWithASelection)
{
    // Cell 0 is the camera, cells 1 to 4 hold the items and cell 5 is past the end.
    const Routing grid { 4, true, true };
    struct Case {
        const char* name;
        int64_t cell;
        Type type;
        // In order: something is selected, GIFs may be picked as such, several videos may be
        // picked.
        Routing::TapOptions options;
        Route expected;
    };
    // Position comes before type: cell 0 opens the camera although the type passed is a video.
    // Allowing several videos sends videos and GIFs to the pager, even beside a selection that
    // would otherwise refuse them.
    const Case cases[] = {
        { "the camera cell", 0, Type::Video, {}, Route::Camera },
        { "past the items", 5, Type::Photo, {}, Route::Nothing },
        { "a photo", 1, Type::Photo, { true, false, false }, Route::PhotoPager },
        { "a video alone", 2, Type::Video, {}, Route::VideoPlayer },
        { "a video beside a selection", 2, Type::Video, { true, false, false }, Route::RefuseVideoBesideSelection },
        { "several videos allowed", 2, Type::Video, { true, false, true }, Route::PhotoPager },
        { "a GIF alone", 3, Type::PhotoGif, { false, true, false }, Route::GifPreview },
        { "a GIF beside a selection", 3, Type::PhotoGif, { true, true, false }, Route::RefuseGifBesideSelection },
        { "a GIF when GIFs are stills", 3, Type::PhotoGif, { true, false, false }, Route::PhotoPager },
        { "a GIF when several videos may be picked", 3, Type::PhotoGif, { true, true, true }, Route::PhotoPager },
        { "audio", 4, Type::Audio, { true, true, false }, Route::PhotoPager },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(grid.routeOfTap(testCase.cell, testCase.type, testCase.options), testCase.expected);
    }
}

}
