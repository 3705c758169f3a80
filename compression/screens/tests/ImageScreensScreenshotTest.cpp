// The single and batch image screens and the image result screen rendered headless,
// checked by the colours of a few regions. TOVANIQUE_PAGES_SCREENSHOT_DIR=FOLDER also
// writes the pictures, to look at.

#include "ImageScreenTestSupport.h"
#include "ScreenshotTestSupport.h"
#include "compression/screens/ZKBatchCompressImageEndTableViewCell.h"
#include "compression/screens/ZKBatchCompressImageEndViewController.h"
#include "compression/screens/ZKBatchCompressImageTableViewCell.h"
#include "frame/base/ZKColorConstructors.h"
#include "frame/base/ZKFileManagerPaths.h"
#include "platform/foundation/StagedFile.h"
#include "platform/ui/SystemColor.h"

using namespace imagetest;
using namespace screenshottest;

namespace {

// The chosen option's pill and an unchosen option's plain background.
void expectStripChoice(const tov::Snapshot& shot, const tov::HorizontalSelectionView& strip, int64_t chosen, int64_t other)
{
    // Both cells are sampled 4 points in from their left edge at half height, so the fill is
    // compared and not the title in the middle.
    const tov::Color pill = ZKColorConstructors::colorWithHexRGB("#2E73E8");
    auto chosenCell = strip.cellAtIndex(chosen);
    auto otherCell = strip.cellAtIndex(other);
    // A failed assert leaves only this helper; the calling test goes on with its next line.
    ASSERT_TRUE(chosenCell && otherCell);
    EXPECT_TRUE(near(shot.colorAt(inside(*chosenCell, 4, chosenCell->bounds().midY())), pill));
    EXPECT_FALSE(near(shot.colorAt(inside(*otherCell, 4, otherCell->bounds().midY())), pill));
}

} // namespace

