// The compress run tracker over a fake queue: the reports are sent by hand, in the
// orders the driver can produce them.

#include "compression/sheets/ZKCompressRunEmslTracker.h"
#include "compression/engine/ZKAssetEmslModel.h"
#include "compression/engine/ZKCompressAssetOperationEocuQueue.h"
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

namespace {

// Each callback is turned into the text the tracker builds for it, so the tests compare finished
// strings instead of raw counts and fractions.
struct Recorder : ZKCompressRunEmslTrackerDelegate {
    void compressRunDidStartItem(int64_t started, int64_t total) override { labels.push_back(ZKCompressRunEmslTracker::labelText(started, total)); }
    void compressRunProgress(float fraction) override { details.push_back(ZKCompressRunEmslTracker::progressDetailText(fraction)); }
    void compressRunDidEnd(const std::vector<std::shared_ptr<ZKAssetEmslModel>>& successes, bool cancelled) override
    {
        // The list is copied into the record, so a later change to the tracker's own list cannot
        // alter an end already noted.
        ends.push_back({ successes, cancelled });
    }
    struct End {
        std::vector<std::shared_ptr<ZKAssetEmslModel>> successes;
        bool cancelled;
    };
    std::vector<std::string> labels;
    std::vector<std::string> details;
    std::vector<End> ends;
};

// The tracker gets three lambdas instead of a real queue. They write to and read from the
// fixture's fields, so a test steers the run through started(), ended(), failed() and drain() and
// then reads the counters and the recorder.
struct TrackerTest : ::testing::Test {
    // Also starts afresh inside a table's loop.
    void SetUp() override
    {
        recorder = std::make_shared<Recorder>();
        models.clear();
        queued.clear();
        cancels = 0;
        cacheClears = 0;
        // False means the queue still holds work. Nothing but drain() raises it, so a test decides
        // when the queue runs empty.
        queueEmpty = false;
        tracker = ZKCompressRunEmslTracker::create(ZKCompressRunEmslTracker::Queue {
            [this](const auto& models) { queued.insert(queued.end(), models.begin(), models.end()); },
            [this] { ++cancels; },
            [this] { return queueEmpty; },
        });
        tracker->setDelegate(recorder);
        tracker->clearCaches = [this] { ++cacheClears; };
        for (int i = 0; i < 3; ++i)
            models.push_back(ZKAssetEmslModel::create());
    }
    void started() { tracker->assetCompressDidStartCompress(nullptr); }
    // The index names a model, not a position in the finishing order: ended(2) before ended(1) is
    // a run whose third video finishes before its second.
    void ended(size_t index) { tracker->assetCompressDidEndCompress(nullptr, models[index]); }
    void failed() { tracker->assetCompressDidEndFailed(nullptr); }
    void drain()
    {
        // Raised before the post, so that a tracker asking the queue while it handles the
        // notification already hears that it is empty.
        queueEmpty = true;
        tov::NotificationCenter::defaultCenter()->postNotificationName(ZKCompressAssetOperationEocuQueue::kImportPhotosDoneNotification);
    }

    std::shared_ptr<ZKCompressRunEmslTracker> tracker;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::vector<std::shared_ptr<ZKAssetEmslModel>> models;
    std::vector<std::shared_ptr<ZKAssetEmslModel>> queued;
    int cancels { 0 };
    int cacheClears { 0 };
    bool queueEmpty { false };
};

}

