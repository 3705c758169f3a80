/*
 * Tests the screen that lists the segments of a split video. The fixture writes one real clip per
 * segment into Documents, wraps each in a model that points to the same library source, and pushes
 * the screen over an empty root. The tests read the rows, save one or all segments to the photo
 * library, and leave the screen. The outcome is checked through the library's videos and albums,
 * the toast, the recorded notifications and the files left on disk.
 */
#include "EditScreensTestSupport.h"

#include "compression/engine/ZKEditedVideoAsset.h"
#include "compression/engine/ZKOSCustomPhotoCataAlbum.h"
#include "editing/screens/ZKSaveVideoFileEserViewController.h"
#include "editing/screens/ZKSplitVideoDoesTableViewCell.h"
#include "editing/screens/ZKSplitVideoEndDoesViewController.h"
#include "frame/base/ZKFileManagerPaths.h"
#include "frame/base/ZKStringFormat.h"
#include "settings/shared/ZKAskForRateEorsManager.h"

#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/mediakit/PlayerViewController.h"
#include "platform/photos/AssetCollection.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

using namespace tov;
using namespace edittest;

namespace {

struct SplitResultTest : EditScreensTest {
    std::shared_ptr<const PhotoAsset> source;
    std::shared_ptr<ZKSplitVideoEndDoesViewController> screen;
    std::shared_ptr<NavigationController> stack;
    std::vector<std::string> notices;
    std::vector<ObserverToken> observations;

