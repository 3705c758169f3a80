#include "frame/base/ZKSerialBatchQueue.h"

#include "platform/foundation/BlockOperation.h"

#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace {

// Counts drains and lets a test wait for the next one.
struct Drains {
    std::mutex mutex;
    std::condition_variable changed;
    int count { 0 };
    std::vector<int> finishedAtDrain;

    void waitFor(int wanted)
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return count >= wanted; })) << "no drain";
    }
};

std::vector<std::shared_ptr<tov::Operation>> batch(int size, std::atomic<int>& finished, std::atomic<int>& running, std::atomic<int>& overlapped)
{
    std::vector<std::shared_ptr<tov::Operation>> operations;
    for (int i = 0; i < size; ++i) {
        operations.push_back(tov::BlockOperation::create([&] {
            if (running.fetch_add(1) != 0)
                overlapped.fetch_add(1);
            running.fetch_sub(1);
            finished.fetch_add(1);
        }));
    }
    return operations;
}

} // namespace

// Operations that end at once (a missing file) must not empty the queue while the
// rest of their batch is still being added: each batch is one drain, reported after
// its last operation, and operations never run side by side.
TEST(ZKSerialBatchQueue, EachBatchDrainsOnceAfterItsLastOperation)
{
    Drains drains;
    std::atomic<int> finished { 0 }, running { 0 }, overlapped { 0 };
    auto queue = ZKSerialBatchQueue::create("test", [&] {
        std::lock_guard lock(drains.mutex);
        ++drains.count;
        drains.finishedAtDrain.push_back(finished.load());
        drains.changed.notify_all();
    });

    queue->addBatch({});
    for (int round = 1; round <= 20; ++round) {
        queue->addBatch(batch(8, finished, running, overlapped));
        drains.waitFor(round);
    }
    // Settles any late count change; a second report would show here.
    queue->addBatch(batch(1, finished, running, overlapped));
    drains.waitFor(21);

    std::lock_guard lock(drains.mutex);
    EXPECT_EQ(drains.count, 21);
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(drains.finishedAtDrain[i], int(i + 1) * 8) << "drain " << i + 1;
    EXPECT_EQ(overlapped.load(), 0);
}

// Released with operations queued, the queue reports nothing afterwards.
TEST(ZKSerialBatchQueue, NoReportAfterTheQueueIsGone)
{
    std::atomic<int> reports { 0 };
    std::atomic<int> finished { 0 }, running { 0 }, overlapped { 0 };
    std::shared_ptr<tov::OperationQueue> operations;
    {
        auto queue = ZKSerialBatchQueue::create("test", [&] { reports.fetch_add(1); });
        operations = queue->operationQueue();
        operations->setSuspended(true);
        queue->addBatch(batch(3, finished, running, overlapped));
    }
    operations->setSuspended(false);
    operations->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(finished.load(), 3);
    EXPECT_EQ(reports.load(), 0);
}
