// The batch photo road through the running app: three photos generated here are
// imported, picked on the home screen's batch tile, compressed from the batch image
// screen under its HUD, and listed by the image result screen with their files in
// Documents. Each photo's size reads the same on the batch screen and on the result
// screen.

#include "compression/screens/ZKBatchCompressImageEndTableViewCell.h"
#include "compression/screens/ZKBatchCompressImageEndViewController.h"
#include "compression/screens/ZKBatchCompressImageTableViewCell.h"
#include "compression/screens/ZKBatchCompressImageViewController.h"
#include "frame/base/ZKFileManagerPaths.h"
#include "frame/base/ZKStringFormat.h"
#include "frame/shell/AppDelegate.h"
#include "frame/shell/ZKMainNewDoesViewController.h"
#include "frame/ui/ZKToolItemEorsView.h"
#include "picker/screens/FenwaCollectionView.h"
#include "picker/screens/ZKOSFenwaAssetIccpCell.h"
#include "picker/screens/ZKOSFenwaImagePickerIccpController.h"
#include "picker/screens/ZKOSFenwaPhotoPickerIccpController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/graphics/Image.h"
#include "platform/photos/tests/PhotosTestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// Drives a batch compression from the home screen to the result screen, with a real photo library
// and real encoders behind it. SetUp opens the library and launches the app; the test then imports
// photos and moves from screen to screen by taps. Library and encoder work runs on worker threads
// in real time while the screens follow the virtual clock, so each change of screen is awaited
// with waitFor. The texts shown on the way are kept by asset and compared at the end.
struct BatchImageFlowTest : tov::test::PhotoLibraryTest {
    void SetUp() override
    {
        // The base fixture and the library come first, so that the app finds an open library when
        // it launches.
        PhotoLibraryTest::SetUp();
        openLibrary();
        AppDelegate::initialize();
        delegate = AppDelegate::create();
        tov::Application::shared().setDelegate(delegate);
        tov::Application::shared().launch();
        driver = std::make_unique<tov::UITestDriver>(delegate->window);
        driver->runUntilIdle();
    }
    std::shared_ptr<tov::NavigationController> navigation()
    {
        auto tabs = std::dynamic_pointer_cast<tov::TabBarController>(delegate->window->rootViewController());
        return std::dynamic_pointer_cast<tov::NavigationController>(tabs->viewControllers()[0]);
    }
    void importPhoto(const std::string& name, const std::vector<uint8_t>& bytes) { createAsset(writeFixture(name, bytes)); }
    // Steps the clock while the library's and the encoders' workers run.
    bool waitFor(const std::function<bool()>& predicate, double wallSeconds = 60)
    {
        // Each poll moves the virtual clock by 0.05 s and then asks the predicate, while
        // wallSeconds limits the real time spent. It gives false on a timeout, so callers wrap it
        // in ASSERT_TRUE. The predicate runs many times and must bear being repeated.
        return tov::test::runMainUntil(
            [&] {
                tov::RunLoop::main().advance(0.05);
                return predicate();
            },
            wallSeconds);
    }

    // Declared before the driver, so the driver, which works on this delegate's window, is
    // destroyed first.
    std::shared_ptr<AppDelegate> delegate;
    std::unique_ptr<tov::UITestDriver> driver;
};

} // namespace

