/*
 * Drives the photo preview pager inside a picker in a test window and checks which page is
 * current, what Done selects or hands back, and how an iCloud download holds Done up. Tests first
 * fill the library with fixture photos, then show a picker, then reach the pager by pushing it or
 * by taking it from the top of the picker's stack. From there they act through taps and content
 * offsets. The library, driver, picker and pager are shared through the fixture. Images, downloads
 * and transitions finish later than the call that starts them, so a wait comes before their
 * results are checked.
 */
#include "picker/screens/ZKOSFenwaPhotoPreviewIccpController.h"
#include "picker/screens/FenwaAlbumPickerController.h"
#include "picker/screens/FenwaCollectionView.h"
#include "picker/screens/FenwaGifPreviewCell.h"
#include "picker/screens/FenwaVideoPreviewCell.h"
#include "picker/screens/ZKOSFenwaGifPhotoPreviewIccpController.h"
#include "picker/screens/ZKOSFenwaImagePickerIccpController.h"
#include "picker/screens/ZKOSFenwaPhotoPickerIccpController.h"
#include "picker/screens/ZKOSFenwaPhotoPreviewIccpCell.h"
#include "picker/screens/ZKOSFenwaPhotoPreviewIccpView.h"
#include "picker/screens/ZKOSFenwaProgressIccpView.h"
#include "picker/screens/tests/PickerGifFixture.h"
#include "picker/service/ZKOSFenwaImageIccpManager.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/media/Player.h"
#include "platform/photos/tests/PhotosTestSupport.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The pager pushed in a picker, over a library of the test's own.
class PreviewPager : public tov::test::PhotoLibraryTest {
protected:
    void SetUp() override
    {
        PhotoLibraryTest::SetUp();
        openLibrary();
        // Authorization is set on the library object, so it has to follow openLibrary(), and
        // makeModels sets it again when it opens the library a second time.
        ASSERT_FALSE(library->setAuthorization(tov::AuthorizationStatus::Authorized).isError());
        // The manager is shared by the whole process. Dropping it here and again in TearDown keeps
        // one test's manager from serving the next test, whose library is a different one.
        ZKOSFenwaImageIccpManager::deallocManager();
        // The config is a shared instance too, so both kinds are switched on explicitly instead of
        // relying on what an earlier test left behind.
        auto config = FenwaImagePickerConfig::sharedInstance();
        config->setAllowPickingImage(true);
        config->setAllowPickingVideo(true);
    }
    void TearDown() override
    {
        // The window lets go of the picker first, then the fixture drops its own pointers, and the
        // idle run works off what that left queued. The manager and the library go last, so the
        // queued work still finds them.
        driver.window().setRootViewController(nullptr);
        pager.reset();
        picker.reset();
        driver.runUntilIdle();
        ZKOSFenwaImageIccpManager::deallocManager();
        PhotoLibraryTest::TearDown();
    }

