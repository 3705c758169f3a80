/*
 * Drives the compression queue with real photo and clip imports and checks which events reach the
 * observer, in what order, and which files remain. The fixture joins one driver, one queue and one
 * recording observer, and counts the queue's drain notifications. A test imports models, waits for
 * the drain, and only then reads the recorded events. The last test starts a single operation by
 * hand, without the queue.
 */
#include "DriverTestSupport.h"

#include "compression/engine/ZKCompressAssetEocuOperation.h"
#include "compression/engine/ZKCompressAssetOperationEocuQueue.h"
#include "platform/foundation/NotificationCenter.h"

#include <atomic>

using namespace drivers_test;
using Driver = ZKAssetModelCompressEocuUtil;
using Queue = ZKCompressAssetOperationEocuQueue;
using Kind = CompressEvent::Kind;

namespace {

class ZKCompressAssetOperationEocuQueueTest : public DriverTest {
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        // Attached before any import, so the recording holds the first Start too.
        driver->addObserver(observer);
        drained = tov::NotificationCenter::defaultCenter()->addObserverForName(Queue::kImportPhotosDoneNotification, nullptr,
            [this](const tov::Notification&) {
                EXPECT_TRUE(tov::DispatchQueue::main()->isCurrent());
                ++drainNotifications;
            });
    }

    // Until the queue has drained and its notification arrived, then everything queued after.
    void waitForDrain(int expectedNotifications = 1)
    {
        // Both conditions are needed: the operation count is already 0 before the notification
        // arrives, and the notification alone does not prove the queue is empty. Comparing with >=
        // lets a surplus notification end the wait and fail the exact check below. A failed ASSERT
        // leaves only this helper, not the calling test.
        ASSERT_TRUE(tov::test::runMainUntil([&] { return drainNotifications >= expectedNotifications && queue->operationCount() == 0; }, 120));
        // Work still pending on the main queue gets its turn first, so a late second notification
        // is counted before the exact comparison.
        drainMain();
        EXPECT_EQ(drainNotifications, expectedNotifications);
        EXPECT_EQ(observer->offMainCalls, 0);
    }

    std::shared_ptr<Driver> driver = Driver::create();
    std::shared_ptr<Queue> queue = Queue::create(driver);
    std::shared_ptr<RecordingCompressObserver> observer = std::make_shared<RecordingCompressObserver>();
    tov::ObserverToken drained;
    // Runs on through the whole test: after a second import the expected total is 2, not 1.
    int drainNotifications { 0 };
};

} // namespace

TEST_F(ZKCompressAssetOperationEocuQueueTest, ModelsRunOneAtATimeInImportOrder)
{
    auto photo = [&](const std::string& name) {
        auto model = ZKAssetEmslModel::modelWithAsset(importPhoto(name, tov::test::makeJpeg(64, 48)));
        model->afterVideoSize = { 32, 24 };
        model->compressionQuality = 0.6f;
        return model;
    };
    // A video sits between two photos, so the order has to hold across both kinds of work.
    std::vector<std::shared_ptr<ZKAssetEmslModel>> models { photo("one.jpg"), videoModel(importClip("two.mp4")), photo("three.jpg") };

    queue->importPHCAssetModel(models);
    waitForDrain();

    // An end before the next start, always: the next item starts only after the
    // previous one's completion.
    EXPECT_EQ(observer->kindsWithoutProgress(),
        (std::vector<Kind> { Kind::Start, Kind::End, Kind::Start, Kind::End, Kind::Start, Kind::End }));
    std::vector<std::shared_ptr<ZKAssetEmslModel>> ended;
    for (const auto& e : observer->events) {
        if (e.kind == Kind::End)
            ended.push_back(e.model);
    }
    // Compares shared pointers, so the same model objects must have ended in import order.
    EXPECT_EQ(ended, models);
    // The names are listed alphabetically, so this shows which files exist and says nothing about
    // order.
    EXPECT_EQ(filesIn(documents()), (std::vector<std::string> { "one.jpg", "three.jpg", "two.mp4" }));
}

