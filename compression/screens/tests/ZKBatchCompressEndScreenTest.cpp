// The video result screen: totals, saving into the source's album (all at once, with
// the button held until every save has answered), the share sheet's answers, and
// Send(zip), the delete-all question, and leaving with the auto-save switch off or on.

#include "PageTestSupport.h"
#include "compression/engine/ZKEditedVideoAsset.h"
#include "compression/engine/ZKOSCustomPhotoCataAlbum.h"
#include "compression/screens/ZKBatchCompressEndEmslViewController.h"
#include "frame/base/ZKFileManagerPaths.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/photos/AssetCollection.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ProgressHUD.h"
#include "settings/shared/ZKAskForRateEorsManager.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <zip.h>

using namespace pagetest;
using ResultScreen = ZKBatchCompressEndEmslViewController;

namespace {

// Puts a result screen on a navigation controller, taps its buttons and judges the outcome by
// toasts, notification names, the use count, files on disk and the photo library. finished() makes
// models with a real source asset and a real result file, and open() hands them to the screen
// before it is pushed. Saving, zipping and deleting may end well after the tap, so the tests wait
// for a visible sign of the end before they read results. The stored switch choice and the use
// count outlive a screen, so SetUp resets both.
class ResultScreenTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // Records names in the order they are posted. Tests clear the list just before the action
        // they measure, so that a count covers that action alone.
        notificationToken = tov::NotificationCenter::defaultCenter()->addObserverForName("", nullptr, [this](const tov::Notification& note) {
            notifications.push_back(note.name);
        });
        tov::UserDefaults::standard()->removeObjectForKey(ResultScreen::kAutoSaveKey);
        // The count lives in a shared instance and the tests compare it with absolute values such
        // as 1, so a leftover from an earlier test would break them.
        ZKAskForRateEorsManager::shareInstance()->setCoreFuncUseCount(0);
    }
    void TearDown() override
    {
        // The observer's callback writes into this fixture, so it is let go before the rest of the
        // teardown.
        notificationToken.reset();
        tov::UserDefaults::standard()->removeObjectForKey(ResultScreen::kAutoSaveKey);
        PageTest::TearDown();
    }
    // A finished model: the source imported, the result a clip written into Documents.
    std::shared_ptr<ZKAssetEmslModel> finished(const std::string& name)
    {
        // The name is used for the source clip and for the result's path in Documents, so two
        // models of one test need different names or they would share a result file.
        auto model = importedModel(name);
        model->destFilePath = ZKFileManagerPaths::pathInDocuments(name);
        tov::test::makeClipAt(model->destFilePath, {});
        // Read from disk, so it has to come after the clip is written; file_size throws when the
        // file is missing.
        model->afterRealFileSize = std::filesystem::file_size(model->destFilePath);
        return model;
    }
    std::shared_ptr<ResultScreen> open(std::vector<std::shared_ptr<ZKAssetEmslModel>> models)
    {
        screen = ResultScreen::create();
        screen->setVideoAssetModels(std::move(models));
        // A plain screen lies below the result screen, which gives popToRootViewController
        // something to go back to.
        root = tov::ViewController::create();
        navigation = tov::NavigationController::create(root);
        window->setRootViewController(navigation);
        driver->runUntilIdle();
        navigation->pushViewController(screen, false);
        driver->runUntilIdle();
        return screen;
    }
    // The toasts shown on the screen so far (the toast HUD's labels).
    std::vector<std::string> toasts() const
    {
        std::vector<std::string> texts;
        for (const auto& view : driver->findAll([](const tov::View& v) { return v.className() == "ProgressHUD"; })) {
            auto hud = std::static_pointer_cast<tov::ProgressHUD>(view);
            // A HUD may carry its text in either label; the details label is read only when the
            // main one has no text.
            texts.push_back(hud->label()->text().empty() ? hud->detailsLabel()->text() : hud->label()->text());
        }
        return texts;
    }
    int64_t useCount() const { return ZKAskForRateEorsManager::shareInstance()->coreFuncUseCount(); }
    std::shared_ptr<tov::ActivityViewController> shownShareSheet() const
    {
        // Null when nothing is presented and also when something else is, such as an alert, so it
        // can serve directly as a condition to wait for.
        return std::dynamic_pointer_cast<tov::ActivityViewController>(screen->presentedViewController());
    }

    std::shared_ptr<ResultScreen> screen;
    std::shared_ptr<tov::ViewController> root;
    std::shared_ptr<tov::NavigationController> navigation;
    tov::ObserverToken notificationToken;
    std::vector<std::string> notifications;
};

}