    // Photos named p0.jpg, p1.jpg...; the named ones are only in iCloud.
    std::vector<std::shared_ptr<ZKOSFenwaAssetIccpModel>> makeModels(int count, std::set<std::string> cloudOnly = {})
    {
        // Identifiers are collected rather than assets because the library may be reopened below.
        // The assets are then fetched from the library that is in use when the models are made.
        std::vector<std::string> identifiers;
        for (int i = 0; i < count; ++i) {
            const std::string name = "p" + std::to_string(i) + ".jpg";
            identifiers.push_back(createAsset(writeFixture(name, tov::test::makeJpeg(300, 200))));
        }
        // The cloud-only names go into the configuration, which takes effect when a library is
        // opened. That is why the library is opened again once the photos exist.
        if (!cloudOnly.empty()) {
            configuration.cloudOnlyOriginalFilenames = std::move(cloudOnly);
            openLibrary();
            EXPECT_FALSE(library->setAuthorization(tov::AuthorizationStatus::Authorized).isError());
        }
        // The models keep the order of creation, so models[2] is p2.jpg. Tests rely on this when
        // they compare a selected model with a page number.
        std::vector<std::shared_ptr<ZKOSFenwaAssetIccpModel>> models;
        for (const auto& identifier : identifiers)
            models.push_back(ZKOSFenwaImageIccpManager::manager()->createModelWithAsset(
                tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier }).firstObject()));
        return models;
    }
    void openPager(std::vector<std::shared_ptr<ZKOSFenwaAssetIccpModel>> models, int64_t index)
    {
        // Nine images at most, four columns, no delegate, and no photo grid pushed by the picker
        // itself, so the pager pushed below lands directly on the album list.
        picker = ZKOSFenwaImagePickerIccpController::initWithMaxImagesCountColumnNumberDelegatePushPhotoPickerVc(9, 4, {}, false);
        driver.window().setRootViewController(picker);
        driver.runUntilIdle();
        // The album list under the pager lists on a worker behind the picker's HUD,
        // which takes every touch until the list is in.
        ASSERT_TRUE(tov::test::runMainUntil([&] { return !picker->albumPickerController()->isLoadingAlbums(); }));
        ASSERT_FALSE(picker->isProgressHUDShown());
        pager = ZKOSFenwaPhotoPreviewIccpController::create();
        pager->models = std::move(models);
        // The models and the index are set before the push, so the pager already knows its page
        // when it first lays out and needs no scroll to get there.
        pager->setCurrentIndex(index);
        // The block only counts, so a test can press Done more than once and read the picker's
        // selection in between.
        pager->doneButtonClickBlock = [this](bool) { ++dones; };
        picker->pushViewController(pager, false);
        driver.runUntilIdle();
    }
    // Worker results in real time, the clock (the cloud stand-in, animations) moved on
    // only while no worker is busy.
    bool waitFor(const std::function<bool()>& condition, double virtualSeconds = 10)
    {
        return tov::test::runMainAndClockUntil(condition, virtualSeconds);
    }
    // Pages are spaced by the view's width plus the gap, so page n starts at n times this value
    // and not at n times the view's width. It reads the pager's bounds, so the pager must exist.
    double pageWidth() const { return pager->view()->bounds().size.width + ZKOSFenwaPhotoPreviewIccpController::kPageGap; }
    // Looks at what the picker presents, not the pager. The kind is checked before the static
    // cast, so the result is null both when nothing is presented and when something other than an
    // alert is.
    std::shared_ptr<tov::AlertController> shownAlert() const
    {
        auto shown = picker->presentedViewController();
        return shown && shown->isAlertController() ? std::static_pointer_cast<tov::AlertController>(shown) : nullptr;
    }

    tov::UITestDriver driver;
    std::shared_ptr<ZKOSFenwaImagePickerIccpController> picker;
    std::shared_ptr<ZKOSFenwaPhotoPreviewIccpController> pager;
    // Runs of the Done block. GoogleTest builds a new fixture object for each test, so the count
    // starts at zero every time.
    int dones { 0 };
};

TEST_F(PreviewPager, OpensOnItsPageAndSwitchesPagesAtHalfAPage)
{
    openPager(makeModels(5), 3);
    EXPECT_EQ(pager->currentIndex(), 3);
    EXPECT_DOUBLE_EQ(pager->collectionView()->contentOffset().x, 3 * pageWidth()) << "page 3 shows at once";

    // An offset measured in page widths and the index the pager should report there.
    struct Step {
        double pages;
        int64_t expected;
    };
    // The index changes at the half-way point: 0.49 pages is still page 0 and 0.51 is already page
    // 1. The steps run in order on one pager, so 5.2 is reached from index 4 and shows that 5,
    // which five models do not have, is not taken up.
    const Step steps[] = {
        { 0.49, 0 },
        { 0.51, 1 },
        { 2.49, 2 },
        { 4.0, 4 },
        { 5.2, 4 }, // past the last page: the index stays
        { 0.0, 0 },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << step.pages << " pages");
        pager->collectionView()->setContentOffset({ step.pages * pageWidth(), 0 });
        EXPECT_EQ(pager->currentIndex(), step.expected);
    }
}

TEST_F(PreviewPager, DoneWithNothingSelectedSelectsTheItemOnScreen)
{
    auto models = makeModels(4);
    openPager(models, 2);
    ASSERT_TRUE(picker->selectedModels().empty());
    driver.tap(*pager->doneButton());
    ASSERT_EQ(picker->selectedModels().size(), 1u);
    // The same model object is expected, not an equal one, which is why the flag can be read from
    // the test's own models[2] on the next line.
    EXPECT_EQ(picker->selectedModels()[0], models[2]);
    EXPECT_TRUE(models[2]->isSelected);
    EXPECT_EQ(dones, 1);

    // With something picked, Done takes the selection as it is.
    pager->collectionView()->setContentOffset({ 0, 0 });
    // Page 0 is not selected, so the count would become 2 if Done added the item on screen
    // regardless of the existing selection.
    driver.tap(*pager->doneButton());
    EXPECT_EQ(picker->selectedModels().size(), 1u);
    EXPECT_EQ(dones, 2);
}