    void SetUp() override
    {
        EditScreensTest::SetUp();
        for (const char* name : { ZKSaveVideoFileEserViewController::kShouldShowFullscreenAdNotification, ZKSaveVideoFileEserViewController::kPopToRootNotification }) {
            observations.push_back(NotificationCenter::defaultCenter()->addObserverForName(name, nullptr, [this, name](const Notification&) { notices.push_back(name); }));
        }
    }
    void TearDown() override
    {
        observations.clear();
        // The current device settings are shared by the whole process. Without this reset the tiny
        // free space set by one test would still apply to the tests after it.
        DeviceSettings::setCurrent(DeviceSettings::empty());
        EditScreensTest::TearDown();
    }
    // Segments as the split screen hands them over: written into Documents, with their
    // sizes, each a model of the source library video.
    void show(const std::vector<double>& seconds, const std::string& album = "")
    {
        const std::string original = makeClip("source.mp4", 2);
        if (album.empty()) {
            source = importVideo(original);
        } else {
            // With an album name the source is saved through the app's own album code, so that it
            // really belongs to that album. The asset is then read back as the first video, which
            // relies on the library holding no other video yet.
            bool saved = false;
            ZKOSCustomPhotoCataAlbum::saveVideoWithUrlToAlbumCompletionFailure(
                library, original, album, [&](const ZKOSCustomPhotoCataAlbum::SavedObject&) { saved = true; }, [](const Error&) {});
            ASSERT_TRUE(test::runMainUntil([&] { return saved; }));
            source = PhotoAsset::fetchAssetsWithMediaType(AssetMediaType::Video).firstObject();
        }
        std::vector<std::shared_ptr<ZKAssetEmslModel>> models;
        for (size_t i = 0; i < seconds.size(); ++i) {
            // File names count from 1 while the loop counts from 0, so two segments become
            // source_1.mp4 and source_2.mp4. Overwriting is allowed so that a leftover file of the
            // same name does not stop the setup.
            const auto path = documents() / ("source_" + std::to_string(i + 1) + ".mp4");
            std::filesystem::copy_file(makeClip("segment" + std::to_string(i) + ".mp4", seconds[i]), path, std::filesystem::copy_options::overwrite_existing);
            // Every model shares the source asset; only the file path and the size differ. The
            // size is read from the copied file, because the rows show this stored value.
            auto model = ZKAssetEmslModel::modelWithAsset(source);
            model->destFilePath = path.string();
            model->afterRealFileSize = std::filesystem::file_size(path);
            models.push_back(model);
        }
        screen = ZKSplitVideoEndDoesViewController::create();
        screen->setZkAssetModels(models);
        stack = present(ViewController::create());
        stack->pushViewController(screen, false);
        driver->runUntilIdle();
    }
    std::shared_ptr<ZKSplitVideoDoesTableViewCell> row(int64_t index) const
    {
        return std::dynamic_pointer_cast<ZKSplitVideoDoesTableViewCell>(screen->mTableView()->cellForRowAtIndexPath({ 0, index }));
    }
    std::vector<std::shared_ptr<const PhotoAsset>> savedVideos() const
    {
        std::vector<std::shared_ptr<const PhotoAsset>> saved;
        auto all = PhotoAsset::fetchAssetsWithMediaType(AssetMediaType::Video);
        for (size_t i = 0; i < all.count(); ++i) {
            auto asset = all.objectAtIndex(i);
            // The source is a library video too, so it is left out by identifier. What remains is
            // exactly what the screen has saved.
            if (asset->localIdentifier != source->localIdentifier)
                saved.push_back(asset);
        }
        return saved;
    }
    size_t videosInAlbum(const std::string& title) const
    {
        FetchOptions options;
        options.localizedTitle = title;
        auto albums = AssetCollection::fetchAssetCollectionsWithType(AssetCollectionType::Album, AssetCollectionSubtype::Any, options);
        return albums.count() == 0 ? 0 : PhotoAsset::fetchAssetsInAssetCollection(*albums.objectAtIndex(0)).count();
    }
};

TEST_F(SplitResultTest, RowsShowLengthSizeAndPictureAndPlayFullScreen)
{
    show({ 0.9, 2.5 });
    EXPECT_EQ(screen->title(), "After split");
    EXPECT_EQ(screen->saveLabel()->text(), "Save to Photos");
    EXPECT_EQ(screen->afterCachedLabel()->text(), "Cached to local path: /My Creation");
    ASSERT_EQ(screen->mTableView()->numberOfRowsInSection(0), 2);
    const auto& paths = ZKAskForRateEorsManager::shareInstance()->lastEditFilePaths();
    // Rounded to the nearest second, as the picker and the library list them.
    const char* lengths[] = { "0:01", "0:02" };
    for (int64_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto cell = row(i);
        ASSERT_TRUE(cell);
        const auto& model = screen->zkAssetModels()[size_t(i)];
        EXPECT_EQ(cell->model(), model);
        EXPECT_EQ(cell->timeLengthLabel()->text(), lengths[i]);
        EXPECT_EQ(cell->afterVideoSizeLabel()->text(), ZKStringFormat::stringWithFileSizeInThousands(model->afterRealFileSize));
        EXPECT_TRUE(cell->mImageView()->image());
        EXPECT_EQ(cell->frame().size.height, 100);
        EXPECT_NE(std::find(paths.begin(), paths.end(), model->destFilePath), paths.end());
    }
    // A file that cannot be read: no picture, the labels still filled.
    auto broken = ZKAssetEmslModel::create();
    broken->destFilePath = (documents() / "missing.mp4").string();
    // Puts a new model into a cell that already shows a picture, as happens when a table reuses
    // cells. The old picture has to go, or a row would show the frame of another segment.
    row(0)->setModel(broken);
    EXPECT_FALSE(row(0)->mImageView()->image());
    EXPECT_EQ(row(0)->afterVideoSizeLabel()->text(), "0B");

    driver->tap(*row(1)->playButton());
    driver->runUntilAnimationsEnd(2);
    auto player = std::dynamic_pointer_cast<PlayerViewController>(stack->presentedViewController());
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->player());
}

TEST_F(SplitResultTest, SaveAllSavesEverySegmentIntoTheSourcesAlbumWithOneToast)
{
    show({ 0.9, 1, 1.5 }, "Trips");
    ASSERT_EQ(videosInAlbum("Trips"), 1u);
    driver->tap(*screen->saveAllButton());
    // All of this is checked straight after the tap: the button locks, the use is counted once,
    // and one ad notification goes out for the whole pass, before the saves are awaited.
    EXPECT_FALSE(screen->saveAllButton()->isEnabled());
    EXPECT_EQ(ZKAskForRateEorsManager::shareInstance()->coreFuncUseCount(), 1);
    EXPECT_EQ(notices, std::vector<std::string> { ZKSaveVideoFileEserViewController::kShouldShowFullscreenAdNotification });
    int toasts = 0;
    bool wasShowing = false;
    // The toast stays up over many polls, so only the change from hidden to showing is counted.
    // The wait ends when the button is free again and all three segments are in the library.
    ASSERT_TRUE(test::runMainAndClockUntil(
        [&] {
            const bool showing = toastText(*screen->view()) == "Saved to the Photos app";
            if (showing && !wasShowing)
                ++toasts;
            wasShowing = showing;
            return screen->saveAllButton()->isEnabled() && savedVideos().size() == 3;
        },
        20, 0.02));
    EXPECT_EQ(toasts, 1);
    // The source was already in the album, so 1 + 3 segments = 4.
    EXPECT_EQ(videosInAlbum("Trips"), 4u);
    // Each saved asset must also be registered as a split result under its library identifier.
    for (const auto& asset : savedVideos())
        EXPECT_EQ(ZKEditedVideoAsset::editTypeForVideoAssetId(asset->localIdentifier), ZKEditedVideoAsset::kEditTypeSplit);

    // One row again, the same segment: another asset and another registry row.
    driver->advance(2);
    driver->tap(*row(0)->saveButton());
    ASSERT_TRUE(test::runMainAndClockUntil([&] { return toastText(*screen->view()) == "Saved to the Photos app"; }, 20, 0.02));
    EXPECT_EQ(savedVideos().size(), 4u);
}