TEST_F(ResultScreenTest, TheTotalsAddUpTheSourcesAndTheWrittenFiles)
{
    std::vector<std::shared_ptr<ZKAssetEmslModel>> models;
    // 4.0 + 4.1 + 4.2 gives the 12.3MB expected below, and three sources of 25,000,000 bytes give
    // 75.0MB, with a megabyte taken as 1,000,000 bytes. These models have no result file, so the
    // sizes come from the model's fields.
    for (uint64_t written : { 4'000'000u, 4'100'000u, 4'200'000u }) {
        auto model = handModel();
        model->afterRealFileSize = written;
        model->beforeVideoFileSize = 25'000'000;
        models.push_back(model);
    }
    open(models);
    EXPECT_EQ(screen->title(), "Compressed");
    EXPECT_EQ(screen->afterTitleLabel()->text(), "Compressed: 12.3MB, Number of videos: 3");
    EXPECT_EQ(screen->beforeTitleLabel()->text(), "Original video: 75.0MB");
    EXPECT_EQ(screen->mTableView()->numberOfRowsInSection(0), 3);
    EXPECT_TRUE(screen->autoSaveSwitch()->isOn());
    EXPECT_EQ(screen->autoSaveLabel()->text(), "Cached to local path: /My Creation");
}

TEST_F(ResultScreenTest, SaveAllPutsEachResultInItsSourcesAlbumAndHoldsTheButtonUntilTheLastAnswer)
{
    auto plain = finished("IMG_0001.mp4");
    auto trip = finished("IMG_0002.mp4");
    // A source in the user album Trips, with a place, a date and the favourite mark.
    const tov::GeoLocation paris { 48.8566, 2.3522, std::nullopt };
    std::shared_ptr<const tov::PhotoAsset> tripSource;
    // The call answers through its callbacks. A failure is ignored here and shows up below, where
    // the wait runs out with tripSource still null.
    ZKOSCustomPhotoCataAlbum::saveVideoWithUrlWithLocationCreationDateFavoriteToAlbumCompletionFailure(
        library,
        tov::test::makeClip("trip-source.mp4", {}), paris, 1'000'000'000.0, true, "Trips",
        [&](std::shared_ptr<const tov::PhotoAsset> asset) { tripSource = asset; }, [](auto) {});
    ASSERT_TRUE(waitFor([&] { return tripSource != nullptr; }));
    // Replaces the source that finished() imported; the result file stays the same. Only this
    // model now has a source in Trips, while the other two fall back to the album Compressed.
    trip->asset = tripSource;
    auto third = finished("IMG_0003.mp4");
    EXPECT_EQ(ResultScreen::albumNameForAsset(*plain->asset), "Compressed");
    EXPECT_EQ(ResultScreen::albumNameForAsset(*tripSource), "Trips");

    open({ plain, trip, third });
    driver->tap(*screen->saveAllButton());
    EXPECT_FALSE(screen->saveAllButton()->isEnabled());
    // Already 1 right after the tap, and for three results: the batch is counted, not the single
    // saves.
    EXPECT_EQ(useCount(), 1);
    // 600 steps allow up to 600 * 0.02 = 12 s on the driver's clock and about 600 * 0.05 = 30 s of
    // real waiting; the wait ends as soon as the button is enabled again.
    ASSERT_TRUE(waitFor([&] { return screen->saveAllButton()->isEnabled(); }, 600));
    // Comparing the whole list also proves that three saves give one toast, not three.
    EXPECT_EQ(toasts(), std::vector<std::string> { "Saved to the Photos app" });

    // The fetch brings albums of any subtype, so Trips is picked out by its title.
    auto trips = tov::AssetCollection::fetchAssetCollectionsWithType(tov::AssetCollectionType::Album, tov::AssetCollectionSubtype::Any);
    size_t savedInTrips = 0;
    for (size_t i = 0; i < trips.count(); ++i) {
        const auto& album = trips.objectAtIndex(i);
        if (album->localizedTitle != "Trips")
            continue;
        auto assets = tov::PhotoAsset::fetchAssetsInAssetCollection(*album);
        for (size_t j = 0; j < assets.count(); ++j) {
            const auto& asset = assets.objectAtIndex(j);
            // The source itself lies in the same album and would otherwise be counted as a saved
            // result.
            if (asset->localIdentifier == tripSource->localIdentifier)
                continue;
            ++savedInTrips;
            EXPECT_EQ(asset->creationDate, 1'000'000'000.0);
            EXPECT_TRUE(asset->favorite);
            // Only the presence of a place is checked, not its coordinates; the date and the
            // favourite mark are compared with the values given to the source.
            ASSERT_TRUE(asset->location);
            EXPECT_EQ(ZKEditedVideoAsset::editTypeForVideoAssetId(asset->localIdentifier), ZKEditedVideoAsset::kEditTypeCompressed);
        }
    }
    // Exactly one: the result of the Trips source got there, and the results of the other two did
    // not.
    EXPECT_EQ(savedInTrips, 1u);
}

TEST_F(ResultScreenTest, AFailedSaveSaysFailedAndTheBatchStillCountsOnce)
{
    auto good = finished("IMG_0011.mp4");
    auto gone = finished("IMG_0012.mp4");
    // The file goes after the model was built, so the model still carries a path and a size and
    // the save itself is what fails.
    std::filesystem::remove(gone->destFilePath);
    open({ good, gone });
    driver->tap(*screen->saveAllButton());
    ASSERT_TRUE(waitFor([&] { return screen->saveAllButton()->isEnabled(); }, 600));
    const auto shown = toasts();
    ASSERT_FALSE(shown.empty());
    // rfind with position 0 matches only at the start, so this asks for a text that begins with
    // Failed and lets details follow.
    EXPECT_EQ(shown.front().rfind("Failed", 0), 0u);
    // The good result does not earn a success toast when another one in the batch fails.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Saved to the Photos app"), 0);
    EXPECT_EQ(useCount(), 1);
}

TEST_F(ResultScreenTest, TheShareSheetsAnswersCountAndAskForTheAd)
{
    auto model = finished("IMG_0021.mp4");
    open({ model });
    struct Case {
        bool completed;
        std::optional<tov::Error> error;
        bool successToast;
        int64_t useCountAfter;
    };
    // The count runs on from case to case: the completed share makes it 1, the cancelled one 2,
    // and the one with an error leaves it at 2.
    const Case cases[] = {
        { true, std::nullopt, true, 1 },
        { false, std::nullopt, false, 2 },
        { false, tov::Error("ActivityErrorDomain", 1), false, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.completed);
        notifications.clear();
        driver->tap(*screen->moreButton());
        driver->runUntilAnimationsEnd(2);
        auto sheet = std::dynamic_pointer_cast<tov::ActivityViewController>(screen->presentedViewController());
        ASSERT_TRUE(sheet);
        screen->dismissViewController(false);
        driver->runUntilIdle();
        // The handler is called by hand in place of a user's choice. The local pointer keeps the
        // sheet alive after it was dismissed.
        sheet->completionWithItemsHandler(c.completed ? "com.apple.UIKit.activity.CopyToPasteboard" : "", c.completed, {}, c.error);
        const auto shown = toasts();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "Success") > 0, c.successToast);
        EXPECT_EQ(useCount(), c.useCountAfter);
        // The notification is expected once for each answer, the cancelled and the failed one
        // included.
        EXPECT_EQ(std::count(notifications.begin(), notifications.end(), ResultScreen::kShouldShowFullscreenAdNotification), 1);
        // Gives the toast time to leave the screen; a Success left over from the first case would
        // spoil the cancelled one, which expects none.
        driver->advance(2);
    }
}