TEST_F(PreviewPager, ACloudPhotoShowsItsRingAndDoneWaitsForItsDownload)
{
    openPager(makeModels(1, { "p0.jpg" }), 0);
    auto page = std::dynamic_pointer_cast<ZKOSFenwaPhotoPreviewIccpCell>(pager->collectionView()->cellForItemAtIndexPath(tov::IndexPath::forItem(0, 0)));
    ASSERT_TRUE(page);
    // Waiting for the first progress above 0 stops the test in the middle of the download. The
    // check below 1 makes sure it has not already ended, since the alert is expected only in
    // between.
    ASSERT_TRUE(waitFor([&] { return pager->progress() > 0; }));
    EXPECT_LT(pager->progress(), 1);
    EXPECT_FALSE(page->previewView()->progressView()->isHidden());

    driver.tap(*pager->doneButton());
    auto alert = shownAlert();
    ASSERT_TRUE(alert) << "Done waits while the page on screen downloads";
    EXPECT_EQ(alert->title(), "Synchronizing photos from iCloud");
    EXPECT_EQ(dones, 0);

    // The download ends on this page: the alert goes and Done runs by itself.
    ASSERT_TRUE(waitFor([&] { return dones == 1; }));
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_EQ(pager->progress(), 1);
    EXPECT_TRUE(page->previewView()->progressView()->isHidden());
    // The Done that ran by itself took the usual path: nothing was selected, so it selected the
    // page on screen.
    EXPECT_EQ(picker->selectedModels().size(), 1u);
}

TEST_F(PreviewPager, ADownloadLeftBehindByScrollingNeverBlocksDone)
{
    openPager(makeModels(2, { "p0.jpg" }), 0);
    ASSERT_TRUE(waitFor([&] { return pager->progress() > 0; }));
    ASSERT_LT(pager->progress(), 1);

    // Page 0 is left in mid-download for page 1, whose photo is local, so Done has nothing to wait
    // for there.
    pager->collectionView()->setContentOffset({ pageWidth(), 0 });
    ASSERT_EQ(pager->currentIndex(), 1);
    EXPECT_EQ(pager->progress(), 0) << "the progress is the page on screen's";
    driver.tap(*pager->doneButton());
    EXPECT_EQ(shownAlert(), nullptr);
    EXPECT_EQ(dones, 1);

    // Coming back to the page whose download was given up does not block Done either.
    driver.advance(5);
    pager->collectionView()->setContentOffset({ 0, 0 });
    ASSERT_EQ(pager->currentIndex(), 0);
    // Either 0 or a finished download is accepted. A value strictly between them is the state in
    // which Done puts up its alert in the cloud test above, so that is what is ruled out.
    EXPECT_TRUE(pager->progress() == 0 || pager->progress() >= 1) << pager->progress();
}

