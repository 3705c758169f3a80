// The compress screen: the free-space banner, the start-up probe, the run under its
// HUD (over a fake queue whose reports the test sends), and the screen's controls.

#include "PageTestSupport.h"
#include "compression/screens/ZKCompressVideoEmslViewController.h"
#include "compression/screens/ZKEasyParameterEsrtViewController.h"
#include "compression/screens/ZKExpertParameterEsrtViewController.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/media/tests/MediaFixtures.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TabBarController.h"

using namespace pagetest;

namespace {

// Fixture for the screen without real compression: the fake queue only notes what it is given, and
// the test plays the encoder by calling the tracker's report methods. Help pages and result
// screens are replaced by empty controllers whose arguments are recorded.
class CompressScreenTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        ZKScreenRouter::shared().setFactory(ZKScreenRouter::Route::HelpPage, [this](const ZKScreenRouter::Request& request) {
            // The subject must hold exactly an int64_t; any_cast throws for another integer type.
            // The recorded number tells which help page was asked for.
            helpPages.push_back(std::any_cast<int64_t>(request.subject));
            return tov::ViewController::create();
        });
    }
    void TearDown() override
    {
        // The device settings are global, so the free space a test pretended to have is taken back
        // before the next test runs.
        tov::DeviceSettings::setCurrent(tov::DeviceSettings::empty());
        PageTest::TearDown();
    }
    static void setFreeBytes(const std::string& bytes)
    {
        // The byte count is passed as text. A failed ASSERT here leaves only this helper, not the
        // test that called it.
        auto settings = tov::DeviceSettings::load({}, {}, { { "free_disk_bytes", bytes } });
        ASSERT_FALSE(settings.isError());
        tov::DeviceSettings::setCurrent(settings.releaseValue());
    }
    // The screen over a fake queue, inside a navigation controller under a root screen.
    std::shared_ptr<ZKCompressVideoEmslViewController> open(const std::vector<std::shared_ptr<ZKAssetEmslModel>>& models)
    {
        screen = ZKCompressVideoEmslViewController::create();
        screen->setVideoAssetModels(models);
        // Models, tracker and result factory are all set before the push, because the push brings
        // up the view and starts the screen's own work. The queue's callbacks add to queued and
        // cancels, which are not cleared between runs, so a second run's items come on top of the
        // first's.
        screen->setRunTracker(ZKCompressRunEmslTracker::create(ZKCompressRunEmslTracker::Queue {
            [this](const auto& items) { queued.insert(queued.end(), items.begin(), items.end()); },
            [this] { ++cancels; },
            [] { return true; },
        }));
        screen->makeResultScreen = [this](const auto& successes, const auto&) {
            results.push_back(successes);
            return tov::ViewController::create();
        };
        // The root lies below the screen so that leaving it has somewhere to go; a test can then
        // recognise the return by the root being on top.
        root = tov::ViewController::create();
        navigation = tov::NavigationController::create(root);
        driver->window().setRootViewController(navigation);
        driver->runUntilIdle();
        navigation->pushViewController(screen, false);
        driver->runUntilIdle();
        return screen;
    }
    std::string hudLabel() const
    {
        auto hud = screen->compressWaitingView();
        // The placeholder turns an absent HUD into a readable mismatch instead of a null access.
        return hud ? hud->label()->text() : "<no HUD>";
    }

    std::shared_ptr<ZKCompressVideoEmslViewController> screen;
    std::shared_ptr<tov::ViewController> root;
    std::shared_ptr<tov::NavigationController> navigation;
    std::vector<std::shared_ptr<ZKAssetEmslModel>> queued;
    std::vector<std::vector<std::shared_ptr<ZKAssetEmslModel>>> results;
    std::vector<int64_t> helpPages;
    int cancels { 0 };
};

}

TEST(ZKCompressVideoEmslViewController, AsksForTwiceTheEstimatesAndAtLeast200MB)
{
    struct Case {
        uint64_t sum;
        uint64_t need;
    };
    // The need is twice the sum with a floor of 200 MB: 60 MB doubles to 120 and is raised to 200,
    // 100 MB meets the floor exactly, and 150 MB needs 300. Doubling the last sum would overflow
    // to 0 and ask for almost nothing, so the result stays at the largest value.
    const Case cases[] = { { 0, 200'000'000 }, { 60'000'000, 200'000'000 }, { 100'000'000, 200'000'000 }, { 150'000'000, 300'000'000 },
        { UINT64_MAX / 2 + 1, UINT64_MAX } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sum);
        EXPECT_EQ(ZKCompressVideoEmslViewController::spaceNeededForEstimates(c.sum), c.need);
    }
}