TEST_F(TrackerTest, ThreeVideosEndWithTheSuccessesInFinishingOrder)
{
    ASSERT_TRUE(tracker->start(models));
    // A second tap while the run is on queues nothing.
    EXPECT_FALSE(tracker->start(models));
    // Three and not six: the refused second start must return before it hands anything to the
    // queue.
    EXPECT_EQ(queued.size(), 3u);
    started();
    // 0.425 has to come out as "42.5%", a percentage with one decimal.
    tracker->assetCompressWithProgress(nullptr, 0.425f);
    ended(0);
    started();
    ended(2);
    started();
    // Two of three items are accounted for here, so the run must not have ended yet.
    EXPECT_TRUE(recorder->ends.empty());
    ended(1);
    EXPECT_EQ(recorder->labels, (std::vector<std::string> { "Compressing 1/3", "Compressing 2/3", "Compressing 3/3" }));
    EXPECT_EQ(recorder->details, std::vector<std::string> { "Keep the application in the foreground, 42.5%" });
    ASSERT_EQ(recorder->ends.size(), 1u);
    // The models finished in the order 0, 2, 1, and that order is kept rather than the queueing
    // order.
    EXPECT_EQ(recorder->ends[0].successes, (std::vector { models[0], models[2], models[1] }));
    EXPECT_FALSE(recorder->ends[0].cancelled);
    EXPECT_EQ(cacheClears, 0);
    // queueEmpty is still false at this point: after a run that finished by itself the next start
    // need not wait for a drain, unlike after a cancel.
    EXPECT_TRUE(tracker->canStart());
}

TEST_F(TrackerTest, FailuresAreCountedAndTheCachesEmptiedOnceTheQueueIsEmpty)
{
    struct Case {
        const char* name;
        // A run is over when three items have ended or failed, however many starts were reported.
        // The last case has only two starts for its three items.
        std::vector<char> reports; // 's' start, 'e' end of the next model, 'f' failure
        size_t successes;
    };
    const Case cases[] = {
        { "the second of three fails", { 's', 'e', 's', 'f', 's', 'e' }, 2 },
        { "all fail", { 's', 'f', 's', 'f', 's', 'f' }, 0 },
        { "a model refused without a start is counted", { 's', 'e', 'f', 's', 'e' }, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework calls SetUp() once per test, so each case calls it again to get a new
        // tracker, empty lists and zeroed counters.
        SetUp();
        ASSERT_TRUE(tracker->start(models));
        // Moves on after an end and after a failure alike. For s e s f s e it runs 0, 1, 2, 3, so
        // the two ends carry models 0 and 2 and the failed model 1 is skipped.
        size_t next = 0;
        for (char report : c.reports) {
            if (report == 's')
                started();
            else if (report == 'e')
                ended(next++);
            else
                failed(), ++next;
        }
        // One end per run, also when each item failed and the success list is empty.
        ASSERT_EQ(recorder->ends.size(), 1u);
        EXPECT_EQ(recorder->ends[0].successes.size(), c.successes);
        // The last item's operation has not ended yet: nothing is emptied under it.
        EXPECT_EQ(cacheClears, 0);
        drain();
        EXPECT_EQ(cacheClears, 1);
        // A second notification with the queue still empty must not clear the caches again: one
        // clearing belongs to one run.
        drain();
        EXPECT_EQ(cacheClears, 1);
    }
}

TEST_F(TrackerTest, CancelEndsTheRunAtOnceAndStartWaitsForTheQueueToDrain)
{
    ASSERT_TRUE(tracker->start(models));
    started();
    // One video succeeds before the cancel, which gives the empty success list expected below its
    // meaning: a cancelled run hands over nothing, not even what was finished.
    ended(0);
    started();
    tracker->cancel();
    EXPECT_EQ(cancels, 1);
    ASSERT_EQ(recorder->ends.size(), 1u);
    EXPECT_TRUE(recorder->ends[0].cancelled);
    EXPECT_TRUE(recorder->ends[0].successes.empty());
    // The running item's late failure is ignored, and Start waits for the drain.
    failed();
    EXPECT_EQ(recorder->ends.size(), 1u);
    // The queue has not reported itself empty yet, so a new run would mix with the remains of the
    // cancelled one.
    EXPECT_FALSE(tracker->start(models));
    EXPECT_EQ(cacheClears, 0);
    drain();
    EXPECT_EQ(cacheClears, 1);
    // The queue reads as busy again, yet the next start succeeds: the drain already handled has
    // ended the wait.
    queueEmpty = false;
    ASSERT_TRUE(tracker->start(models));
    started();
    // The cancelled run had counted two starts. The new run counts from one again.
    EXPECT_EQ(recorder->labels.back(), "Compressing 1/3");
}