TEST_F(PreviewPager, AMixedAlbumShowsEachKindOnItsOwnPage)
{
    // Makes a JPEG of one flat colour, so that a single pixel of the screenshot can tell which
    // photo is showing.
    auto solid = [](const tov::Color& color) {
        auto context = tov::BitmapContext::create({ 300, 200 }).releaseValue();
        context->fillRect({ { 0, 0 }, { 300, 200 } }, color);
        return context->makeImage()->jpegData(0.95).releaseValue();
    };
    auto manager = ZKOSFenwaImageIccpManager::manager();
    auto modelOf = [&](const std::string& id) {
        return manager->createModelWithAsset(tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ id }).firstObject());
    };
    const std::string clip = folder + "/clip.mp4";
    tov::test::writeMovie(clip, 64, 48, 10, 20);
    std::vector<std::shared_ptr<ZKOSFenwaAssetIccpModel>> models {
        modelOf(createAsset(writeFixture("red.jpg", solid(tov::Color(1, 0, 0))))),
        modelOf(createAsset(writeFixture("moving.gif", picker_test::makeAnimatedGif(4, { 20 }, 60, 40)))),
        modelOf(createAsset(clip, true)),
        modelOf(createAsset(writeFixture("blue.jpg", solid(tov::Color(0, 0, 1))))),
    };
    picker = ZKOSFenwaImagePickerIccpController::initWithMaxImagesCountColumnNumberDelegatePushPhotoPickerVc(9, 4, {}, false);
    // This test does not use openPager because these two switches have to be set on the picker
    // before the pager is pushed; the expected pages include a GIF and a video.
    picker->allowPickingMultipleVideo = true;
    picker->allowPickingGif = true;
    driver.window().setRootViewController(picker);
    driver.runUntilIdle();
    pager = ZKOSFenwaPhotoPreviewIccpController::create();
    pager->models = models;
    picker->pushViewController(pager, false);
    driver.runUntilIdle();

    // TOVANIQUE_PICKER_SHOTS=folder keeps each page's picture for a look by eye.
    const char* shots = std::getenv("TOVANIQUE_PICKER_SHOTS");
    // Expected cell classes by page, in the order of the models above: photo, GIF, clip, photo.
    const std::string kinds[] = { "ZKOSFenwaPhotoPreviewIccpCell", "FenwaGifPreviewCell", "FenwaVideoPreviewCell", "ZKOSFenwaPhotoPreviewIccpCell" };
    for (int64_t page = 0; page < 4; ++page) {
        SCOPED_TRACE(testing::Message() << "page " << page);
        pager->collectionView()->setContentOffset({ static_cast<double>(page) * pageWidth(), 0 });
        ASSERT_EQ(pager->currentIndex(), page);
        // The cell is looked up after the offset has moved, because a collection view hands out
        // cells only for items it is currently showing.
        auto cell = pager->collectionView()->cellForItemAtIndexPath(tov::IndexPath::forItem(page, 0));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->className(), kinds[page]);
        // Ready means something different for each kind. A video page needs a player with a
        // current frame, while photo and GIF pages need an image in their preview view and no
        // request for GIF data still running.
        ASSERT_TRUE(waitFor([&] {
            if (auto video = std::dynamic_pointer_cast<FenwaVideoPreviewCell>(cell))
                return video->player() && video->player()->currentImage() != nullptr;
            auto photo = std::dynamic_pointer_cast<ZKOSFenwaPhotoPreviewIccpCell>(cell);
            auto view = photo ? photo->previewView() : std::dynamic_pointer_cast<FenwaGifPreviewCell>(cell)->previewView();
            return view->imageView()->image() && !view->isRequestingGIF();
        }));
        driver.advance(0.1);
        auto shot = driver.screenshot(1).releaseValue();
        if (shots)
            (void)shot->writePNG(std::string(shots) + "/pager-page-" + std::to_string(page) + ".png");
        // The middle of a window 390 points wide and 844 high.
        const tov::Color middle = shot->colorAt({ 195, 422 });
        double r = 0, g = 0, b = 0, a = 0;
        middle.getRed(&r, &g, &b, &a);
        // Only the first and last pages have a known flat colour. JPEG does not keep colours
        // exactly, so the channel is compared with a threshold and not with 1.
        if (page == 0) {
            EXPECT_GT(r, 0.8) << "the red photo fills the middle";
        }
        if (page == 3) {
            EXPECT_GT(b, 0.8) << "the blue photo fills the middle";
        }
        // The bars stay over every page.
        EXPECT_FALSE(pager->naviBar()->isHidden());
        EXPECT_FALSE(pager->toolBar()->isHidden());
    }
}

