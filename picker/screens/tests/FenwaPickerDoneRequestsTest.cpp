#include "picker/screens/FenwaPickerDoneRequests.h"
#include "picker/screens/tests/PickerScreenTestSupport.h"
#include "platform/ui/AlertController.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A Done's requests on a test library, without a grid: the sync alert is presented on
// the host screen, and the handlers write down what they hear and whether the alert
// was still up then.
class DoneRequests : public picker_test::PickerScreens {
protected:
    // a is only in iCloud (its download takes two seconds) and larger than the
    // library's cached thumbnails; b and c are plain.
    void addThreePhotos()
    {
        openLibrary();
        a = addPhoto("a.png", 1600, 1200);
        ASSERT_FALSE(library->setAssetCloudOnly(a, true).isError());
        b = addPhoto("b.png", 80, 40);
        c = addPhoto("c.png", 40, 40);
    }
    FenwaPickerDoneRequests::Handlers recordingHandlers()
    {
        return { .showSyncAlert =
                     [this] {
                         ++alertsShown;
                         auto alert = tov::AlertController::create("Synchronizing photos from iCloud", "", tov::AlertControllerStyle::Alert);
                         host->presentViewController(alert, false);
                         return alert;
                     },
            .completed =
                [this](FenwaPickerDoneRequests::Images photos, FenwaPickerDoneRequests::Assets assets, std::vector<tov::RequestInfo> infos) {
                    heard.push_back("completed");
                    alertUpWhenHeard.push_back(host->presentedViewController() != nullptr);
                    this->photos = std::move(photos);
                    this->assets = std::move(assets);
                    this->infos = std::move(infos);
                },
            .failed =
                [this](FenwaPickerDoneRequests::AssetPointer asset) {
                    heard.push_back("failed " + asset->valueForKey("filename"));
                    alertUpWhenHeard.push_back(host->presentedViewController() != nullptr);
                } };
    }
    // Runs the main loop until something is heard, noting the most requests at work at once.
    void runUntilHeard(FenwaPickerDoneRequests& requests)
    {
        ASSERT_TRUE(tov::test::runMainUntil([&] {
            int executing = 0;
            for (const auto& operation : requests.operationQueue()->operations())
                executing += operation->isExecuting() ? 1 : 0;
            mostAtOnce = std::max(mostAtOnce, executing);
            tov::RunLoop::main().advance(0.05);
            return !heard.empty();
        }));
        driver->advance(1);
    }
    std::vector<std::string> names(const FenwaPickerDoneRequests::Assets& list) const
    {
        std::vector<std::string> result;
        for (const auto& asset : list)
            result.push_back(asset->valueForKey("filename"));
        return result;
    }

    std::string a, b, c;
    int alertsShown { 0 };
    int mostAtOnce { 0 };
    std::vector<std::string> heard;
    std::vector<bool> alertUpWhenHeard;
    FenwaPickerDoneRequests::Images photos;
    FenwaPickerDoneRequests::Assets assets;
    std::vector<tov::RequestInfo> infos;
};

TEST_F(DoneRequests, ImagesArriveOnceInSelectionOrderScaledDownToThePhotoWidthAfterTheSyncAlertIsDown)
{
    addThreePhotos();
    auto requests = FenwaPickerDoneRequests::create();
    // a, the slowest, was picked first: the order is the selection's, not the finish's.
    requests->start({ assetFor(a), assetFor(c), assetFor(b) }, 200, false, recordingHandlers());
    EXPECT_TRUE(requests->isRunning());
    runUntilHeard(*requests);

    ASSERT_EQ(heard, std::vector<std::string> { "completed" });
    EXPECT_EQ(alertsShown, 1) << "the download put the sync alert up once";
    EXPECT_FALSE(alertUpWhenHeard.front()) << "the alert goes before the result is handed on";
    EXPECT_EQ(requests->syncAlert(), nullptr);
    EXPECT_FALSE(requests->isRunning());
    EXPECT_EQ(names(assets), (std::vector<std::string> { "a.png", "c.png", "b.png" }));
    ASSERT_EQ(photos.size(), 3u);
    EXPECT_EQ(infos.size(), 3u);
    // A wider image comes down to the photo width in its own aspect; narrower ones stay.
    const tov::Size expected[] = { { 200, 150 }, { 40, 40 }, { 80, 40 } };
    for (size_t i = 0; i < photos.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(photos[i], nullptr);
        EXPECT_EQ(photos[i]->size(), expected[i]);
    }
    EXPECT_LE(mostAtOnce, FenwaPickerDoneRequests::kMaxConcurrentRequests);

    // Nothing more comes, however long one waits.
    driver->advance(5);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(DoneRequests, AnItemWithoutAnImageFailsTheDoneOnceAfterTheSyncAlertIsDown)
{
    configuration.cloudDownloadsFail = true;
    addThreePhotos();
    auto requests = FenwaPickerDoneRequests::create();
    requests->start({ assetFor(b), assetFor(a), assetFor(c) }, 200, false, recordingHandlers());
    runUntilHeard(*requests);
    driver->advance(5);

    EXPECT_EQ(heard, std::vector<std::string> { "failed a.png" }) << "the others' images are not handed on";
    EXPECT_FALSE(alertUpWhenHeard.front());
    EXPECT_EQ(host->presentedViewController(), nullptr);
    EXPECT_FALSE(requests->isRunning());
}

TEST_F(DoneRequests, ACancelledDoneReportsNothingAndTakesItsSyncAlertDown)
{
    addThreePhotos();
    auto requests = FenwaPickerDoneRequests::create();
    requests->start({ assetFor(a), assetFor(b), assetFor(c) }, 200, false, recordingHandlers());
    // Wait until the download shows its alert, then walk away.
    ASSERT_TRUE(tov::test::runMainUntil([&] {
        tov::RunLoop::main().advance(0.05);
        return requests->syncAlert() != nullptr;
    }));
    requests->cancel();
    EXPECT_FALSE(requests->isRunning());
    driver->advance(1);
    EXPECT_EQ(host->presentedViewController(), nullptr) << "the alert went with the Done";
    ASSERT_TRUE(tov::test::runMainUntil([&] {
        tov::RunLoop::main().advance(0.05);
        return requests->operationQueue()->operations().empty();
    }));
    driver->advance(5);
    EXPECT_TRUE(heard.empty());

    // The next Done runs as if the first had never been.
    requests->start({ assetFor(c), assetFor(b) }, 100, false, recordingHandlers());
    runUntilHeard(*requests);
    EXPECT_EQ(heard, std::vector<std::string> { "completed" });
    EXPECT_EQ(names(assets), (std::vector<std::string> { "c.png", "b.png" }));
}

}