TEST_F(ZKCompressAssetOperationEocuQueueTest, ACancelDuringTheSecondOfThreeStopsItAndTheThirdNeverRuns)
{
    tov::test::ClipSpec longer;
    longer.width = 320;
    longer.height = 180;
    longer.seconds = 3;
    longer.noisy = true;
    std::vector<std::shared_ptr<ZKAssetEmslModel>> models { videoModel(importClip("one.mp4")), videoModel(importClip("two.mp4", longer)),
        videoModel(importClip("three.mp4")) };
    // The cancel comes while the second video is encoding: at its first progress report.
    int starts = 0;
    bool cancelled = false;
    // Counting starts tells the videos apart: progress while starts is 2 belongs to two.mp4. The
    // flag keeps later progress reports from cancelling again, and in the second import below
    // starts reaches 3, so the hook stays quiet.
    observer->onEvent = [&](const CompressEvent& event) {
        if (event.kind == Kind::Start)
            ++starts;
        if (event.kind == Kind::Progress && starts == 2 && !cancelled) {
            cancelled = true;
            queue->manualCancelAppOperation();
        }
    };

    queue->importPHCAssetModel(models);
    waitForDrain();

    // Without this check, a second video that reported no progress would leave the cancel path
    // untested.
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(observer->kindsWithoutProgress(), (std::vector<Kind> { Kind::Start, Kind::End, Kind::Start, Kind::Failed }));
    EXPECT_EQ(models[2]->destFilePath, "") << "the third never started";
    EXPECT_EQ(filesIn(documents()), std::vector<std::string> { "one.mp4" }) << "the cancelled export left no file";

    // The queue takes new work after a cancel, and each drain is announced once.
    queue->importPHCAssetModel({ models[2] });
    waitForDrain(2);
    // One End comes from one.mp4 in the first run and one from three.mp4 in the second.
    EXPECT_EQ(observer->count(Kind::End), 2);
    EXPECT_EQ(filesIn(documents()), (std::vector<std::string> { "one.mp4", "three.mp4" }));
}

TEST_F(ZKCompressAssetOperationEocuQueueTest, AModelThatIsNeitherPhotoNorVideoEndsInAFailureAndTheQueueGoesOn)
{
    auto empty = ZKAssetEmslModel::create();
    auto photo = ZKAssetEmslModel::modelWithAsset(importPhoto("photo.jpg", tov::test::makeJpeg(64, 48)));
    photo->afterVideoSize = { 32, 24 };

    queue->importPHCAssetModel({ empty, photo });
    waitForDrain();

    // The failed model reports no Start, so a Failed event can arrive without one before it.
    EXPECT_EQ(observer->kindsWithoutProgress(), (std::vector<Kind> { Kind::Failed, Kind::Start, Kind::End }));
}

TEST_F(ZKCompressAssetOperationEocuQueueTest, AnOperationCancelledBeforeItStartsFinishesWithoutWork)
{
    auto model = videoModel(importClip("clip.mp4"));
    auto operation = ZKCompressAssetEocuOperation::create(model, driver);
    bool finishedAnnounced = false;
    auto token = operation->observe("isFinished", [&](const std::string&) { finishedAnnounced = true; });
    operation->cancel();
    // The cancel alone is not the end of the operation's life: start() is still called, and has to
    // lead straight to the finished state and its announcement.
    operation->start();
    EXPECT_TRUE(operation->isFinished());
    EXPECT_FALSE(operation->isExecuting());
    EXPECT_TRUE(finishedAnnounced);
    // Events delivered through the main queue would arrive only now, so checking for an empty
    // recording earlier would prove little.
    drainMain();
    EXPECT_TRUE(observer->events.empty());
    EXPECT_EQ(model->destFilePath, "");
}