TEST_F(PreviewPager, TheGridOpensThePagerOnTheTappedItemAndPreviewOnTheSelection)
{
    // The returned models are not needed here. The call puts three photos into the library, and
    // with the GIF the grid lists four items through models of its own.
    makeModels(3);
    createAsset(writeFixture("moving.gif", picker_test::makeAnimatedGif(3, { 10 })));
    picker = ZKOSFenwaImagePickerIccpController::initWithMaxImagesCountColumnNumberDelegatePushPhotoPickerVc(9, 4, {}, true);
    picker->allowPickingGif = true;
    driver.window().setRootViewController(picker);
    std::shared_ptr<ZKOSFenwaPhotoPickerIccpController> grid;
    // Three things must hold: the grid is on top, its four models are listed, and no transition is
    // running. The lambda also leaves the grid pointer set for the rest of the test.
    ASSERT_TRUE(waitFor([&] {
        grid = std::dynamic_pointer_cast<ZKOSFenwaPhotoPickerIccpController>(picker->topViewController());
        return grid && grid->models().size() == 4 && !picker->isTransitioning();
    }));
    driver.advance(1);
    auto cellOf = [&](int64_t item) { return grid->collectionView()->cellForItemAtIndexPath(tov::IndexPath::forItem(item, 0)); };
    // Items are found by file name, so the test does not depend on the order in which the grid
    // sorts them. A name that is not there gives -1, and since the results are used as indexes
    // only names created above may be asked for.
    auto indexOf = [&](const std::string& name) {
        for (size_t i = 0; i < grid->models().size(); ++i) {
            if (grid->models()[i]->asset->valueForKey("filename") == name)
                return static_cast<int64_t>(i);
        }
        return int64_t { -1 };
    };

    // A photo: the pager over every item of the grid, on that item.
    const int64_t photo = indexOf("p1.jpg");
    ASSERT_TRUE(cellOf(photo));
    const tov::Rect frame = cellOf(photo)->frame();
    // The tap goes 15 points in from the cell's lower left corner. For a cell at (0, 100) that is
    // 90 points high this is (15, 175) in the collection view, which is then converted to window
    // coordinates for the driver.
    driver.tap(grid->collectionView()->convertPointToView({ frame.origin.x + 15, frame.origin.y + frame.size.height - 15 }, nullptr));
    ASSERT_TRUE(waitFor([&] { return !picker->isTransitioning(); }));
    auto opened = std::dynamic_pointer_cast<ZKOSFenwaPhotoPreviewIccpController>(picker->topViewController());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->models.size(), 4u);
    // Because the pager got the whole grid in the same order, the index in the grid is also the
    // page number.
    EXPECT_EQ(opened->currentIndex(), photo);

    // Back, then two items picked: Preview pages through those two only.
    driver.tap(*opened->backButton());
    ASSERT_TRUE(waitFor([&] { return picker->topViewController() == grid && !picker->isTransitioning(); }));
    // The selection is made on the picker directly, p0 before p2, and the pager is expected to
    // keep that order, with p2.jpg on its second page.
    picker->addSelectedModel(grid->models()[static_cast<size_t>(indexOf("p0.jpg"))]);
    picker->addSelectedModel(grid->models()[static_cast<size_t>(indexOf("p2.jpg"))]);
    grid->previewButtonClick();
    ASSERT_TRUE(waitFor([&] { return !picker->isTransitioning(); }));
    auto preview = std::dynamic_pointer_cast<ZKOSFenwaPhotoPreviewIccpController>(picker->topViewController());
    ASSERT_TRUE(preview);
    ASSERT_EQ(preview->models.size(), 2u);
    EXPECT_EQ(preview->models[1]->asset->valueForKey("filename"), "p2.jpg");

    // A GIF while GIFs are picked on their own (and nothing is picked): the GIF preview.
    picker->popViewController(false);
    // The loop walks a copy, because removeSelectedModel changes the picker's selection while the
    // loop is running.
    for (auto model : std::vector(picker->selectedModels()))
        picker->removeSelectedModel(model);
    driver.runUntilIdle();
    const int64_t gif = indexOf("moving.gif");
    const tov::Rect gifFrame = cellOf(gif)->frame();
    driver.tap(grid->collectionView()->convertPointToView({ gifFrame.origin.x + 15, gifFrame.origin.y + gifFrame.size.height - 15 }, nullptr));
    ASSERT_TRUE(waitFor([&] { return !picker->isTransitioning(); }));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZKOSFenwaGifPhotoPreviewIccpController>(picker->topViewController()));
}