// Takes one photo through the single screen, the batch screen and the result screen, with a
// picture taken of each. Before each shot it waits for the content that arrives late, as a picture
// taken too early would show an empty view.
TEST_F(ImageScreenTest, TheImageScreensShowTheirPhotoStripsAndRows)
{
    auto asset = importPhoto("IMG_0501.jpg", 1200, 900);
    auto single = openSingle(asset);
    // The default dimension choice scales by 0.7: 1200 becomes 840 and 900 becomes 630. Waiting
    // for this text means that the choice has been applied.
    ASSERT_TRUE(waitFor([&] { return single->afterDimensions() == "840x630"; }, 1000));
    driver->runUntilAnimationsEnd(1);
    auto singleShot = shoot(*driver, "single-image-screen");
    ASSERT_TRUE(singleShot);
    // The dark page, the photo drawn in its area, the strips on their defaults.
    EXPECT_TRUE(near(singleShot->colorAt(inside(*single->imageBottomLabel(), 2, 2)), ZKColorConstructors::colorWithHexRGB("#202020")));
    const auto& photo = *single->previewImageView();
    // The photo's own colours are not fixed here; its centre only has to differ from the page's
    // dark colour by more than the tolerance.
    EXPECT_FALSE(near(singleShot->colorAt(inside(photo, photo.bounds().midX(), photo.bounds().midY())),
        ZKColorConstructors::colorWithHexRGB("#202020"), 0.02));
    expectStripChoice(*singleShot, *single->dimensionsHorizontalView(), 1, 0);
    expectStripChoice(*singleShot, *single->qualityHorizontalView(), 1, 3);
    // Nine characters are the source size and the opening bracket; what follows is left unchecked.
    EXPECT_EQ(single->imageBottomLabel()->text().substr(0, 9), "1200x900(");

    auto model = ZKAssetEmslModel::modelWithAsset(asset);
    // Opening the batch screen replaces the window's root, so the single screen is no longer on
    // show from here on.
    auto batch = openBatch({ model, photoModel("IMG_0502.png", 300, 400) });
    auto row = std::dynamic_pointer_cast<ZKBatchCompressImageTableViewCell>(batch->mTableView()->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(row);
    ASSERT_TRUE(waitFor([&] { return row->previewImageView()->image() != nullptr; }));
    driver->runUntilAnimationsEnd(1);
    auto batchShot = shoot(*driver, "batch-image-screen");
    ASSERT_TRUE(batchShot);
    expectStripChoice(*batchShot, *batch->dimensionsHorizontalView(), 1, 3);
    expectStripChoice(*batchShot, *batch->qualityHorizontalView(), 1, 2);
    const auto& thumbnail = *row->previewImageView();
    EXPECT_FALSE(near(batchShot->colorAt(inside(thumbnail, thumbnail.bounds().midX(), thumbnail.bounds().midY())),
        tov::SystemColor::secondarySystemBackground(), 0.02));
    // Searching backwards from position 0 can match only at the very start, so 0 means that the
    // text begins with the sign.
    EXPECT_EQ(row->afterImageSizeLabel()->text().rfind("≈", 0), 0u);

    // The result screen of the first photo, its file written by hand.
    model->destFilePath = ZKFileManagerPaths::pathInDocuments("IMG_0501.jpg");
    // Encoded at the 840x630 of the default choice, so the file looks like a real output although
    // no compression runs. The view below carries an explicit length, because JPEG data contains
    // zero bytes.
    const auto bytes = tov::test::makeImage(840, 630)->jpegData(0.4).releaseValue();
    ASSERT_FALSE(tov::StagedFile::writeNewFile(model->destFilePath, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
                     .isError());
    // The model is filled in by hand for the same reason: the path and this size are what a
    // finished compression would leave in it.
    model->afterRealFileSize = bytes.size();
    auto result = ZKBatchCompressImageEndViewController::create();
    result->setImageAssetModels({ model });
    navigation->pushViewController(result, false);
    driver->runUntilIdle();
    auto resultRow = std::dynamic_pointer_cast<ZKBatchCompressImageEndTableViewCell>(result->mTableView()->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(resultRow);
    ASSERT_TRUE(waitFor([&] { return resultRow->afterIconImageView()->image() && resultRow->beforeIconImageView()->image(); }));
    // The service's better kinds follow its icon.
    waitFor([&] { return false; }, 20);
    driver->runUntilAnimationsEnd(1);
    auto resultShot = shoot(*driver, "image-result-screen");
    ASSERT_TRUE(resultShot);
    const auto& after = *resultRow->afterIconImageView();
    // Sampled 4 points below the top edge, so an icon that leaves this strip empty would fail.
    EXPECT_FALSE(near(resultShot->colorAt(inside(after, after.bounds().midX(), 4)), tov::SystemColor::systemBackground(), 0.02));
    EXPECT_EQ(resultRow->beforeOriginalLabel()->text(), "Original Image:");
    navigation->popToRootViewController(false);
    driver->runUntilIdle();
}

// Checks the border between the list and the options twice: by the views' frames, and by the
// pixels, which would also show rows drawn outside the list's frame.
TEST_F(ImageScreenTest, TheBatchListEndsAtALineAboveThePhotoOptions)
{
    // Enough photos for the list to scroll, scrolled to cut a row at its bottom.
    std::vector<std::shared_ptr<ZKAssetEmslModel>> models;
    for (int i = 0; i < 6; ++i)
        models.push_back(photoModel("IMG_06" + std::to_string(10 + i) + ".jpg", 640, 480));
    auto batch = openBatch(models);
    auto& list = *batch->mTableView();
    // If the photos all fitted, no row would be cut at the bottom and the pixel checks would prove
    // nothing.
    ASSERT_GT(list.contentSize().height, list.bounds().height());
    list.setContentOffset({ 0, 70 });
    driver->runUntilAnimationsEnd(1);
    auto shot = shoot(*driver, "batch-image-list-scrolled");
    ASSERT_TRUE(shot);

    // The three rectangles are converted to the same space, the window's, which the picture is
    // also sampled in.
    const tov::Rect listRect = list.convertRectToView(list.bounds(), nullptr);
    const auto& separator = *batch->optionsSeparatorView();
    const tov::Rect line = separator.convertRectToView(separator.bounds(), nullptr);
    const tov::Rect title = batch->dimensionsTitleLabel()->convertRectToView(batch->dimensionsTitleLabel()->bounds(), nullptr);
    // The list may touch the line, but the line must end above the title, or there would be no gap
    // to scan below.
    EXPECT_LE(listRect.maxY(), line.minY());
    EXPECT_LT(line.maxY(), title.minY());
    EXPECT_NEAR(line.width(), listRect.width(), 1e-6);
    // The line shows; under it, down to the options' title, nothing of the list does.
    double darkest = 1;
    // A thin line may fall on either side of its computed edge, so three heights half a point
    // apart are read and the darkest is kept.
    for (double dy : { -0.5, 0.0, 0.5 })
        darkest = std::min(darkest, shot->colorAt({ line.midX(), line.minY() + dy }).redComponent());
    EXPECT_LT(darkest, 0.95) << "no line between the list and the options";
    for (double y = line.maxY() + 1; y < title.minY(); y += 1) {
        // Every point of height is read at each 16 points across: a list ending at x 390 gives 24
        // samples, from 8 to 376. The assert stops at the first bad one, so a spill reports one
        // place and not hundreds.
        for (double x = 8; x < listRect.maxX(); x += 16)
            ASSERT_TRUE(near(shot->colorAt({ x, y }), tov::SystemColor::systemBackground(), 0.02)) << "list content at " << x << "," << y;
    }
}
