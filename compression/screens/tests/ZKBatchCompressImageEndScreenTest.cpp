// The image result screen and its rows: photo totals, saving photos (the rating count
// of save-all, no registry entry), the delete-all alert, source previews through a
// temporary copy, and the result row's own thumbnail (from the thumbnail service, the
// source's picture when there is none, never a late one in a reused row).

#include "ImageScreenTestSupport.h"
#include "compression/engine/ZKEditedVideoAsset.h"
#include "compression/screens/ZKBatchCompressImageEndTableViewCell.h"
#include "compression/screens/ZKBatchCompressImageEndViewController.h"
#include "frame/base/ZKFileManagerPaths.h"
#include "library/items/ZKFilesPreviewEoesController.h"
#include "platform/foundation/StagedFile.h"
#include "platform/services/ThumbnailGenerator.h"
#include "platform/ui/AlertController.h"

using namespace imagetest;
using ImageResultScreen = ZKBatchCompressImageEndViewController;

namespace {

// A thumbnail service that keeps every request until the test answers it.
class HeldThumbnailGenerator : public tov::ThumbnailGenerator {
public:
    // The base class gets a null argument because the two overrides below replace both generating
    // and cancelling. Nothing is rendered, so the test alone decides when a request is answered
    // and with which picture.
    HeldThumbnailGenerator()
        : ThumbnailGenerator(nullptr)
    {
    }
    void generateRepresentationsForRequest(std::shared_ptr<tov::ThumbnailRequest> request, UpdateHandler handler) override
    {
        // Request and handler stay paired in order of arrival: held[0] belongs to the first
        // request made, and calling its second member delivers the answer.
        held.push_back({ std::move(request), std::move(handler) });
    }
    // Cancelling only records the request and leaves its handler in held. A test can therefore
    // still answer a cancelled request, which is the late case a reused row has to withstand.
    void cancelRequest(const std::shared_ptr<tov::ThumbnailRequest>& request) override { cancelled.push_back(request); }
    std::vector<std::pair<std::shared_ptr<tov::ThumbnailRequest>, UpdateHandler>> held;
    std::vector<std::shared_ptr<tov::ThumbnailRequest>> cancelled;
};

} // namespace