TEST_F(PreviewPager, APreviewOnlyPickerHandsBackWhatIsStillPickedOnceItHasGone)
{
    auto models = makeModels(3);
    std::vector<std::shared_ptr<const tov::PhotoAsset>> assets;
    std::vector<std::shared_ptr<tov::Image>> photos;
    for (const auto& model : models) {
        assets.push_back(model->asset);
        // Each asset gets an image object of its own, so comparing pointers at the end shows which
        // photos came back.
        photos.push_back(tov::test::makeImage(30, 20));
    }
    // A plain controller presents the picker, so its presentedViewController tells whether the
    // picker has been dismissed.
    auto host = tov::ViewController::create();
    driver.window().setRootViewController(host);
    picker = ZKOSFenwaImagePickerIccpController::initWithSelectedAssetsSelectedPhotosIndex(assets, photos, 1);
    std::vector<std::shared_ptr<tov::Image>> handedPhotos;
    std::vector<std::shared_ptr<const tov::PhotoAsset>> handedAssets;
    bool pickerGone = false;
    picker->didFinishPickingPhotosHandle = [&](const auto& images, const auto& picked, bool) {
        handedPhotos = images;
        handedAssets = picked;
        // Recorded inside the handler, since a check after the wait could not tell whether the
        // picker had gone before the handler ran or only afterwards.
        pickerGone = host->presentedViewController() == nullptr;
    };
    host->presentViewController(picker, false);
    driver.runUntilIdle();
    // Nothing is pushed by the test here. The picker made from assets and photos already has its
    // pager on top, opened on the index it was given.
    pager = std::dynamic_pointer_cast<ZKOSFenwaPhotoPreviewIccpController>(picker->topViewController());
    ASSERT_TRUE(pager);
    EXPECT_EQ(pager->currentIndex(), 1);
    ASSERT_EQ(pager->models.size(), 3u);
    EXPECT_TRUE(pager->selectButton()->isSelected());

    // The middle item is put back; Done hands over the other two.
    driver.tap(*pager->selectButton());
    EXPECT_EQ(picker->selectedModels().size(), 2u);
    driver.tap(*pager->doneButton());
    ASSERT_TRUE(waitFor([&] { return !handedAssets.empty(); }));
    EXPECT_TRUE(pickerGone);
    ASSERT_EQ(handedAssets.size(), 2u);
    EXPECT_EQ(handedAssets[0], assets[0]);
    EXPECT_EQ(handedAssets[1], assets[2]);
    ASSERT_EQ(handedPhotos.size(), 2u);
    // With item 1 put back, the second photo has to be photos[2], so photos and assets are still
    // paired. It is the very object passed in, not a newly loaded picture.
    EXPECT_EQ(handedPhotos[1], photos[2]);
}

TEST_F(PreviewPager, ACropPickerHandsBackTheCropRectangleOfThePhoto)
{
    auto models = makeModels(1);
    auto host = tov::ViewController::create();
    driver.window().setRootViewController(host);
    std::shared_ptr<tov::Image> cropped;
    std::shared_ptr<const tov::PhotoAsset> croppedAsset;
    picker = ZKOSFenwaImagePickerIccpController::initCropTypeWithAssetPhotoCompletion(models[0]->asset, tov::test::makeImage(300, 200),
        [&](const auto& image, const auto& asset) {
            cropped = image;
            croppedAsset = asset;
        });
    host->presentViewController(picker, false);
    driver.runUntilIdle();
    pager = std::dynamic_pointer_cast<ZKOSFenwaPhotoPreviewIccpController>(picker->topViewController());
    ASSERT_TRUE(pager);
    ASSERT_TRUE(pager->cropView());
    // The frame shown to the user and the picker's cropRect must agree, because the size of the
    // result is worked out from cropRect below.
    EXPECT_EQ(pager->cropView()->frame(), picker->cropRect());
    EXPECT_TRUE(pager->numberImageView()->isHidden()) << "the crop look has no count badge";
    auto page = std::dynamic_pointer_cast<ZKOSFenwaPhotoPreviewIccpCell>(pager->collectionView()->cellForItemAtIndexPath(tov::IndexPath::forItem(0, 0)));
    ASSERT_TRUE(page);
    // The page needs its picture before Done is tapped, as the crop is taken from what the page
    // shows.
    ASSERT_TRUE(waitFor([&] { return page->previewView()->imageView()->image() != nullptr; }));

    driver.tap(*pager->doneButton());
    ASSERT_TRUE(waitFor([&] { return cropped != nullptr; }));
    EXPECT_EQ(croppedAsset, models[0]->asset);
    EXPECT_EQ(host->presentedViewController(), nullptr);
    // The rectangle is in points and the result in pixels, so a 300-point side on a screen of
    // scale 2 would give 600. Width and height are both compared with this one side because the
    // crop is square, with one pixel allowed for rounding.
    const double side = picker->cropRect().size.width * tov::Screen::main().scale();
    EXPECT_NEAR(cropped->pixelWidth(), side, 1);
    EXPECT_NEAR(cropped->pixelHeight(), side, 1);
}

}
