/*
 * Checks the bookkeeping behind the photo preview: which page a scroll offset lands on, whose
 * download progress is shown, and how the matching lists of assets and images change as items go
 * and come back. The page object is driven directly with offsets, widths and models, without a
 * view. The list test takes its assets from a test photo library.
 */
#include "picker/screens/FenwaPhotoPreviewPages.h"
#include "picker/service/ZKOSFenwaAssetIccpModel.h"
#include "platform/graphics/tests/GraphicsFixtures.h"
#include "platform/photos/tests/PhotosTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(PreviewPages, ThePageUnderTheMiddleOfTheScreenIsShownAndBringsItsOwnProgress)
{
    FenwaPhotoPreviewPages pages;
    struct Case {
        double offset;
        std::optional<int64_t> page;
    };
    // Pages of 410 points (390 of screen and a 20-point gap), three of them, on page 0.
    for (const auto& c : std::vector<Case> { { 0, std::nullopt }, { 204, std::nullopt }, { 205, 1 }, { 820, 2 }, { 1300, std::nullopt }, { -300, std::nullopt } }) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset);
        // The results fit the offset plus half a page, divided by the page width and rounded down:
        // 204 + 205 = 409 stays on page 0, 205 + 205 = 410 reaches page 1. Staying on the current
        // page gives no value, and neither does a page outside 0 to 2, as with 1300 and -300.
        EXPECT_EQ(pages.pageAfterScrollingTo(c.offset, 410, 3), c.page);
    }
    EXPECT_EQ(pages.pageAfterScrollingTo(900, 0, 3), std::nullopt) << "no width before the view loads";

    ZKOSFenwaAssetIccpModel first, second;
    // The third argument is the model on show, and the result says whether the report concerns it.
    // The 0.9 for the other model is stored and surfaces on turning to its page.
    EXPECT_TRUE(pages.recordProgress(&first, 0.4, &first));
    EXPECT_FALSE(pages.recordProgress(&second, 0.9, &first)) << "another page's download is only noted";
    EXPECT_DOUBLE_EQ(pages.progress(), 0.4);
    pages.turnToPage(1, &second);
    EXPECT_EQ(pages.page(), 1);
    EXPECT_DOUBLE_EQ(pages.progress(), 0.9);
    EXPECT_TRUE(pages.recordProgress(&second, 0, &second)) << "a request given up for this page";
    pages.turnToPage(0, &first);
    EXPECT_DOUBLE_EQ(pages.progress(), 0.4);
    ZKOSFenwaAssetIccpModel never;
    pages.turnToPage(2, &never);
    EXPECT_DOUBLE_EQ(pages.progress(), 0) << "a page that never downloaded waits for nothing";
}

using PreviewOnlyPages = tov::test::PhotoLibraryTest;

TEST_F(PreviewOnlyPages, HandedBackListsLoseAPutBackItemAndRegainItAtTheEnd)
{
    openLibrary();
    std::vector<std::shared_ptr<const tov::PhotoAsset>> assets;
    for (const char* name : { "a.png", "b.png", "c.png" }) {
        const auto png = tov::test::makeSolidImage(8, 8, tov::Color::red())->pngData().releaseValue();
        assets.push_back(tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ createAsset(writeFixture(name, png)) }).firstObject());
    }
    const std::vector<std::shared_ptr<tov::Image>> photos { tov::test::makeSolidImage(2, 2, tov::Color::red()),
        tov::test::makeSolidImage(2, 2, tov::Color::red()), tov::test::makeSolidImage(2, 2, tov::Color::red()) };
    FenwaPhotoPreviewPages pages;
    pages.setAssets(assets);
    pages.setPhotos(photos);

    pages.removeAsset(assets[0]->localIdentifier);
    pages.removeAsset("nothing");
    EXPECT_EQ(pages.assets(), (std::vector { assets[1], assets[2] }));
    EXPECT_EQ(pages.photos(), (std::vector { photos[1], photos[2] })) << "the image beside the asset goes with it";

    // The index counts in the lists as first set, not the shortened ones: 0 brings back the first
    // asset although the second now stands at the front. 7 is out of range and adds nothing.
    pages.restoreItem(0);
    pages.restoreItem(7);
    EXPECT_EQ(pages.assets(), (std::vector { assets[1], assets[2], assets[0] }));
    EXPECT_EQ(pages.photos(), (std::vector { photos[1], photos[2], photos[0] }));
}

}