class ImageResultTest : public ImageScreenTest {
protected:
    void TearDown() override
    {
        // The shared generator is global state, so a held one set by a test has to be taken out
        // here or the next test's rows would send their requests to it.
        tov::ThumbnailGenerator::setSharedGenerator(nullptr);
        screen.reset();
        ImageScreenTest::TearDown();
    }
    // A finished model: the source imported, the result a JPEG written into Documents.
    std::shared_ptr<ZKAssetEmslModel> finished(const std::string& name, int width = 160, int height = 120)
    {
        // The defaults give a 160x120 source and an 80x60 result. The same halved numbers go into
        // afterVideoSize and into the JPEG, so model and file agree on the size.
        auto model = photoModel(name, width, height);
        model->afterVideoSize = { double(width / 2), double(height / 2) };
        model->destFilePath = ZKFileManagerPaths::pathInDocuments(name);
        const auto bytes = tov::test::makeImage(width / 2, height / 2)->jpegData(0.5).releaseValue();
        // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value.
        // The string_view only borrows the JPEG bytes, which stay alive in the local until the
        // write is over.
        EXPECT_FALSE(tov::StagedFile::writeNewFile(model->destFilePath, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
                         .isError());
        model->afterRealFileSize = bytes.size();
        return model;
    }
    std::shared_ptr<ImageResultScreen> open(std::vector<std::shared_ptr<ZKAssetEmslModel>> models)
    {
        screen = ImageResultScreen::create();
        // The models are handed over before the push, so the screen has its rows and totals to
        // show when its view comes up. The fixture keeps the screen, and TearDown releases it
        // before the base fixture is taken down.
        screen->setImageAssetModels(std::move(models));
        push(screen);
        return screen;
    }
    size_t photosInLibrary() const { return tov::PhotoAsset::fetchAssetsWithMediaType(tov::AssetMediaType::Image, {}).count(); }

    std::shared_ptr<ImageResultScreen> screen;
};

TEST_F(ImageResultTest, TheTotalsCountImages)
{
    // The models are bare numbers without files: 4 x 2'450'000 bytes gives 9.8MB before, and 4 x
    // 300'000 gives 1.2MB after, both in units of thousands.
    std::vector<std::shared_ptr<ZKAssetEmslModel>> models;
    for (int i = 0; i < 4; ++i) {
        auto model = ZKAssetEmslModel::create();
        model->beforeVideoFileSize = 2'450'000;
        model->afterRealFileSize = 300'000;
        models.push_back(model);
    }
    open(models);
    EXPECT_EQ(screen->title(), "Compressed");
    EXPECT_EQ(screen->beforeTitleLabel()->text(), "Original Image: 9.8MB");
    EXPECT_EQ(screen->afterTitleLabel()->text(), "Compressed: 1.2MB, Number of Images: 4");
}

TEST_F(ImageResultTest, SaveAllCountsEverySavedPhotoAndOnceMore)
{
    struct Case {
        bool oneFails;
        int64_t useCount;
        size_t savedToasts;
    };
    // Four good photos count four saves plus one for the batch, 5 in total, and show one success
    // toast. With one failing, the three that were saved plus one make 4, and a "Failed" toast
    // takes the place of the success toast.
    const Case cases[] = { { false, 5, 1 }, { true, 4, 0 } };
    int batch = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oneFails);
        ZKAskForRateEorsManager::shareInstance()->setCoreFuncUseCount(0);
        std::vector<std::shared_ptr<ZKAssetEmslModel>> models;
        for (int i = 0; i < 4; ++i)
            models.push_back(finished("IMG_" + std::to_string(batch) + std::to_string(i) + ".jpg"));
        // The batch number is part of the file names (IMG_00.jpg to IMG_03.jpg, then IMG_10.jpg to
        // IMG_13.jpg), so the second case does not write over results the first left in Documents.
        ++batch;
        if (c.oneFails)
            std::filesystem::remove(models[2]->destFilePath);
        open(models);
        // Read after finished() has imported the source photos, so the later difference holds only
        // what save-all added: 4, or 3 when one result file is gone.
        const size_t before = photosInLibrary();
        driver->tap(*screen->saveAllButton());
        // The button being enabled again is taken as the end of the whole save. The idle run after
        // it lets the closing toasts appear before they are counted.
        ASSERT_TRUE(waitFor([&] { return screen->saveAllButton()->isEnabled(); }, 600));
        driver->runUntilIdle();
        const auto shown = hudTexts();
        EXPECT_EQ(size_t(std::count(shown.begin(), shown.end(), "Saved to the Photos app")), c.savedToasts);
        EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const std::string& t) { return t.rfind("Failed", 0) == 0; }), c.oneFails ? 1 : 0);
        EXPECT_EQ(useCount(), c.useCount);
        EXPECT_EQ(photosInLibrary(), before + (c.oneFails ? 3 : 4));
        // Photos leave no entry in the registry of compressed videos.
        auto photos = tov::PhotoAsset::fetchAssetsWithMediaType(tov::AssetMediaType::Image, {});
        // The loop goes over all images in the library, the imported sources as well as the saved
        // results, and expects edit type 0 for each.
        for (size_t i = 0; i < photos.count(); ++i)
            EXPECT_EQ(ZKEditedVideoAsset::editTypeForVideoAssetId(photos.objectAtIndex(i)->localIdentifier), 0);
        // Time passes so that this case's toasts are gone before the next one counts its own. The
        // second case expects no success toast, and one left over from the first would break that.
        driver->advance(3);
    }
}

TEST_F(ImageResultTest, TheDeleteAllAlertAsksAboutOriginalImages)
{
    open({ finished("IMG_0001.jpg") });
    // The test stops at the alert's texts and taps neither action, so no photo is deleted. The
    // count of actions is asserted first because the checks after it index into the list.
    driver->tap(*screen->beforeDeleteButton());
    driver->runUntilAnimationsEnd(2);
    auto alert = std::dynamic_pointer_cast<tov::AlertController>(screen->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Delete Original Image from Photo Library");
    EXPECT_EQ(alert->message(), "Are you sure?");
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), "Cancel");
    EXPECT_EQ(alert->actions()[0]->style(), tov::AlertActionStyle::Cancel);
    EXPECT_EQ(alert->actions()[1]->title(), "Delete");
}