TEST_F(CompressScreenTest, TheBannerWarnsOfShortSpaceAndLeadsToTheHelpPage)
{
    auto first = handModel();
    auto second = handModel();
    open({ first, second });
    struct Case {
        const char* freeBytes;
        double height;
        std::string text;
    };
    // The estimates of 20 and 40 MB double to 120 MB, so it is the 200 MB floor that decides. With
    // 150 MB free the banner shows at a height of 30; with 250 MB it collapses to 0 and its text
    // is emptied.
    const Case cases[] = {
        { "150000000", 30, "Free space: 150.00 MB, Compression may fail, to free up space >" },
        { "250000000", 0, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.freeBytes);
        setFreeBytes(c.freeBytes);
        first->afterVideoFileSize = 20'000'000;
        second->afterVideoFileSize = 40'000'000;
        screen->detectRemainingSpace();
        driver->runUntilIdle();
        EXPECT_EQ(screen->notEnoughSpaceHeight(), c.height);
        EXPECT_EQ(screen->notEnoughSpaceLabel()->text(), c.text);
        EXPECT_DOUBLE_EQ(screen->notEnoughSpaceLabel()->frame().height(), c.height);
    }
    // The loop ended with the banner collapsed, so short space is set once more to give the tap
    // something to hit.
    setFreeBytes("150000000");
    screen->detectRemainingSpace();
    driver->runUntilIdle();
    driver->tap(*screen->notEnoughSpaceLabel());
    driver->runUntilAnimationsEnd(2);
    EXPECT_EQ(helpPages, std::vector<int64_t> { 1 });
    EXPECT_NE(navigation->topViewController(), screen);
}

TEST_F(CompressScreenTest, TheProbeReadsEachSourcesRateAndCompletesOnceAfterTheLast)
{
    tov::test::ClipSpec spec;
    spec.seconds = 0.5;
    // A frame lasting 1001/30000 s means about 29.97 frames per second, which the model stores as
    // the whole number 30. The second clip's 1/25 s gives exactly 25.
    spec.frameDuration = tov::MediaTime::make(1001, 30000);
    auto first = importedModel("ntsc.mp4", spec);
    spec.frameDuration = tov::MediaTime::make(1, 25);
    auto second = importedModel("pal.mp4", spec);
    // Noted before the screen opens, because the probe overwrites the rate. The -1 set next to it
    // makes sure the 30 checked later was read by a probe and not left from the import.
    const uint64_t sizeDerived = first->beforeBitRate;
    first->beforeFrameRate = -1;
    open({ first, second });
    int completions = 0;
    // The first model is listed twice, so the completion has to count probes rather than distinct
    // models. After the first call another half second passes, in which a second call would raise
    // the counter above 1.
    screen->setupAssetModelFrameRateCompletion({ first, second, first }, [&] { ++completions; });
    ASSERT_TRUE(waitFor([&] { return completions > 0; }));
    driver->advance(0.5);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(first->beforeFrameRate, 30);
    EXPECT_EQ(second->beforeFrameRate, 25);
    // The track's data rate replaces the one derived from the file size.
    EXPECT_NE(first->beforeBitRate, sizeDerived);
    EXPECT_GT(first->beforeBitRate, 0u);
    // The start-up probe has let the "Loading" HUD go.
    EXPECT_TRUE(waitFor([&] { return !screen->loadingView(); }));
}

