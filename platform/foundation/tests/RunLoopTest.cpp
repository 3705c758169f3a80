/*
 * Drives the main run loop and the dispatch queues from the test's own thread, which acts as the
 * main thread. Timed work moves when a test calls advance(), so a delay of 60 seconds costs no
 * real waiting. Work handed over by real threads is awaited with runMainUntil, which keeps the
 * main loop running until a condition holds. The blocks capture locals by reference, so a test has
 * to see its tasks finish, or cancel them, before it returns.
 */
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/testing/TestEnvironment.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace tov;

TEST(RunLoop, DelayedTasksFireInTimeOrderOnTheVirtualClock)
{
    auto& loop = RunLoop::main();
    std::vector<std::pair<int, double>> fired;
    // The main loop is shared, so its clock need not stand at zero here. Fire times are taken as
    // differences from this reading.
    double start = loop.now();
    loop.postAfter(0.3, [&] { fired.push_back({ 3, loop.now() - start }); });
    loop.postAfter(0.1, [&] { fired.push_back({ 1, loop.now() - start }); });
    loop.postAfter(0.2, [&] { fired.push_back({ 2, loop.now() - start }); });
    loop.postAfter(0.2, [&] { fired.push_back({ 22, loop.now() - start }); });

    // 0.15 lies between the delays 0.1 and 0.2, so one timer is due. The next step takes the clock
    // to 1.15 and covers the other three.
    loop.advance(0.15);
    ASSERT_EQ(fired.size(), 1u);
    loop.advance(1.0);
    ASSERT_EQ(fired.size(), 4u);
    EXPECT_EQ(fired[0].first, 1);
    EXPECT_EQ(fired[1].first, 2);
    EXPECT_EQ(fired[2].first, 22); // ties keep posting order
    EXPECT_EQ(fired[3].first, 3);
    EXPECT_NEAR(fired[1].second, 0.2, 1e-9); // each sees the clock at its own fire time
    // The clock ends at the sum of both steps, 0.15 + 1.0, and not at the last timer's 0.3.
    EXPECT_NEAR(loop.now() - start, 1.15, 1e-9);
}

TEST(RunLoop, CancelledTimerNeverFiresAndTimersAddedByTimersAreHonoured)
{
    auto& loop = RunLoop::main();
    int count = 0;
    // Adding 100 keeps a wrong firing apart from the two expected increments: the count would be
    // 102, not 2.
    auto id = loop.postAfter(1, [&] { count += 100; });
    loop.postAfter(0.5, [&] {
        ++count;
        // Posted while the clock reads 0.5, so it is due at 0.7. That lies inside the same
        // advance(2), which must also pick up timers added while it runs.
        loop.postAfter(0.2, [&] { ++count; });
    });
    loop.cancelTimer(id);
    loop.advance(2);
    EXPECT_EQ(count, 2);
}

// At the process's end nothing timed runs any more, and what the timers held goes at
// once; posted tasks (a worker's sync waiting for main) still run.
TEST(RunLoop, CancellingEveryTimerLetsGoOfTheirBlocksAndKeepsPostedTasks)
{
    auto& loop = RunLoop::main();
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    int fired = 0;
    int posted = 0;
    loop.postAfter(0.5, [&fired, held] { ++fired; });
    loop.postAfter(60, [&fired] { ++fired; });
    loop.post([&posted] { ++posted; });
    // After this the timer's copy of the pointer is the last owner, so the weak pointer expires
    // exactly when the block is destroyed.
    held.reset();
    loop.cancelAllTimers();
    EXPECT_TRUE(watch.expired()) << "the timer's block went with it";
    EXPECT_EQ(loop.pendingTimerCount(), 0u);
    // 120 is past both delays, so a timer that survived the cancel would show in fired. The same
    // call runs the posted task.
    loop.advance(120);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(posted, 1);
    loop.postAfter(0.1, [&fired] { ++fired; });
    loop.advance(1);
    EXPECT_EQ(fired, 1) << "a timer set afterwards runs";
}

TEST(RunLoop, WorkPostedFromAWorkerWakesTheLoop)
{
    std::atomic<bool> done { false };
    std::thread worker([&] { RunLoop::main().post([&] { done = true; }); });
    EXPECT_TRUE(test::runMainUntil([&] { return done.load(); }));
    // The wait comes first because the posted block writes to done. A std::thread must be joined
    // before its destructor runs, or the process terminates.
    worker.join();
}