TEST_F(ResultScreenTest, LeavingDropsTheFilesOnlyWithTheSwitchOff)
{
    for (bool keep : { false, true }) {
        SCOPED_TRACE(keep);
        // The switch starts from the stored choice: none means on.
        tov::UserDefaults::standard()->removeObjectForKey(ResultScreen::kAutoSaveKey);
        auto model = finished(keep ? "IMG_0031.mp4" : "IMG_0032.mp4");
        open({ model });
        if (!keep) {
            // The stored choice was removed, so the switch starts on and one tap turns it off.
            driver->tap(*screen->autoSaveSwitch());
            driver->runUntilIdle();
            EXPECT_EQ(screen->autoSaveLabel()->text(), "Save compression results to local directory");
        }
        notifications.clear();
        navigation->popToRootViewController(false);
        // The fixture holds a reference of its own. It is dropped so that the screen is not kept
        // alive by the test when the outcome is checked.
        screen.reset();
        driver->runUntilIdle();
        EXPECT_EQ(std::filesystem::exists(model->destFilePath), keep);
        EXPECT_EQ(std::count(notifications.begin(), notifications.end(), ResultScreen::kPopToRootNotification), 1);
        // Only touching the switch stores a choice: the key is still absent in the pass that
        // leaves the switch alone, and present after the tap.
        EXPECT_EQ(tov::UserDefaults::standard()->objectForKey(ResultScreen::kAutoSaveKey).isNull(), keep);
    }
}

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string bytesOf(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Every entry of a zip with its bytes, as libzip reads them.
std::map<std::string, std::string> zipEntries(const std::string& path)
{
    // An archive that cannot be opened gives an empty map, which fails the comparison with the
    // expected entries.
    std::map<std::string, std::string> entries;
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0)
            continue;
        // The size is the uncompressed one. If the entry cannot be opened, the string stays filled
        // with zero bytes and does not match a real clip.
        std::string bytes(static_cast<size_t>(stat.size), '\0');
        if (zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0)) {
            // zip_fread returns -1 on failure, which is raised to 0 before the cast to an unsigned
            // size; a short read cuts the string to the bytes actually read.
            bytes.resize(static_cast<size_t>(std::max<zip_int64_t>(0, zip_fread(file, bytes.data(), bytes.size()))));
            zip_fclose(file);
        }
        // The name belongs to the archive, so it is copied into the map's key before the archive
        // is closed. A second entry of the same name would replace the first.
        entries[stat.name] = bytes;
    }
    zip_close(archive);
    return entries;
}

}