TEST_F(CompressScreenTest, ARunShowsItsProgressAndEndsOnTheResultScreen)
{
    auto models = std::vector { handModel(), handModel(), handModel() };
    open(models);
    auto tracker = screen->runTracker();
    // The flag belongs to the shared application object, so it is given a known value before the
    // run that is expected to change it.
    tov::Application::shared().idleTimerDisabled = false;
    screen->onStartBarItemTouched();
    // The second touch must be ignored: three items are queued, not six. The HUD is not there yet
    // either, as it waits for the first start report.
    screen->onStartBarItemTouched();
    EXPECT_EQ(queued.size(), 3u);
    EXPECT_FALSE(screen->compressWaitingView());
    // The screen is kept awake only from about three seconds after the start: at 2.9 s the idle
    // timer still runs, at 3.1 s it is disabled.
    driver->advance(2.9);
    EXPECT_FALSE(tov::Application::shared().idleTimerDisabled);
    driver->advance(0.2);
    EXPECT_TRUE(tov::Application::shared().idleTimerDisabled);

    tracker->assetCompressDidStartCompress(nullptr);
    EXPECT_EQ(hudLabel(), "Compressing 1/3");
    tracker->assetCompressWithProgress(nullptr, 0.425f);
    EXPECT_EQ(screen->compressWaitingView()->detailsLabel()->text(), "Keep the application in the foreground, 42.5%");
    EXPECT_EQ(screen->compressWaitingView()->button()->currentTitle(), "Cancel");
    tracker->assetCompressDidEndCompress(nullptr, models[1]);
    tracker->assetCompressDidStartCompress(nullptr);
    EXPECT_EQ(hudLabel(), "Compressing 2/3");
    // A failure also moves the position on, so the next start reads 3/3. It adds nothing to the
    // list of successes.
    tracker->assetCompressDidEndFailed(nullptr);
    tracker->assetCompressDidStartCompress(nullptr);
    EXPECT_EQ(hudLabel(), "Compressing 3/3");
    tracker->assetCompressDidEndCompress(nullptr, models[0]);
    driver->runUntilAnimationsEnd(2);
    EXPECT_FALSE(screen->compressWaitingView());
    ASSERT_EQ(results.size(), 1u);
    // The successes arrive in the order in which they were reported, models[1] before models[0],
    // and not in the order of the rows.
    EXPECT_EQ(results[0], (std::vector { models[1], models[0] }));
    EXPECT_NE(navigation->topViewController(), screen);
}

TEST_F(CompressScreenTest, CancelHidesTheHUDAtOnceAndANewRunCountsFromOne)
{
    auto models = std::vector { handModel(), handModel() };
    open(models);
    auto tracker = screen->runTracker();
    screen->onStartBarItemTouched();
    tracker->assetCompressDidStartCompress(nullptr);
    tracker->assetCompressDidEndCompress(nullptr, models[0]);
    tracker->assetCompressDidStartCompress(nullptr);
    auto hud = screen->compressWaitingView();
    ASSERT_TRUE(hud);
    driver->tap(*hud->button());
    driver->runUntilIdle();
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(screen->compressWaitingView());
    // The cancelled export's late report changes nothing.
    tracker->assetCompressDidEndFailed(nullptr);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(navigation->topViewController(), screen);

    screen->onStartBarItemTouched();
    // Four is two from the cancelled run plus two from this one, as the fixture's list keeps
    // growing. The label starts at 1/2 again, so nothing of the old position is carried over.
    EXPECT_EQ(queued.size(), 4u);
    tracker->assetCompressDidStartCompress(nullptr);
    EXPECT_EQ(hudLabel(), "Compressing 1/2");
}

