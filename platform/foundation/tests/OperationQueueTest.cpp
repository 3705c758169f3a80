/*
 * Checks scheduling order, concurrency limits, cancellation, suspension and change announcements
 * of an operation queue. Work may run on other threads, so results sit in atomics or behind a
 * mutex, and the tests either run the main loop until a condition holds or block until the queue
 * is empty. Held operations let a test decide when a slot is freed. Each one must be completed
 * before a blocking wait, which would otherwise not return.
 */
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/BlockOperation.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/TestEnvironment.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

using namespace tov;

namespace {

// An asynchronous operation that stays executing until the test completes it.
class HeldOperation final : public Operation {
public:
    static std::shared_ptr<HeldOperation> create() { return std::shared_ptr<HeldOperation>(new HeldOperation()); }
    // Returning from main() therefore does not finish the operation: it stays executing and keeps
    // its slot until complete() calls finish().
    bool isAsynchronous() const override { return true; }
    void main() override { started = true; }
    void complete() { finish(); }
    std::atomic<bool> started { false };
};

// Records the order operations ran in and whether two ever overlapped.
struct RunRecorder {
    // Guards order, so that operations which do overlap fail the test through the flag and do not
    // also race on the vector.
    std::mutex mutex;
    std::vector<std::string> order;
    std::atomic<int> running { 0 };
    std::atomic<bool> overlapped { false };

    std::shared_ptr<Operation> operation(std::string name, OperationQueuePriority priority)
    {
        // The block captures this, so the recorder must outlive the operations it makes. running
        // is raised on entry and lowered on exit; a value above 1 after the increment means
        // another block is still inside, and the flag is never cleared.
        auto operation = BlockOperation::create([this, name] {
            if (++running > 1)
                overlapped = true;
            // A few yields widen the window in which a second operation would overlap.
            for (int i = 0; i < 100; ++i)
                std::this_thread::yield();
            {
                std::lock_guard lock(mutex);
                order.push_back(name);
            }
            --running;
        });
        // Set before the operation is added to a queue, so its place is decided with the right
        // priority.
        operation->setQueuePriority(priority);
        return operation;
    }
};

} // namespace

TEST(OperationQueue, SerialQueueRunsOneAtATimeHighestPriorityFirstAndFIFOAmongEquals)
{
    auto queue = OperationQueue::create("test.serial");
    queue->setMaxConcurrentOperationCount(1);
    // Holds everything back until all operations are waiting; otherwise normal-1 could start
    // before the high ones had been added.
    queue->setSuspended(true);
    RunRecorder recorder;
    queue->addOperation(recorder.operation("normal-1", OperationQueuePriority::Normal));
    queue->addOperation(recorder.operation("low", OperationQueuePriority::Low));
    queue->addOperation(recorder.operation("high-1", OperationQueuePriority::High));
    queue->addOperation(recorder.operation("normal-2", OperationQueuePriority::Normal));
    queue->addOperation(recorder.operation("high-2", OperationQueuePriority::High));
    for (int i = 3; i <= 20; ++i)
        queue->addOperation(recorder.operation("normal-" + std::to_string(i), OperationQueuePriority::Normal));
    // Five operations added one by one plus normal-3 to normal-20, which are 18, make 23.
    EXPECT_EQ(queue->operationCount(), 23u);

    queue->setSuspended(false);
    queue->waitUntilAllOperationsAreFinished();

    // Equal priorities keep the order of adding, so the two high ones come first, then normal-1 to
    // normal-20. low goes last although it was added second.
    std::vector<std::string> expected { "high-1", "high-2" };
    for (int i = 1; i <= 20; ++i)
        expected.push_back("normal-" + std::to_string(i));
    expected.push_back("low");
    EXPECT_EQ(recorder.order, expected);
    EXPECT_FALSE(recorder.overlapped);
    EXPECT_EQ(queue->operationCount(), 0u);
}

