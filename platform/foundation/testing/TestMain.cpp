// The main() of every test binary: the test thread is the main thread, the main run
// loop runs on a virtual clock, each test starts with an empty loop and runs in a
// temporary device home of its own and in English, and main-thread-only entry points
// check their thread. Work a test started on worker queues ends before its device and the shared
// services are torn down, and before the process exits.

#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/TemporaryDeviceHome.h"
#include "platform/foundation/testing/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

class LoopResetListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        tov::RunLoop::main().reset();
        tov::RunLoop::main().setClock(std::make_shared<tov::VirtualClock>());
        // The app ships its texts in many languages: tests read English, whatever the
        // language of the machine that runs them, unless a test chooses its own.
        tov::Locale::setPreferredLanguagesOverride(std::vector<std::string> { "en" });
        tov::test::runTestStartHooks();
    }
    void OnTestEnd(const testing::TestInfo&) override
    {
        tov::test::waitForWorkers();
        tov::test::runTestEndHooks();
        // What the end hooks started (a last write, a release off a queue) ends here too.
        tov::test::waitForWorkers();
        tov::RunLoop::main().reset();
    }
};

}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    tov::RunLoop::main().bindToCurrentThread();
    // Every test binary checks that main-thread-only entry points run on this thread.
    tov::setMainThreadChecksEnabled(true);
    tov::test::TemporaryDeviceHome::install();
    testing::UnitTest::GetInstance()->listeners().Append(new LoopResetListener);
    return tov::DispatchQueue::finishWorkBeforeExit(RUN_ALL_TESTS());
}
