/*
 * Checks on which thread and in what order dispatched blocks run, with a main loop that the test
 * pumps and a clock it advances. Blocks queued for the main thread wait until the test runs that
 * loop, so the tests queue work, pump, and then read the flags the blocks set. The last test
 * covers blocks that run once per stored key.
 */
#include "frame/base/ZKObjectDispatch.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/TestEnvironment.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace ZKObjectDispatch;

TEST(ZKObjectDispatch, WorkRunsOffMainAndItsFollowUpRunsOnMainAfterIt)
{
    // Starts as true so that the later check passes only if the work block stored its own answer.
    // The work flags are atomic because another thread writes them.
    std::atomic<bool> workOnMain { true };
    std::atomic<bool> workDone { false };
    bool followUpOnMain = false;
    bool followUpSawWork = false;
    bool followUpRan = false;
    asyncTaskReturnOnMain(
        [&] {
            workOnMain = tov::isMainThread();
            workDone = true;
        },
        [&] {
            followUpOnMain = tov::isMainThread();
            followUpSawWork = workDone;
            followUpRan = true;
        });
    ASSERT_TRUE(tov::test::runMainUntil([&] { return followUpRan; }));
    EXPECT_FALSE(workOnMain);
    EXPECT_TRUE(followUpOnMain);
    EXPECT_TRUE(followUpSawWork);
}

TEST(ZKObjectDispatch, MainTasksAreNeverInlineAndDelayedOnesWaitForTheClock)
{
    auto& loop = tov::RunLoop::main();
    int order = 0;
    int now = 0;
    int later = 0;
    // Queued first but due later: the shared counter gives the immediate task 1 and this one 2.
    syncTaskOnMainAfter([&] { later = ++order; }, 2.0);
    syncTaskOnMain([&] { now = ++order; });
    EXPECT_EQ(now, 0);
    loop.runUntilIdle();
    EXPECT_EQ(now, 1);
    // At 1.9 s the 2.0 s task is still pending; 0.2 s more takes the clock to 2.1 s and it runs.
    loop.advance(1.9);
    EXPECT_EQ(later, 0);
    loop.advance(0.2);
    EXPECT_EQ(later, 2);

    std::atomic<bool> ran { false };
    asyncTaskAfter([&] { ran = true; }, 1.0);
    loop.advance(1.0);
    EXPECT_TRUE(tov::test::runMainUntil([&] { return ran.load(); }));
}

TEST(ZKObjectDispatch, MainSyncSafeRunsInlineOnMainAndWaitsForMainFromAWorker)
{
    bool inlineRan = false;
    dispatch_main_sync_safe([&] { inlineRan = true; });
    EXPECT_TRUE(inlineRan);

    std::atomic<bool> blockRanOnMain { false };
    std::atomic<bool> returnedAfterBlock { false };
    std::atomic<bool> workerDone { false };
    // The worker blocks until the main thread has run its block, so the main loop must be pumped
    // before the join. Joining first would leave the two threads waiting for each other.
    std::thread worker([&] {
        bool ran = false;
        dispatch_main_sync_safe([&] {
            ran = true;
            blockRanOnMain = tov::isMainThread();
        });
        returnedAfterBlock = ran;
        workerDone = true;
    });
    EXPECT_TRUE(tov::test::runMainUntil([&] { return workerDone.load(); }));
    worker.join();
    EXPECT_TRUE(blockRanOnMain);
    EXPECT_TRUE(returnedAfterBlock);
}

TEST(ZKObjectDispatch, OnceOnKeyRunsOncePerInstallationAcrossAReopenOfTheDefaults)
{
    int runs = 0;
    execOnceOnKeyBlock("Key_First_Launch_Done", [&] { ++runs; });
    execOnceOnKeyBlock("Key_First_Launch_Done", [&] { ++runs; });
    EXPECT_EQ(runs, 1);

    // A new process: the store is read back from disk.
    tov::UserDefaults::resetStandard();
    execOnceOnKeyBlock("Key_First_Launch_Done", [&] { ++runs; });
    EXPECT_EQ(runs, 1);
    execOnceOnKeyBlock("Key_Other", [&] { ++runs; });
    EXPECT_EQ(runs, 2);
}