TEST_F(BatchImageFlowTest, ThreePickedPhotosAreCompressedIntoDocuments)
{
    // The names mix upper and lower case extensions on purpose of the last check, where the
    // written files all end in lower case. The sizes differ too, so that a mix-up between photos
    // would show in the dimensions.
    importPhoto("IMG_0001.JPG", tov::test::makeJpeg(4032, 3024));
    importPhoto("Drawing.PNG", tov::test::makePng(640, 480));
    importPhoto("IMG_0003.jpg", tov::test::makeJpeg(600, 800));

    auto home = std::dynamic_pointer_cast<ZKMainNewDoesViewController>(navigation()->topViewController());
    ASSERT_TRUE(home);
    std::shared_ptr<ZKToolItemEorsView> tile;
    // The tile is found by its tag, so the test does not depend on where it stands on the home
    // screen.
    for (const auto& item : home->toolItemViews()) {
        if (item->tag == ZKMainNewDoesViewController::kBatchImageTileTag)
            tile = item;
    }
    ASSERT_TRUE(tile);
    driver->tap(*tile);
    std::shared_ptr<ZKOSFenwaPhotoPickerIccpController> grid;
    // The predicate sets grid afresh on each poll, and it is null until the picker is up. A
    // finished fetch and all three models are both needed before cells can be looked up.
    ASSERT_TRUE(waitFor([&] {
        auto picker = std::dynamic_pointer_cast<ZKOSFenwaImagePickerIccpController>(home->presentedViewController());
        grid = picker ? std::dynamic_pointer_cast<ZKOSFenwaPhotoPickerIccpController>(picker->topViewController()) : nullptr;
        return grid && grid->completedFetchCount() > 0 && grid->models().size() == 3;
    }));
    driver->advance(1);
    for (size_t item = 0; item < 3; ++item) {
        // Layout is brought up to date on each pass, so that the lookup after a selection finds
        // current cells; a cell that is not there comes back null and fails the ASSERT.
        driver->window().updateIfNeeded();
        grid->collectionView()->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<ZKOSFenwaAssetIccpCell>(
            grid->collectionView()->cellForItemAtIndexPath(tov::IndexPath::forItem(static_cast<int64_t>(item), 0)));
        ASSERT_TRUE(cell);
        driver->tap(*cell->selectPhotoButton());
    }
    driver->tap(*grid->doneButton());
    std::shared_ptr<ZKBatchCompressImageViewController> screen;
    // The cast stays null as long as another screen is on top of the navigation, so this ends when
    // the batch screen has been pushed.
    ASSERT_TRUE(waitFor([&] {
        screen = std::dynamic_pointer_cast<ZKBatchCompressImageViewController>(navigation()->topViewController());
        return screen != nullptr;
    }));
    driver->advance(1);
    // Has to be an ASSERT: the loop below indexes the models by row and would run past the end
    // with fewer.
    ASSERT_EQ(screen->imageAssetModels().size(), 3u);
    // Each photo's source size as both screens show it, by its asset.
    std::map<std::string, std::vector<std::string>> sizeTexts;
    for (int64_t row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        auto cell = std::dynamic_pointer_cast<ZKBatchCompressImageTableViewCell>(screen->mTableView()->cellForRowAtIndexPath({ 0, row }));
        ASSERT_TRUE(cell);
        const auto& model = screen->imageAssetModels()[size_t(row)];
        // The sides go through int64_t because to_string on a double would print decimals: 4032 by
        // 3024 reads "4032x3024", not "4032.000000x3024.000000".
        EXPECT_EQ(cell->beforeDimensionsLabel()->text(),
            std::to_string(int64_t(model->beforeVideoSize.width)) + "x" + std::to_string(int64_t(model->beforeVideoSize.height)));
        // At this point the size after compression is only the model's estimate, hence the "≈".
        // The result screen is checked against the file itself.
        EXPECT_EQ(cell->afterImageSizeLabel()->text(), "≈" + ZKStringFormat::stringWithFileSizeInThousands(model->afterVideoFileSize));
        sizeTexts[model->asset->localIdentifier].push_back(cell->beforeImageSizeLabel()->text());
    }

    driver->tap(*driver->navigationBarItems(true).front());
    std::set<std::string> labels;
    std::shared_ptr<ZKBatchCompressImageEndViewController> result;
    // Every poll first notes the HUD's text, if a HUD is up, and then looks for the result screen.
    // The set keeps each text once, however many polls see it.
    ASSERT_TRUE(waitFor([&] {
        if (auto hud = screen->compressWaitingView())
            labels.insert(hud->label()->text());
        result = std::dynamic_pointer_cast<ZKBatchCompressImageEndViewController>(navigation()->topViewController());
        return result != nullptr;
    }));
    // The first photo, the large one, takes long enough to be seen on the HUD. The
    // last one's start and end can reach the main queue together and be handled in one
    // turn, before the HUD is looked at again; the tracker's own test follows every
    // count to "3/3".
    EXPECT_TRUE(labels.count("Compressing 1/3"));
    driver->runUntilAnimationsEnd(2);
    ASSERT_EQ(result->mTableView()->numberOfRowsInSection(0), 3);
    std::set<std::string> written;
    for (int64_t row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        // The photo is taken from the cell's own model, so the rows need not be in the order of
        // the batch screen.
        auto cell = std::dynamic_pointer_cast<ZKBatchCompressImageEndTableViewCell>(result->mTableView()->cellForRowAtIndexPath({ 0, row }));
        ASSERT_TRUE(cell);
        const auto& model = cell->assetModel();
        // An ASSERT, because file_size below throws when the file is missing.
        ASSERT_TRUE(std::filesystem::exists(model->destFilePath));
        // Compares the direct parent, so a file in a folder inside Documents would fail.
        EXPECT_EQ(std::filesystem::path(model->destFilePath).parent_path(), std::filesystem::path(ZKFileManagerPaths::pathInDocuments()));
        written.insert(std::filesystem::path(model->destFilePath).filename().string());
        // The size comes from the disk and not from the model, so the label is held to what was
        // really written.
        const uint64_t bytes = std::filesystem::file_size(model->destFilePath);
        EXPECT_EQ(cell->afterCompressedLabel()->text(), "Compressed: " + ZKStringFormat::stringWithFileSizeInThousands(bytes));
        // Decoding the file proves it is a whole image, and its pixels must match the size the
        // model reports.
        auto image = tov::Image::fromFile(model->destFilePath);
        ASSERT_FALSE(image.isError());
        EXPECT_EQ(image.value()->pixelSize(), model->afterVideoSize);
        sizeTexts[model->asset->localIdentifier].push_back(cell->beforeFileSizeLabel()->text());
    }
    // Three keys with two texts each mean that every asset was seen once on each screen.
    ASSERT_EQ(sizeTexts.size(), 3u);
    for (const auto& [asset, texts] : sizeTexts) {
        SCOPED_TRACE(asset);
        ASSERT_EQ(texts.size(), 2u) << "batch screen, result screen";
        // Without this, two blank labels would pass as equal.
        EXPECT_FALSE(texts[0].empty());
        EXPECT_EQ(texts[1], texts[0]);
    }
    // Only the case of the extension changes: "IMG_0001.JPG" becomes "IMG_0001.jpg", and the PNG
    // stays a PNG. Three names in the set also show that no two photos were written under one
    // name.
    EXPECT_EQ(written, (std::set<std::string> { "IMG_0001.jpg", "Drawing.png", "IMG_0003.jpg" }));
}