TEST_F(SplitResultTest, WithoutAccessEachSaveFailsWithTheFreeSpaceWhenItIsShort)
{
    show({ 1 });
    EXPECT_EQ(videosInAlbum("Compressed"), 0u);
    // Access is refused after the setup, because importing the source needs a library that can be
    // written to.
    ASSERT_FALSE(library->setAuthorization(AuthorizationStatus::Denied).isError());
    struct Case {
        const char* freeBytes;
        const char* toast;
    };
    // Both passes fail for lack of access; the free space only changes the wording. 100000000000
    // bytes is plenty and gives the bare message, while 1500 bytes is short and is shown in
    // thousands: 1500 / 1000 = 1.50 KB.
    for (const Case c : { Case { "100000000000", "Failed" }, Case { "1500", "Failed, Free space: 1.50 KB" } }) {
        SCOPED_TRACE(c.freeBytes);
        auto settings = DeviceSettings::load({}, {}, { { "free_disk_bytes", c.freeBytes } });
        ASSERT_FALSE(settings.isError());
        DeviceSettings::setCurrent(settings.releaseValue());
        driver->advance(2);
        driver->tap(*screen->saveAllButton());
        driver->runUntilIdle();
        EXPECT_EQ(toastText(*screen->view()), c.toast);
        EXPECT_TRUE(screen->saveAllButton()->isEnabled()) << "every save of the pass has reported";
    }
    EXPECT_TRUE(savedVideos().empty());
}

TEST_F(SplitResultTest, LeavingReturnsToTheRootTellsTheHomeScreenAndEmptiesTheCaches)
{
    show({ 1 });
    const auto temporary = Sandbox::current()->temporaryDirectory() / "left.mp4";
    // One file in the temporary folder and one in a subfolder of the caches stand for work files
    // left behind. Afterwards both files must be gone, but the subfolder itself must remain.
    const auto cacheFolder = std::filesystem::path(ZKFileManagerPaths::pathInLibraryCaches("Skerrow"));
    std::filesystem::create_directories(cacheFolder);
    std::ofstream(temporary) << "x";
    std::ofstream(cacheFolder / "work.bin") << "x";
    // The path is copied now because the screen, which holds the models, is released further down.
    const std::string segment = screen->zkAssetModels()[0]->destFilePath;

    screen->onBackBarItemTouched();
    driver->runUntilAnimationsEnd(2);
    driver->runUntilIdle();
    EXPECT_EQ(stack->viewControllers().size(), 1u);
    std::weak_ptr<ZKSplitVideoEndDoesViewController> gone = screen;
    // The fixture's pointer would keep the popped screen alive, so it is dropped before the test
    // waits for the cleanup.
    screen.reset();
    driver->runUntilIdle();
    // The files need not be gone as soon as the screen closes, so the main loop runs until both
    // have disappeared.
    ASSERT_TRUE(test::runMainUntil([&] { return !std::filesystem::exists(temporary) && !std::filesystem::exists(cacheFolder / "work.bin"); }));
    // Searches the list instead of comparing all of it, so other notifications on the way out do
    // not fail the test.
    EXPECT_NE(std::find(notices.begin(), notices.end(), std::string(ZKSaveVideoFileEserViewController::kPopToRootNotification)), notices.end());
    EXPECT_TRUE(std::filesystem::exists(segment)) << "Documents stays";
    EXPECT_TRUE(std::filesystem::exists(cacheFolder));
}

}