TEST_F(ImageResultTest, PreviewsShowFilesAndTheSourcesCopyGoesWhenThePreviewCloses)
{
    auto model = finished("IMG_0002.jpg");
    open({ model });
    auto row = std::dynamic_pointer_cast<ZKBatchCompressImageEndTableViewCell>(screen->mTableView()->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(row);
    // Presenting takes a moment, so the helper polls for it. It ignores the result of waitFor and
    // returns null on a timeout, which is why callers assert the pointer before they use it.
    auto presentedPreview = [&] {
        std::shared_ptr<ZKFilesPreviewEoesController> preview;
        waitFor([&] {
            preview = std::dynamic_pointer_cast<ZKFilesPreviewEoesController>(screen->presentedViewController());
            return preview != nullptr;
        });
        return preview;
    };
    driver->tap(*row->afterPreviewButton());
    auto preview = presentedPreview();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->fileModels().front()->filePath, model->destFilePath);
    screen->dismissViewController(false);
    // The test's own reference would keep the preview controller alive after the dismissal. It is
    // dropped before the idle run so that whatever follows the closing can happen. The result's
    // preview shows the real file, which has to outlast it.
    preview.reset();
    driver->runUntilIdle();
    EXPECT_TRUE(std::filesystem::exists(model->destFilePath));

    // Two rounds show that the source can be previewed again after its copy was removed. The
    // expected path is the plain name both times, so a copy left behind or a numbered name would
    // fail the second round.
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        driver->tap(*row->beforePreviewButton());
        preview = presentedPreview();
        ASSERT_TRUE(preview);
        const std::string copy = preview->fileModels().front()->filePath;
        EXPECT_EQ(copy, (tov::Sandbox::current()->temporaryDirectory() / "IMG_0002.jpg").string());
        EXPECT_TRUE(std::filesystem::exists(copy));
        screen->dismissViewController(false);
        preview.reset();
        driver->runUntilIdle();
        EXPECT_FALSE(std::filesystem::exists(copy));
    }

    // No result file: the result preview does nothing.
    std::filesystem::remove(model->destFilePath);
    driver->tap(*row->afterPreviewButton());
    driver->runUntilAnimationsEnd(1);
    EXPECT_FALSE(screen->presentedViewController());
}

TEST_F(ImageResultTest, AResultWithoutThumbnailShowsTheSourcesPictureOnBothSides)
{
    auto model = finished("IMG_0003.jpg");
    // Not a picture: the thumbnail service can make nothing of it.
    std::filesystem::remove(model->destFilePath);
    // The file exists but holds four bytes that are no image, which is a different case from a
    // result that is not there at all.
    tov::test::writeBytes(model->destFilePath, { 'n', 'o', 'p', 'e' });
    open({ model });
    auto row = std::dynamic_pointer_cast<ZKBatchCompressImageEndTableViewCell>(screen->mTableView()->cellForRowAtIndexPath({ 0, 0 }));
    ASSERT_TRUE(row);
    // The wait covers both conditions, because the row may know that it falls back to the source
    // before the source's picture has loaded. Comparing earlier could find two empty views equal
    // and prove nothing.
    ASSERT_TRUE(waitFor([&] { return row->showsSourceAsResult() && row->beforeIconImageView()->image(); }));
    EXPECT_EQ(row->afterIconImageView()->image(), row->beforeIconImageView()->image());
}

TEST_F(ImageResultTest, AReusedRowNeverShowsTheFormerResultsLateThumbnail)
{
    auto generator = std::make_shared<HeldThumbnailGenerator>();
    tov::ThumbnailGenerator::setSharedGenerator(generator);
    auto first = finished("IMG_0004.jpg");
    auto second = finished("IMG_0005.jpg");
    auto row = ZKBatchCompressImageEndTableViewCell::create();
    row->setAssetModel(first);
    // Giving the same row a second model stands in for the table reusing it. No table is involved,
    // so the order of the two requests is fixed.
    row->setAssetModel(second);
    ASSERT_EQ(generator->held.size(), 2u);
    // The request asks for the result's own size, 80x60 for these models, at the main screen's
    // scale.
    EXPECT_EQ(generator->held[0].first->size(), first->afterVideoSize);
    EXPECT_EQ(generator->held[0].first->scale(), tov::Screen::main().scale());
    EXPECT_EQ(generator->cancelled, (std::vector<std::shared_ptr<tov::ThumbnailRequest>> { generator->held[0].first }));
    auto late = std::make_shared<tov::ThumbnailRepresentation>();
    late->image = tov::test::makeImage(8, 8);
    // The first model's answer arrives although its request was cancelled. The row must stay
    // empty: its current model has had no answer yet, and this picture belongs to the former one.
    generator->held[0].second(late, tov::ThumbnailRepresentationType::Thumbnail, std::nullopt);
    driver->runUntilIdle();
    EXPECT_EQ(row->afterIconImageView()->image(), nullptr);
    auto current = std::make_shared<tov::ThumbnailRepresentation>();
    current->image = tov::test::makeImage(6, 6);
    generator->held[1].second(current, tov::ThumbnailRepresentationType::Thumbnail, std::nullopt);
    driver->runUntilIdle();
    // The second answer is accepted, so the row did not simply stop listening after the late one.
    // The two pictures are separate objects, and the comparison tells which of them is shown.
    EXPECT_EQ(row->afterIconImageView()->image(), current->image);
}