TEST_F(CompressScreenTest, TheControlsDeleteRowsAndOpenTheSheetAndTheHelp)
{
    auto models = std::vector { handModel(), handModel(), handModel() };
    open(models);
    EXPECT_EQ(screen->bottomMoreButton()->currentTitle(), "More Settings>");
    auto easy = screen->easyParameterViewController();
    ASSERT_TRUE(easy->isViewLoaded());
    EXPECT_EQ(screen->pageViewController()->titleButtons()[0]->currentTitle(), "Normal mode");
    // The number of parameter rows depends on the number of videos: with several there are two.
    // Once two deletions leave a single video, the trim row joins them and there are three.
    EXPECT_EQ(easy->parameterSectionItems().size(), 2u);

    screen->deleteRowAtIndex(0);
    EXPECT_EQ(screen->previewTableView()->numberOfRowsInSection(0), 2);
    screen->deleteRowAtIndex(0);
    EXPECT_EQ(easy->parameterSectionItems().size(), 3u);

    driver->tap(*screen->bottomMoreButton());
    driver->runUntilAnimationsEnd(2);
    ASSERT_TRUE(screen->presentedViewController());
    EXPECT_EQ(screen->presentedViewController()->className(), "ZKOSEncodingTypeInfoEmslViewController");
    // The sheet has to be gone before the help button is tapped, and the help page is popped
    // before the last deletion, so that each step starts with the screen itself in front.
    screen->dismissViewController(false);
    driver->runUntilIdle();

    driver->tap(*screen->bottomHelpButton());
    driver->runUntilAnimationsEnd(2);
    EXPECT_EQ(helpPages, std::vector<int64_t> { 3 });
    navigation->popViewController(false);
    driver->runUntilIdle();

    // Deleting the last video leaves nothing to compress, so the screen closes itself and the root
    // is on top again.
    screen->deleteRowAtIndex(0);
    driver->runUntilAnimationsEnd(2);
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(CompressScreenTest, TheAfterPreviewShowsPreviewThenThePlayerAndAFailureOnlyHidesTheHUD)
{
    auto model = handModel();
    open({ model });
    // The preview's reports go straight to the screen and not through the tracker, so they belong
    // to no batch: the HUD says "Preview" without a position.
    screen->assetCompressManagerBrimvaleDidStartCompressAndTrim(nullptr);
    EXPECT_EQ(hudLabel(), "Preview");
    EXPECT_EQ(screen->compressWaitingView()->detailsLabel()->text(), "Please do not leave the app");
    screen->assetCompressManagerBrimvaleDidCompressAndTrimFailed(nullptr);
    EXPECT_FALSE(screen->compressWaitingView());
    // After a failure nothing may be presented: no player, and no alert either.
    EXPECT_FALSE(screen->presentedViewController());

    screen->assetCompressManagerBrimvaleDidStartCompressAndTrim(nullptr);
    // The model gets a real clip before the end report, because the player is opened on the file
    // the model names at that moment.
    model->destFilePath = tov::test::makeClip("preview.mp4", {});
    screen->assetCompressManagerDidEndCompressAndTrim(nullptr, model);
    driver->runUntilAnimationsEnd(2);
    EXPECT_FALSE(screen->compressWaitingView());
    ASSERT_TRUE(screen->presentedViewController());
    EXPECT_EQ(screen->presentedViewController()->className(), "PlayerViewController");
    screen->dismissViewController(false);
    driver->runUntilIdle();
}

TEST_F(CompressScreenTest, EveryRowOfBothPagesShowsWholeAboveTheBottomBar)
{
    // One video adds the trim row: the advanced page then has seven rows.
    for (const size_t count : { size_t(1), size_t(2) }) {
        SCOPED_TRACE(count);
        std::vector<std::shared_ptr<ZKAssetEmslModel>> models;
        for (size_t i = 0; i < count; ++i)
            models.push_back(handModel());
        open(models);
        // The second page is selected so that its view gets loaded; the rows of both pages are
        // measured below, and an unloaded page has no table to measure.
        screen->pageViewController()->selectPage(1, false);
        driver->runUntilAnimationsEnd(2);
        // The bar's top and the rows' rectangles are converted to the same outer coordinates.
        // Compared in their own views, the numbers would have different origins.
        const double barTop = screen->bottomHelpButton()->convertRectToView(screen->bottomHelpButton()->bounds(), nullptr).minY();
        const std::vector<std::shared_ptr<ZKParameterEsrtPageViewController>> pages { screen->easyParameterViewController(),
            screen->expertParameterViewController() };
        for (const auto& page : pages) {
            ASSERT_TRUE(page->isViewLoaded());
            auto& table = *page->tableView();
            const int64_t rows = table.numberOfRowsInSection(0);
            ASSERT_EQ(rows, static_cast<int64_t>(page->parameterSectionItems().size()));
            for (int64_t row = 0; row < rows; ++row) {
                SCOPED_TRACE(page->parameterSectionItems()[static_cast<size_t>(row)]);
                // Two limits apply to a row. It has to end inside its table, and, as the table
                // itself might reach under the bar, also above the bar. The 1e-6 only absorbs
                // rounding from the conversions.
                const tov::Rect rect = table.rectForRowAtIndexPath({ 0, row });
                EXPECT_LE(rect.maxY(), table.bounds().maxY()) << "the row is cut off at the page's bottom";
                EXPECT_LE(table.convertRectToView(rect, nullptr).maxY(), barTop + 1e-6) << "the row reaches under the bottom bar";
            }
        }
        // The screen is popped before the next round, since open() builds a new root and
        // navigation controller and replaces the fixture's pointers to the old ones.
        navigation->popViewController(false);
        driver->runUntilIdle();
    }
}