TEST_F(ResultScreenTest, SendZipPacksEveryResultIntoANewArchiveInTheCachesAndSharesIt)
{
    auto first = finished("IMG_0001.mp4");
    auto second = finished("IMG_0002.mp4");
    open({ first, second });
    EXPECT_EQ(screen->archiveButton()->titleForState(tov::ControlStateNormal), "Send(zip)");
    const std::string caches = ZKFileManagerPaths::pathInLibraryCaches();
    // The archive is named after the first result. The first one still lies in the caches at the
    // second tap, so the next gets (1) instead of overwriting it.
    for (const char* name : { "IMG_0001.zip", "IMG_0001(1).zip" }) {
        SCOPED_TRACE(name);
        driver->tap(*screen->archiveButton());
        // The tap runs the main loop until idle, so a worker that wrote the archive
        // within it has already taken the HUD down and shown the sheet.
        EXPECT_TRUE(screen->extractWaitingView || shownShareSheet()) << "the HUD is up while the archive is written";
        ASSERT_TRUE(waitFor([&] { return shownShareSheet() != nullptr; }, 600));
        EXPECT_FALSE(screen->extractWaitingView);
        const std::string archive = caches + "/" + name;
        const auto items = shownShareSheet()->activityItems();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items.front().kind, tov::ActivityItem::Kind::FileURL);
        EXPECT_EQ(items.front().string, archive);
        const auto entries = zipEntries(archive);
        EXPECT_EQ(entries, (std::map<std::string, std::string> { { "IMG_0001.mp4", bytesOf(first->destFilePath) }, { "IMG_0002.mp4", bytesOf(second->destFilePath) } }));
        // The sheet has to go before the next tap, or the wait for a new one would be met by the
        // old one at once.
        screen->dismissViewController(false);
        driver->runUntilIdle();
    }

    // A result that is gone: no archive, the HUD down and "Failed".
    std::filesystem::remove(second->destFilePath);
    driver->tap(*screen->archiveButton());
    ASSERT_TRUE(waitFor([&] { return !screen->extractWaitingView; }, 600));
    driver->runUntilIdle();
    EXPECT_FALSE(shownShareSheet());
    EXPECT_EQ(toasts(), std::vector<std::string> { "Failed" });
    EXPECT_FALSE(std::filesystem::exists(caches + "/IMG_0001(2).zip"));
}