TEST(OperationQueue, QueueOfThreeRunsThreeTogetherButNotAFourth)
{
    auto queue = OperationQueue::create("test.three");
    queue->setMaxConcurrentOperationCount(3);
    std::vector<std::shared_ptr<HeldOperation>> operations;
    for (int i = 0; i < 4; ++i) {
        operations.push_back(HeldOperation::create());
        queue->addOperation(operations.back());
    }
    // None of the three can finish by itself, so all being started shows that three slots are in
    // use together.
    ASSERT_TRUE(test::runMainUntil([&] { return operations[0]->started && operations[1]->started && operations[2]->started; }));
    // That something does not happen can be watched only for a limited time, so the loop runs
    // briefly and the fourth must still be waiting.
    EXPECT_FALSE(RunLoop::main().runUntil([&] { return operations[3]->started.load(); }, 0.05));
    // Any of the three frees a slot; taking the middle one shows that it need not be the oldest.
    operations[1]->complete();
    EXPECT_TRUE(test::runMainUntil([&] { return operations[3]->started.load(); }));
    // operations[1] gets complete() a second time here, so a repeated finish must have no further
    // effect.
    for (auto& operation : operations)
        operation->complete();
    queue->waitUntilAllOperationsAreFinished();
}

TEST(OperationQueue, AsynchronousOperationHoldsTheQueueUntilItFinishes)
{
    auto queue = OperationQueue::create("test.async");
    queue->setMaxConcurrentOperationCount(1);
    auto held = HeldOperation::create();
    std::atomic<bool> secondRan { false };
    queue->addOperation(held);
    queue->addOperationWithBlock([&] { secondRan = true; });

    ASSERT_TRUE(test::runMainUntil([&] { return held->started.load(); }));
    EXPECT_TRUE(held->isExecuting());
    // The only slot is still taken even though main() does no more than set a flag, so the block
    // must not run yet.
    EXPECT_FALSE(RunLoop::main().runUntil([&] { return secondRan.load(); }, 0.05));
    // The executing operation counts as well as the waiting one.
    EXPECT_EQ(queue->operationCount(), 2u);

    // Finished from another thread, as a completion block would.
    std::thread([&] { held->complete(); }).join();
    EXPECT_TRUE(test::runMainUntil([&] { return secondRan.load(); }));
    EXPECT_TRUE(held->isFinished());
    EXPECT_FALSE(held->isExecuting());
}

TEST(OperationQueue, CancelAllFinishesWaitingOperationsWithoutRunningThemAndFlagsTheRunningOne)
{
    auto queue = OperationQueue::create("test.cancel");
    queue->setMaxConcurrentOperationCount(1);
    auto held = HeldOperation::create();
    queue->addOperation(held);
    std::atomic<int> ran { 0 };
    std::atomic<int> completions { 0 };
    std::vector<std::shared_ptr<Operation>> waiting;
    for (int i = 0; i < 3; ++i) {
        auto operation = BlockOperation::create([&] { ++ran; });
        operation->setCompletionBlock([&] { ++completions; });
        waiting.push_back(operation);
        queue->addOperation(operation);
    }
    // held must be running before the cancel. If it were still waiting, it would be finished along
    // with the others and the checks on it would fail.
    ASSERT_TRUE(test::runMainUntil([&] { return held->started.load(); }));

    queue->cancelAllOperations();
    EXPECT_TRUE(held->isCancelled());
    EXPECT_TRUE(held->isExecuting()); // a running operation decides itself when to stop
    // The three waiting operations have left the queue already, and held remains until it is
    // completed.
    EXPECT_EQ(queue->operationCount(), 1u);
    for (auto& operation : waiting) {
        EXPECT_TRUE(operation->isCancelled());
        EXPECT_TRUE(operation->isFinished());
    }

    // Work added after the cancel runs normally.
    std::atomic<bool> later { false };
    queue->addOperationWithBlock([&] { later = true; });
    held->complete();
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(later);
    EXPECT_EQ(ran, 0);
    // Cancelled operations still get their completion blocks, though their own blocks never ran.
    // These calls may come after the queue has drained, hence the wait.
    EXPECT_TRUE(test::runMainUntil([&] { return completions == 3; }));
}

TEST(OperationQueue, CancellingOneWaitingOperationRemovesItAtOnce)
{
    auto queue = OperationQueue::create("test.cancel-one");
    queue->setMaxConcurrentOperationCount(1);
    queue->setSuspended(true);
    std::atomic<bool> ran { false };
    auto operation = BlockOperation::create([&] { ran = true; });
    queue->addOperation(operation);
    // The queue is suspended, so finishing and leaving it cannot depend on the operation being
    // started first.
    operation->cancel();
    EXPECT_TRUE(operation->isFinished());
    EXPECT_EQ(queue->operationCount(), 0u);
    // Resuming gives a leftover entry its chance to run; without it, ran would stay false in any
    // case.
    queue->setSuspended(false);
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_FALSE(ran);
}

