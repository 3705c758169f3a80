// The batch image screen: targets and estimates from the factory's choices, the rows'
// texts, a custom size for every photo, and runs through the real compress driver and
// queue with photos generated here (written files named after the originals, of the
// target size; a failing photo; Cancel).

#include "ImageScreenTestSupport.h"
#include "compression/screens/ZKBatchCompressImageEndTableViewCell.h"
#include "compression/screens/ZKBatchCompressImageEndViewController.h"
#include "compression/screens/ZKBatchCompressImageTableViewCell.h"
#include "compression/screens/ZKSourcePhotoEmslPreview.h"
#include "frame/base/ZKFileManagerPaths.h"
#include "frame/base/ZKStringFormat.h"
#include "library/items/ZKFilesPreviewEoesController.h"
#include "platform/graphics/Image.h"

#include <set>

using namespace imagetest;
using BatchScreen = ZKBatchCompressImageViewController;

// Checks the two pure functions behind the screen's numbers, without a screen or photos. The tests
// further down rely on the same results, such as 2822x2116 and 635'444.
TEST(BatchImageNumbers, TargetsAreEvenAndEstimatesScaleWithAreaAndFactor)
{
    struct Case {
        double side;
        float scale;
        double target;
    };
    // Sides go to the nearest even number. 4032 x 0.7 = 2822.4 gives 2822, and 3024 x 0.7 = 2116.8
    // gives 2116, not 2117. A tie goes up, so 4033 becomes 4034. Tiny sides can reach zero: 3 x
    // 0.3 = 0.9 gives 0, while 7 x 0.3 = 2.1 gives 2.
    const Case sides[] = { { 4032, 0.7f, 2822 }, { 3024, 0.7f, 2116 }, { 4033, 1.0f, 4034 }, { 3, 0.3f, 0 }, { 7, 0.3f, 2 } };
    for (const auto& c : sides) {
        SCOPED_TRACE(c.side);
        EXPECT_EQ(BatchScreen::evenScaledSide(c.side, c.scale), c.target);
    }
    struct Estimate {
        uint64_t bytes;
        tov::Size source;
        tov::Size target;
        double quality;
        uint64_t expected;
    };
    // These values fit bytes x area ratio x (0.05 + 0.45 x quality), cut to whole bytes. For the
    // first row the ratio is about 0.48975 and the factor 0.4325, so 3'000'000 becomes 635'444. In
    // the last row the source area counts as 1 and the target's is 4, so 10 x 4 x 0.5 = 20.
    const Estimate estimates[] = {
        { 3'000'000, { 4032, 3024 }, { 2822, 2116 }, 0.85f, 635'444 },
        // Quality clamped to 0..1; a zero-area source counts as one pixel.
        { 1'000'000, { 100, 100 }, { 100, 100 }, 2.0, 500'000 },
        { 1'000'000, { 100, 100 }, { 100, 100 }, -1.0, 50'000 },
        { 10, { 0, 0 }, { 2, 2 }, 1.0, 20 },
    };
    for (const auto& e : estimates) {
        SCOPED_TRACE(e.expected);
        EXPECT_EQ(BatchScreen::estimateJPEGSizeWithOriginalFileSizeOriginalSizeTargetSizeQuality(e.bytes, e.source, e.target, e.quality),
            e.expected);
    }
}

TEST_F(ImageScreenTest, RowsShowTheDefaultsTargetAndEstimateOnceTheStripsReport)
{
    auto model = photoModel("IMG_0001.jpg", 4032, 3024);
    // The size is overwritten with a round number before the screen opens, so the expected
    // estimate is the one from the numbers test and does not depend on how the generated photo was
    // encoded.
    model->beforeVideoFileSize = 3'000'000;
    auto screen = openBatch({ model });
    EXPECT_EQ(screen->title(), "Batch Image Compression");
    EXPECT_EQ(screen->dimensionsValueLabel()->text(), "2822x2116");
    EXPECT_EQ(model->afterVideoSize, (tov::Size { 2822, 2116 }));
    // The quality kept in the model and the one behind the estimate are different numbers. 635'444
    // belongs to an estimate quality of 0.85; feeding 0.4 into the same formula would give about
    // 337'900.
    EXPECT_FLOAT_EQ(model->compressionQuality, 0.4f);
    EXPECT_EQ(model->afterVideoFileSize, 635'444u);
    auto row = std::dynamic_pointer_cast<ZKBatchCompressImageTableViewCell>(screen->mTableView()->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->beforeDimensionsLabel()->text(), "4032x3024");
    EXPECT_EQ(row->beforeImageSizeLabel()->text(), "3.0MB");
    EXPECT_EQ(row->afterDimensionsLabel()->text(), "2822x2116");
    EXPECT_EQ(row->afterImageSizeLabel()->text(), "≈635.4KB");
    // The same bytes read the same on the result row (and in the picker).
    model->destFilePath = "/nonexistent/IMG_0001.jpg";
    auto resultRow = ZKBatchCompressImageEndTableViewCell::create();
    resultRow->setAssetModel(model);
    EXPECT_EQ(resultRow->beforeFileSizeLabel()->text(), "3.0MB");
    EXPECT_EQ(resultRow->beforeTimeLengthLabel()->text(), "0:00");
    EXPECT_EQ(resultRow->afterTimeLengthLabel()->text(), "0:00");

    // The quality strip changes the quality and the estimate, not the size.
    driver->tap(*screen->qualityHorizontalView()->cellAtIndex(3));
    driver->advance(0.5);
    EXPECT_FLOAT_EQ(model->compressionQuality, 0.15f);
    EXPECT_EQ(model->afterVideoSize, (tov::Size { 2822, 2116 }));
    EXPECT_LT(model->afterVideoFileSize, 635'444u);
}

TEST_F(ImageScreenTest, ACustomSizeAppliesToEveryPhotoUntilAPresetIsChosen)
{
    // One landscape and one portrait photo, so that a fixed custom size, which ignores the
    // proportions, can be told from a preset, which scales each photo by itself.
    auto landscape = photoModel("IMG_0001.jpg", 400, 300);
    auto portrait = photoModel("IMG_0002.jpg", 90, 160);
    auto screen = openBatch({ landscape, portrait });
    driver->tap(*screen->customizeButton());
    driver->runUntilAnimationsEnd(1);
    auto dialog = screen->customDimensionDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->widthTextField()->text(), "");
    dialog->widthTextField()->setText("200");
    dialog->heightTextField()->setText("150");
    // Button 1 applies the typed size. The strip then has no selected preset, because the size no
    // longer comes from a scale, and both photos get 200x150, the portrait one too.
    tapDialogButton(*dialog, 1);
    EXPECT_EQ(screen->dimensionsHorizontalView()->selectedIndex(), tov::HorizontalSelectionView::kNoSelection);
    EXPECT_EQ(screen->dimensionsValueLabel()->text(), "200x150");
    for (const auto& model : { landscape, portrait })
        EXPECT_EQ(model->afterVideoSize, (tov::Size { 200, 150 }));

    driver->tap(*screen->dimensionsHorizontalView()->cellAtIndex(2));
    driver->advance(0.5);
    EXPECT_EQ(screen->dimensionsHorizontalView()->selectedIndex(), 2);
    // This preset halves the sides: 400x300 gives 200x150. For 90x160 the width 45 lies between
    // two even numbers and goes up to 46, next to a height of 80. The label shows the first
    // photo's target.
    EXPECT_EQ(landscape->afterVideoSize, (tov::Size { 200, 150 }));
    EXPECT_EQ(portrait->afterVideoSize, (tov::Size { 46, 80 }));
    EXPECT_EQ(screen->dimensionsValueLabel()->text(), "200x150");
    driver->tap(*screen->customizeButton());
    driver->runUntilAnimationsEnd(1);
    dialog = screen->customDimensionDialog();
    ASSERT_TRUE(dialog);
    // On the first opening the fields were empty; now they hold the size in use. Button 0 closes
    // the dialog so that none is left open at the end of the test.
    EXPECT_EQ(dialog->widthTextField()->text(), "200");
    EXPECT_EQ(dialog->heightTextField()->text(), "150");
    tapDialogButton(*dialog, 0);
}

TEST_F(ImageScreenTest, ThreePhotosAreCompressedEndToEndIntoFilesOfTheirTargets)
{
    // The three names cover an upper-case extension, a PNG with a space in its name and a plain
    // JPEG. The sizes differ as well, so a result written for the wrong model would show up in the
    // pixel check.
    auto big = photoModel("IMG_0101.JPG", 4032, 3024);
    auto png = photoModel("Screenshot 1.png", 640, 480);
    auto portrait = photoModel("IMG_0103.jpg", 600, 800);
    auto screen = openBatch({ big, png, portrait });
    for (int64_t row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        auto cell = std::dynamic_pointer_cast<ZKBatchCompressImageTableViewCell>(screen->mTableView()->cellForRowAtIndexPath({ 0, row }));
        ASSERT_TRUE(cell);
        const auto& model = screen->imageAssetModels()[size_t(row)];
        // The texts are compared with the formatter's output for the model's own bytes, because
        // the size of a generated photo is not a fixed number.
        EXPECT_EQ(cell->beforeImageSizeLabel()->text(), ZKStringFormat::stringWithFileSizeInThousands(model->beforeVideoFileSize));
        EXPECT_EQ(cell->afterImageSizeLabel()->text(), "≈" + ZKStringFormat::stringWithFileSizeInThousands(model->afterVideoFileSize));
        EXPECT_TRUE(waitFor([&] { return cell->previewImageView()->image() != nullptr; }));
    }

    driver->tap(*driver->navigationBarItems(true).front());
    std::set<std::string> labels;
    std::shared_ptr<ZKBatchCompressImageEndViewController> result;
    ASSERT_TRUE(waitFor(
        [&] {
            // The HUD's label changes during the run, so the texts are collected at each poll. A
            // text that comes and goes between two polls is not seen; only the first and the last
            // position are required below.
            if (auto hud = screen->compressWaitingView())
                labels.insert(hud->label()->text());
            result = std::dynamic_pointer_cast<ZKBatchCompressImageEndViewController>(navigation->topViewController());
            return result != nullptr;
        },
        3000));
    EXPECT_TRUE(labels.count("Compressing 1/3"));
    EXPECT_TRUE(labels.count("Compressing 3/3"));
    EXPECT_FALSE(screen->compressWaitingView());
    driver->runUntilAnimationsEnd(2);
    EXPECT_EQ(result->mTableView()->numberOfRowsInSection(0), 3);
    // The upper-case JPG extension comes out as jpg, while the PNG keeps its name and extension.
    // The map is keyed by the model object, and at() throws if a row shows a model that was not
    // part of the batch.
    const std::map<std::shared_ptr<ZKAssetEmslModel>, std::string> names { { big, "IMG_0101.jpg" }, { png, "Screenshot 1.png" },
        { portrait, "IMG_0103.jpg" } };
    for (int64_t row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        auto cell = std::dynamic_pointer_cast<ZKBatchCompressImageEndTableViewCell>(result->mTableView()->cellForRowAtIndexPath({ 0, row }));
        ASSERT_TRUE(cell);
        const auto& model = cell->assetModel();
        EXPECT_EQ(model->destFilePath, ZKFileManagerPaths::pathInDocuments(names.at(model)));
        ASSERT_TRUE(std::filesystem::exists(model->destFilePath));
        // The file on disk is the reference: the model's real size and the row's label must both
        // come from it, not from the estimate shown before the run.
        const uint64_t written = std::filesystem::file_size(model->destFilePath);
        EXPECT_EQ(model->afterRealFileSize, written);
        EXPECT_EQ(cell->afterCompressedLabel()->text(), "Compressed: " + ZKStringFormat::stringWithFileSizeInThousands(written));
        auto image = tov::Image::fromFile(model->destFilePath);
        ASSERT_FALSE(image.isError());
        // The written file is decoded again, so this compares its real pixels with the target,
        // 2822x2116 for the big photo and 420x560 (600x800 x 0.7) for the portrait one.
        EXPECT_EQ(image.value()->pixelSize(), model->afterVideoSize);
        EXPECT_TRUE(waitFor([&] { return cell->afterIconImageView()->image() != nullptr; }));
    }
    EXPECT_EQ(big->afterVideoSize, (tov::Size { 2822, 2116 }));
    EXPECT_EQ(portrait->afterVideoSize, (tov::Size { 420, 560 }));
}

TEST_F(ImageScreenTest, AFailingPhotoIsCountedAndTheOthersReachTheResultScreen)
{
    auto first = photoModel("IMG_0201.jpg", 300, 200);
    // 3 pixels at "30%" make a zero side, which the driver refuses.
    auto thin = photoModel("IMG_0202.jpg", 300, 3);
    auto last = photoModel("IMG_0203.jpg", 200, 300);
    auto screen = openBatch({ first, thin, last });
    // Index 3 is the 30% preset. It turns 300x200 into 90x60, but the thin photo into 90x0, as 3 x
    // 0.3 = 0.9 goes to the even number 0.
    driver->tap(*screen->dimensionsHorizontalView()->cellAtIndex(3));
    driver->advance(0.5);
    EXPECT_EQ(thin->afterVideoSize.height, 0);
    driver->tap(*driver->navigationBarItems(true).front());
    // A second tap while the run is on queues nothing more.
    driver->tap(*driver->navigationBarItems(true).front());
    std::shared_ptr<ZKBatchCompressImageEndViewController> result;
    ASSERT_TRUE(waitFor(
        [&] {
            result = std::dynamic_pointer_cast<ZKBatchCompressImageEndViewController>(navigation->topViewController());
            return result != nullptr;
        },
        3000));
    // The failing photo stood in the middle, so this also shows that the run goes on after a
    // failure and that the successes keep their order.
    EXPECT_EQ(result->imageAssetModels(), (std::vector<std::shared_ptr<ZKAssetEmslModel>> { first, last }));
    EXPECT_FALSE(std::filesystem::exists(ZKFileManagerPaths::pathInDocuments("IMG_0202.jpg")));
    // Had the second tap queued the batch again, the first photo would have been written twice,
    // and the second file would carry a (1) in its name.
    EXPECT_FALSE(std::filesystem::exists(ZKFileManagerPaths::pathInDocuments("IMG_0201(1).jpg")));
}

TEST_F(ImageScreenTest, CancelHidesTheHUDAtOnceAndWritesNoPhotoNotStarted)
{
    std::vector<std::shared_ptr<ZKAssetEmslModel>> models;
    for (int i = 0; i < 4; ++i)
        models.push_back(photoModel("IMG_030" + std::to_string(i) + ".jpg", 1200, 900));
    auto screen = openBatch(models);
    driver->tap(*driver->navigationBarItems(true).front());
    ASSERT_TRUE(waitFor([&] { return screen->compressWaitingView() != nullptr; }));
    // The test keeps its own reference, because the screen lets go of the HUD on Cancel and its
    // state is still checked afterwards.
    auto hud = screen->compressWaitingView();
    driver->tap(*hud->button());
    // Checked straight after the tap, without running the driver: the HUD must not wait for the
    // photo in progress.
    EXPECT_FALSE(screen->compressWaitingView());
    EXPECT_FALSE(hud->isShowing());
    // The photo being written may finish; the others are dropped and nothing follows.
    ASSERT_TRUE(waitFor([&] { return screen->runTracker()->canStart(); }, 1000));
    size_t written = 0;
    for (int i = 0; i < 4; ++i)
        written += std::filesystem::exists(ZKFileManagerPaths::pathInDocuments("IMG_030" + std::to_string(i) + ".jpg"));
    // None or one file is accepted, since it depends on timing how far the first photo had come
    // when Cancel was tapped. The screen stays on top because a cancelled run opens no result
    // screen.
    EXPECT_LE(written, 1u);
    EXPECT_EQ(navigation->topViewController(), screen);
}

TEST(SourcePhotoPreview, TemporaryCopiesKeepOnlyTheLastPathComponent)
{
    // The name becomes part of a path in the temporary directory, so folders in it must not lead
    // the copy elsewhere: "../../etc/x.jpg" keeps only "x.jpg". Where the last part is empty, "."
    // or "..", there is no usable file name and "Photo" is used.
    const std::pair<std::string, std::string> cases[] = { { "IMG_1.HEIC", "IMG_1.HEIC" }, { "../../etc/x.jpg", "x.jpg" }, { "", "Photo" },
        { ".", "Photo" }, { "..", "Photo" }, { "a/..", "Photo" }, { "dir/", "Photo" } };
    for (const auto& [original, expected] : cases) {
        SCOPED_TRACE(original);
        EXPECT_EQ(ZKSourcePhotoEmslPreview::temporaryFileName(original), expected);
    }
}

TEST_F(ImageScreenTest, ATappedThumbnailPreviewsTheSourceFromATemporaryCopy)
{
    auto model = photoModel("IMG_0401.jpg", 320, 240);
    auto screen = openBatch({ model });
    auto row = std::dynamic_pointer_cast<ZKBatchCompressImageTableViewCell>(screen->mTableView()->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(row);
    ASSERT_TRUE(waitFor([&] { return row->previewImageView()->image() != nullptr; }));
    driver->tap(*row->previewImageView());
    std::shared_ptr<ZKFilesPreviewEoesController> preview;
    ASSERT_TRUE(waitFor([&] {
        preview = std::dynamic_pointer_cast<ZKFilesPreviewEoesController>(screen->presentedViewController());
        return preview != nullptr;
    }));
    // The count is asserted first because the next step takes the front element, which an empty
    // list does not have.
    ASSERT_EQ(preview->fileModels().size(), 1u);
    const std::string copy = preview->fileModels().front()->filePath;
    EXPECT_EQ(std::filesystem::path(copy).parent_path(), tov::Sandbox::current()->temporaryDirectory());
    EXPECT_TRUE(std::filesystem::exists(copy));
    screen->dismissViewController(false);
    // The copy's removal is tied to the end of the preview, so the test's own reference has to go
    // before the idle run; otherwise it could hold the controller, and with it the file.
    preview.reset();
    driver->runUntilIdle();
    EXPECT_FALSE(std::filesystem::exists(copy));
}
