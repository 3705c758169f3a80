/*
 * Drives the screen shown after an edit, against a photo library, a Documents folder and a clock
 * that the tests control. The fixture copies a clip into Documents, gives the screen its path and
 * an optional source asset, and pushes it over an empty root. The tests then tap save, share or
 * done and check the library, the toast and the two notifications the screen posts. Order and
 * timing matter as much as results, so each notification is stored with the run-loop time at which
 * it came.
 */
#include "EditScreensTestSupport.h"

#include "compression/engine/ZKOSCustomPhotoCataAlbum.h"
#include "editing/screens/ZKSaveVideoFileEserViewController.h"
#include "settings/shared/ZKAskForRateEorsManager.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/photos/AssetCollection.h"
#include "platform/ui/ActivityType.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace tov;
using namespace edittest;

namespace {

struct ResultScreenTest : EditScreensTest {
    std::shared_ptr<ZKSaveVideoFileEserViewController> screen;
    std::shared_ptr<NavigationController> stack;
    std::vector<std::string> notices;
    // Runs in step with notices: entry i is the time of notices[i]. A test that clears one has to
    // clear the other, or times get matched to the wrong notification.
    std::vector<double> noticeTimes;
    std::vector<ObserverToken> observations;

    void SetUp() override
    {
        EditScreensTest::SetUp();
        for (const char* name : { ZKSaveVideoFileEserViewController::kShouldShowFullscreenAdNotification, ZKSaveVideoFileEserViewController::kPopToRootNotification }) {
            observations.push_back(NotificationCenter::defaultCenter()->addObserverForName(name, nullptr, [this, name](const Notification&) {
                notices.push_back(name);
                noticeTimes.push_back(RunLoop::main().now());
            }));
        }
    }
    void TearDown() override
    {
        // The observer blocks capture the fixture and write to its vectors, so their tokens are
        // dropped before the base class takes its own state down.
        observations.clear();
        EditScreensTest::TearDown();
    }
    // A written result in Documents, shown as an editing screen shows it.
    void show(const std::string& name, std::shared_ptr<const PhotoAsset> asset)
    {
        const auto path = documents() / name;
        std::filesystem::copy_file(makeClip("result.mp4", 2), path);
        screen = ZKSaveVideoFileEserViewController::create();
        // Path and asset are both set before the push, so they are in place by the time the screen
        // appears. A null asset stands for a result with no library source.
        screen->setVideoFilePath(path.string());
        screen->setVideoAsset(asset);
        stack = present(ViewController::create());
        stack->pushViewController(screen, false);
        driver->runUntilIdle();
    }
    size_t videosInAlbum(const std::string& title)
    {
        FetchOptions options;
        options.localizedTitle = title;
        auto albums = AssetCollection::fetchAssetCollectionsWithType(AssetCollectionType::Album, AssetCollectionSubtype::Any, options);
        // An album that does not exist yet counts as zero, which also keeps objectAtIndex(0) from
        // being reached on an empty result.
        if (albums.count() == 0)
            return 0;
        return PhotoAsset::fetchAssetsInAssetCollection(*albums.objectAtIndex(0)).count();
    }
};

TEST_F(ResultScreenTest, SavesIntoTheSourcesAlbumOnceAndTellsTheAdsAndTheRatingGate)
{
    // A source kept in the user album "Holidays".
    bool saved = false;
    // The source has to be in a user album first, because the screen takes the target album from
    // the albums of its source asset. The count of 1 below is the baseline for the count of 2
    // after the save.
    ZKOSCustomPhotoCataAlbum::saveVideoWithUrlToAlbumCompletionFailure(
        library, makeClip("source.mp4", 2), "Holidays", [&](const ZKOSCustomPhotoCataAlbum::SavedObject&) { saved = true; }, [](const Error&) {});
    ASSERT_TRUE(test::runMainUntil([&] { return saved; }));
    ASSERT_EQ(videosInAlbum("Holidays"), 1u);
    FetchOptions holidays;
    holidays.localizedTitle = "Holidays";
    auto album = AssetCollection::fetchAssetCollectionsWithType(AssetCollectionType::Album, AssetCollectionSubtype::Any, holidays).firstObject();
    auto source = PhotoAsset::fetchAssetsInAssetCollection(*album).firstObject();
    EXPECT_EQ(ZKSaveVideoFileEserViewController::albumNameForAsset(source), "Holidays");
    EXPECT_EQ(ZKSaveVideoFileEserViewController::albumNameForAsset(nullptr), "Compressed");

    show("clip(1).mp4", source);
    EXPECT_EQ(screen->afterCachedLabel()->text(), "Cached to local path: /My Creation/clip(1).mp4");
    const auto& paths = ZKAskForRateEorsManager::shareInstance()->lastEditFilePaths();
    // Showing the screen is enough to record the file for the rating prompt; nothing has been
    // saved yet at this point.
    EXPECT_NE(std::find(paths.begin(), paths.end(), screen->videoFilePath()), paths.end());

    // Two quick taps: one save.
    driver->tap(*screen->saveButton());
    EXPECT_FALSE(screen->saveButton()->isEnabled());
    driver->tap(*screen->saveButton());
    // The button comes back when the save has finished, so its enabled state serves as the
    // completion signal. One more video in the album and exactly one ad notification then show
    // that the second tap did nothing.
    ASSERT_TRUE(test::runMainAndClockUntil([&] { return screen->saveButton()->isEnabled(); }, 10, 0.05));
    EXPECT_EQ(videosInAlbum("Holidays"), 2u);
    EXPECT_EQ(toastText(*screen->view()), "Saved to the Photos app");
    EXPECT_EQ(std::count(notices.begin(), notices.end(), std::string(ZKSaveVideoFileEserViewController::kShouldShowFullscreenAdNotification)), 1);
}

TEST_F(ResultScreenTest, ACropResultGoesToCompressedAndAMissingFileSaysFailed)
{
    show("Video.mp4", nullptr);
    EXPECT_EQ(screen->afterCachedLabel()->text(), "Cached to local path: /My Creation/Video.mp4");
    driver->tap(*screen->saveButton());
    ASSERT_TRUE(test::runMainAndClockUntil([&] { return screen->saveButton()->isEnabled(); }, 10, 0.05));
    EXPECT_EQ(videosInAlbum("Compressed"), 1u);

    // Lets the toast of the first save run out, so the text read below belongs to the second
    // attempt.
    driver->advance(2);
    std::filesystem::remove(screen->videoFilePath());
    driver->tap(*screen->saveButton());
    EXPECT_TRUE(screen->saveButton()->isEnabled()) << "nothing to wait for";
    EXPECT_EQ(toastText(*screen->view()), "Failed");
    EXPECT_EQ(videosInAlbum("Compressed"), 1u);
}

TEST_F(ResultScreenTest, ACompletedShareToastsThenPostsAndDoneClosesTheStackFirst)
{
    show("clip.mp4", nullptr);
    struct Case {
        bool complete;
    };
    // The cancelled share goes first, then the completed one on the same screen, which shows that
    // a cancel leaves sharing usable.
    for (const Case c : { Case { false }, Case { true } }) {
        SCOPED_TRACE(c.complete);
        notices.clear();
        noticeTimes.clear();
        driver->advance(2);
        driver->tap(*screen->shareButton());
        driver->runUntilAnimationsEnd(2);
        auto sheet = std::dynamic_pointer_cast<ActivityViewController>(stack->presentedViewController());
        ASSERT_TRUE(sheet);
        for (const char* excluded : { ActivityType::Print, ActivityType::AssignToContact, ActivityType::AddToReadingList, ActivityType::OpenInIBooks }) {
            const auto offered = sheet->availableActivityTypes();
            EXPECT_EQ(std::find(offered.begin(), offered.end(), excluded), offered.end()) << excluded;
        }
        if (c.complete) {
            sheet->performActivity(ActivityType::CopyToPasteboard);
            ASSERT_TRUE(driver->runUntil([&] { return toastText(*screen->view()) == "Success"; }, 2));
            const double toastAt = RunLoop::main().now();
            EXPECT_TRUE(notices.empty()) << "not with the toast";
            // Steps just past the expected 0.2 s delay between toast and notification. The exact
            // gap is then taken from the recorded time, within 0.02 s.
            driver->advance(0.25);
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_NEAR(noticeTimes[0] - toastAt, 0.2, 0.02);
        } else {
            sheet->cancel();
            driver->runUntilAnimationsEnd(2);
            // Half a second is well beyond the 0.2 s delay of a completed share, so a late
            // notification would have arrived by now.
            driver->advance(0.5);
            EXPECT_TRUE(notices.empty());
            EXPECT_EQ(toastText(*screen->view()), "");
        }
    }

    notices.clear();
    driver->advance(2);
    screen->onDoneBarItemTouched();
    EXPECT_TRUE(notices.empty()) << "posted once the stack is gone";
    driver->runUntilAnimationsEnd(2);
    driver->advance(0.5);
    EXPECT_FALSE(root->presentedViewController());
    // Comparing the whole list also proves that closing with Done posts no ad notification.
    EXPECT_EQ(notices, std::vector<std::string> { ZKSaveVideoFileEserViewController::kPopToRootNotification });
}

}