TEST_F(ResultScreenTest, DeleteAllAsksFirstAndThenRemovesEverySourceFromThePhotoLibrary)
{
    auto first = finished("IMG_0041.mp4");
    auto second = finished("IMG_0042.mp4");
    open({ first, second });
    // The expected numbers are relative to this count, so other videos in the library do not
    // matter.
    const size_t before = tov::PhotoAsset::fetchAssetsWithMediaType(tov::AssetMediaType::Video).count();
    // Cancel comes first, while both sources still exist; the second pass then shows that the
    // question can be asked again.
    for (const char* answer : { "Cancel", "Delete" }) {
        SCOPED_TRACE(answer);
        driver->tap(*screen->beforeDeleteButton());
        driver->runUntilAnimationsEnd(2);
        auto alert = std::dynamic_pointer_cast<tov::AlertController>(screen->presentedViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "Delete the original video from the phone album");
        EXPECT_EQ(alert->message(), "Are you sure?");
        std::vector<std::string> titles;
        for (const auto& action : alert->actions())
            titles.push_back(action->title());
        EXPECT_EQ(titles, (std::vector<std::string> { "Cancel", "Delete" }));
        // The index relies on the order of the titles compared just above: 0 is Cancel and 1 is
        // Delete.
        driver->tap(*alert->buttonForAction(*alert->actions()[std::string(answer) == "Cancel" ? 0 : 1]));
        driver->runUntilAnimationsEnd(2);
        // Only the cancelled pass is counted here, because the deletion may still be running; its
        // result is read after the closing alert appears.
        if (std::string(answer) == "Cancel") {
            EXPECT_EQ(tov::PhotoAsset::fetchAssetsWithMediaType(tov::AssetMediaType::Video).count(), before);
        }
    }
    // The platform asks the user; the test device's library says yes.
    ASSERT_TRUE(waitFor([&] { return std::dynamic_pointer_cast<tov::AlertController>(screen->presentedViewController()) != nullptr; }, 600));
    auto done = std::dynamic_pointer_cast<tov::AlertController>(screen->presentedViewController());
    EXPECT_EQ(done->message(), "Please go to [Photos] > [Recently Deleted] to delete to free up space.");
    EXPECT_EQ(tov::PhotoAsset::fetchAssetsWithMediaType(tov::AssetMediaType::Video).count(), before - 2);
    EXPECT_EQ(screen->mTableView()->numberOfRowsInSection(0), 2) << "the list stays as it was";
    // Cleared so that the count below covers only what closing this last alert posts.
    notifications.clear();
    driver->tap(*done->buttonForAction(*done->actions().front()));
    driver->runUntilAnimationsEnd(2);
    EXPECT_EQ(std::count(notifications.begin(), notifications.end(), ResultScreen::kShouldShowFullscreenAdNotification), 1);
}