TEST(RunLoop, RunUntilGivesUpInWallTimeInsteadOfHanging)
{
    // The condition cannot become true, so the return has to come from the 0.05 limit, and false
    // reports that it ran out.
    EXPECT_FALSE(RunLoop::main().runUntil([] { return false; }, 0.05));
}

TEST(DispatchQueue, SyncToMainFromAWorkerReturnsOnlyAfterMainRanTheBlock)
{
    std::atomic<bool> ranOnMain { false };
    std::atomic<bool> workerReturned { false };
    std::atomic<bool> sawRan { false };
    DispatchQueue::global()->async([&] {
        dispatchSyncMain([&] { ranOnMain = RunLoop::main().isCurrentThread(); });
        // Copied on the worker right after the sync returns. Reading ranOnMain at the end of the
        // test would also pass if the sync had returned too early.
        sawRan = ranOnMain.load();
        workerReturned = true;
    });
    // Main has to keep its loop running here: the worker is blocked until main runs its block, so
    // a plain wait would lock both.
    EXPECT_TRUE(test::runMainUntil([&] { return workerReturned.load(); }));
    EXPECT_TRUE(sawRan);
}

TEST(DispatchQueue, SyncToMainFromMainRunsInline)
{
    bool ran = false;
    // Posting to main and waiting on main would block for ever, so the flag must be set by the
    // time the call returns, with no loop run in between.
    dispatchSyncMain([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(DispatchQueue, SerialTasksRunInPostingOrderOneAtATime)
{
    auto queue = DispatchQueue::createSerial("test.serial");
    // A plain vector without a lock: the queue's one-at-a-time rule keeps the appends apart.
    std::vector<int> order;
    std::atomic<int> running { 0 };
    std::atomic<bool> overlapped { false };
    for (int i = 0; i < 50; ++i) {
        queue->async([&, i] {
            // The counter goes up on entry and down on exit, so a value above 1 means two tasks
            // were inside together.
            if (++running > 1)
                overlapped = true;
            order.push_back(i);
            --running;
        });
    }
    // The empty block queues behind the 50 tasks, so when sync returns they have all run and order
    // can be read here.
    queue->sync([] {});
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_FALSE(overlapped);
}

TEST(DispatchQueue, AfterOnAWorkerQueueIsTimedByTheMainClock)
{
    auto queue = DispatchQueue::createSerial("test.after");
    std::atomic<bool> ran { false };
    queue->after(5, [&] { ran = queue->isCurrent(); });
    RunLoop::main().advance(4.9);
    // Flushes the queue, so a block handed over too early would have run by now and the check
    // below does not depend on thread timing.
    queue->sync([] {});
    EXPECT_FALSE(ran);
    // 4.9 + 0.2 = 5.1 passes the delay of 5. The block then runs on the worker, hence the wait.
    RunLoop::main().advance(0.2);
    EXPECT_TRUE(test::runMainUntil([&] { return ran.load(); }));
}

TEST(DispatchQueue, GlobalQueuesRunConcurrentlyEvenWhenTasksBlock)
{
    // Two tasks that wait for each other finish only if the pool runs them together.
    std::atomic<int> arrived { 0 };
    std::atomic<int> finished { 0 };
    for (int i = 0; i < 2; ++i) {
        DispatchQueue::global()->async([&] {
            ++arrived;
            while (arrived < 2)
                std::this_thread::yield();
            ++finished;
        });
    }
    EXPECT_TRUE(test::runMainUntil([&] { return finished == 2; }));
}

TEST(DispatchQueue, ASerialQueueReleasedByItsOwnTaskDrainsSafely)
{
    // The last reference goes away inside the queue's own task; the tasks posted after
    // it must still run on a worker that no longer has a queue object.
    std::atomic<int> ran { 0 };
    {
        auto queue = DispatchQueue::createSerial("test.self-release");
        // The local and the block share one box holding the queue pointer, so reset() inside the
        // task empties it for both. Capturing the queue pointer itself would keep the queue alive
        // as long as the block.
        auto holder = std::make_shared<std::shared_ptr<DispatchQueue>>(queue);
        queue->async([holder, &ran] {
            ++ran;
            holder->reset();
        });
        queue->async([&ran] { ++ran; });
        queue.reset();
    }
    EXPECT_TRUE(test::runMainUntil([&] { return ran == 2; }));
}
