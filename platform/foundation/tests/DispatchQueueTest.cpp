// Teardown of the worker queues: waiting for the work in flight, and the end of the
// process, which must never race a worker over the globals static destruction takes
// apart.

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/ProcessExit.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

using namespace tov;

TEST(DispatchQueue, WaitForWorkersReturnsOnlyOnceEveryTaskAndItsCapturesAreGone)
{
    std::promise<void> gate;
    auto opened = gate.get_future().share();
    auto captures = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captures;
    auto serial = DispatchQueue::createSerial("test.teardown");
    for (int i = 0; i < 3; ++i)
        DispatchQueue::global()->async([opened, captures] { opened.wait(); });
    // One of them needs the main loop to end: the waiting main thread keeps it turning.
    serial->async([opened, captures] {
        opened.wait();
        dispatchSyncMain([] {});
    });
    serial->async([captures] {});
    captures.reset();
    EXPECT_EQ(DispatchQueue::workerTaskCount(), 5u);
    EXPECT_FALSE(DispatchQueue::waitForWorkers(0.05)) << "the held tasks are still there";

    gate.set_value();
    EXPECT_TRUE(DispatchQueue::waitForWorkers(20));
    EXPECT_EQ(DispatchQueue::workerTaskCount(), 0u);
    EXPECT_TRUE(watch.expired()) << "a task counts until its captures are destroyed";
}

// The process's end as main() does it, with a worker still reading process-wide state
// (the current device, the preferences) when the end begins. Two static objects made
// after the worker started are destroyed first when static destruction begins: one
// tells the worker the end has come, the other checks that no worker is still at work.
TEST(DispatchQueueDeathTest, TheProcessExitsAfterTheWorkInFlightAndDropsWhatIsPostedLater)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto exitWhileAWorkerReadsGlobals = [] {
        // Leaked on purpose: read during static destruction.
        static auto* phase = new std::atomic<int>(0);
        static auto* exiting = new std::atomic<bool>(false);
        struct ExitWitness {
            ~ExitWitness()
            {
                if (phase->load() != 2)
                    _exit(3); // a worker still running while the globals go
            }
        };
        struct ExitAnnouncer {
            ~ExitAnnouncer() { exiting->store(true); }
        };
        static ExitWitness witness;
        static ExitAnnouncer announcer;
        DispatchQueue::global()->async([] {
            auto readGlobals = [] {
                auto folder = Sandbox::current()->temporaryDirectory();
                (void)UserDefaults::standard()->integerForKey("launches");
            };
            phase->store(1);
            while (!exiting->load() && !DispatchQueue::isClosedForExit())
                readGlobals();
            for (int i = 0; i < 100; ++i)
                readGlobals();
            phase->store(2);
        });
        RunLoop::main().runUntil([] { return phase->load() > 0; }, 20);
        const int status = DispatchQueue::finishWorkBeforeExit(0);

        // Closed: later work is destroyed unrun, at once, and a sync runs inline.
        auto token = std::make_shared<int>(0);
        std::weak_ptr<int> watch = token;
        DispatchQueue::global()->async([token = std::move(token)] { _exit(4); });
        if (!watch.expired() || DispatchQueue::workerTaskCount() != 0)
            _exit(4);
        bool ranInline = false;
        DispatchQueue::createSerial("test.closed")->sync([&] { ranInline = true; });
        if (!ranInline)
            _exit(5);
        std::exit(status);
    };
    EXPECT_EXIT(exitWhileAWorkerReadsGlobals(), testing::ExitedWithCode(0), "");
}

// Work that waits for a chain of queue tasks (an export feeding its encoder step by
// step) would wait for ever once the queues are closed: the end is announced, so it
// gives up and the process ends at once (a timed-out wait would end it with 7).
TEST(DispatchQueueDeathTest, TheEndIsAnnouncedSoWorkWaitingForLaterTasksGivesUp)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto exitWhileAWorkerWaitsForItsNextStep = [] {
        static auto* gaveUp = new std::atomic<bool>(false);
        static auto* waiting = new std::atomic<bool>(false);
        DispatchQueue::global()->async([] {
            std::mutex mutex;
            std::condition_variable_any nextStep;
            std::unique_lock lock(mutex);
            waiting->store(true);
            // The step would come from a task posted later, which a closed queue drops.
            nextStep.wait(lock, ProcessExit::stopToken(), [] { return false; });
            gaveUp->store(ProcessExit::isAnnounced());
        });
        RunLoop::main().runUntil([] { return waiting->load(); }, 20);
        if (ProcessExit::isAnnounced())
            _exit(9);
        const int status = DispatchQueue::finishWorkBeforeExit(7, 20);
        std::exit(status == 7 && gaveUp->load() ? 0 : 8);
    };
    EXPECT_EXIT(exitWhileAWorkerWaitsForItsNextStep(), testing::ExitedWithCode(0), "");
}