TEST(OperationQueue, SuspendedQueueStartsNothingNewUntilResumed)
{
    auto queue = OperationQueue::create("test.suspend");
    queue->setMaxConcurrentOperationCount(1);
    auto held = HeldOperation::create();
    queue->addOperation(held);
    ASSERT_TRUE(test::runMainUntil([&] { return held->started.load(); }));
    // Suspending leaves held running and blocks only new starts. After complete() the slot is
    // free, yet the added block must keep waiting, with a count of 1, until the queue resumes.
    queue->setSuspended(true);
    std::atomic<bool> ran { false };
    queue->addOperationWithBlock([&] { ran = true; });
    held->complete();
    EXPECT_FALSE(RunLoop::main().runUntil([&] { return ran.load(); }, 0.05));
    EXPECT_EQ(queue->operationCount(), 1u);
    queue->setSuspended(false);
    EXPECT_TRUE(test::runMainUntil([&] { return ran.load(); }));
}

TEST(OperationQueue, CountObserverSeesEveryChangeOnTheChangingThreadAndMayAddWork)
{
    auto queue = OperationQueue::create("test.count");
    queue->setMaxConcurrentOperationCount(1);
    auto owner = std::make_shared<int>(0);
    std::mutex mutex;
    std::vector<size_t> counts;
    std::atomic<int> drained { 0 };
    std::atomic<bool> calledOnMainForAdd { false };
    std::atomic<bool> addedFromObserver { false };
    // Runs on whichever thread changed the count, so its results need the mutex and the atomics.
    queue->addObserver(owner, "operationCount", [&](const std::string& key) {
        EXPECT_EQ(key, "operationCount");
        size_t count = queue->operationCount();
        {
            // The lock ends with this inner block because adding work below calls this observer
            // again on the same thread, and a std::mutex cannot be locked twice by one thread.
            std::lock_guard lock(mutex);
            counts.push_back(count);
        }
        if (count == 1 && isMainThread())
            calledOnMainForAdd = true;
        // exchange returns the old value: the first time the queue empties, one more block is
        // added, and the second time drained goes up. This bounds the re-entrant work to a single
        // round.
        if (count == 0) {
            // Re-entrant use: the observer adds work to the queue it observes, once.
            if (!addedFromObserver.exchange(true))
                queue->addOperationWithBlock([] {});
            else
                ++drained;
        }
    });
    auto held = HeldOperation::create();
    queue->addOperation(held);
    ASSERT_TRUE(test::runMainUntil([&] { return held->started.load(); }));
    std::thread([&] { held->complete(); }).join();
    // drained rises only after the second zero has been recorded, so the list is complete once
    // this wait ends.
    ASSERT_TRUE(test::runMainUntil([&] { return drained == 1; }));
    EXPECT_TRUE(calledOnMainForAdd);
    std::lock_guard lock(mutex);
    // held is added and finishes, then the observer's own block is added and finishes.
    EXPECT_EQ(counts, (std::vector<size_t> { 1, 0, 1, 0 }));

    // A destroyed owner is no longer told.
    owner.reset();
    queue->addOperationWithBlock([] {});
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(counts.size(), 4u);
}

TEST(OperationQueue, OperationStateChangesAreAnnounced)
{
    auto queue = OperationQueue::create("test.kvo");
    auto held = HeldOperation::create();
    std::mutex mutex;
    std::vector<std::string> keys;
    // Each entry joins the key with the state read inside the callback, so the test also proves
    // that the new value is visible when the change is announced.
    auto token = held->observe("isExecuting", [&](const std::string& key) { std::lock_guard lock(mutex); keys.push_back(key + "=" + (held->isExecuting() ? "1" : "0")); });
    auto token2 = held->observe("isFinished", [&](const std::string& key) { std::lock_guard lock(mutex); keys.push_back(key + "=" + (held->isFinished() ? "1" : "0")); });
    queue->addOperation(held);
    ASSERT_TRUE(test::runMainUntil([&] { return held->started.load(); }));
    held->complete();
    queue->waitUntilAllOperationsAreFinished();
    std::lock_guard lock(mutex);
    // On completion the operation must stop executing before it reports that it is finished.
    EXPECT_EQ(keys, (std::vector<std::string> { "isExecuting=1", "isExecuting=0", "isFinished=1" }));
}
