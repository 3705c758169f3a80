/*
 * Makes real changes in a folder of the sandbox and checks the callbacks DirectoryWatcher
 * delivers. Callbacks arrive through the main run loop, so a test makes its change first and then
 * turns the loop until a call is counted or the watcher has ended. Because nothing is delivered
 * while the loop stands still, the tests can also pile up changes or destroy the watcher before a
 * callback has run.
 */
#include "platform/foundation/DirectoryWatcher.h"

#include "platform/foundation/MainThread.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/testing/TestEnvironment.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

using namespace tov;
namespace fs = std::filesystem;

namespace {

// A watched folder, a second one beside it for moves, and a count of the calls. The callback holds
// this, so the object must stay where it was built. The watcher is declared last and so destroyed
// first, while the members its callback writes still exist.
struct WatchedFolder {
    WatchedFolder()
    {
        // The folder has to exist before watch() is called, which refuses a missing path.
        fs::create_directories(folder);
        fs::create_directories(outside);
        auto made = DirectoryWatcher::watch(folder.string(), [this] {
            calls++;
            onMainThread = onMainThread && isMainThread();
        });
        EXPECT_FALSE(made.isError());
        watcher = made.releaseValue();
    }
    static void write(const fs::path& path) { std::ofstream(path) << "x"; }
    // Runs the main loop until the next callback.
    bool nextCallback()
    {
        // The count is taken after the change was made, yet no call is missed, since callbacks
        // wait for the main loop to turn.
        int before = calls;
        return test::runMainUntil([&] { return calls > before; });
    }

    fs::path folder = Sandbox::current()->documentsDirectory() / "watched";
    fs::path outside = Sandbox::current()->documentsDirectory() / "elsewhere";
    int calls { 0 };
    bool onMainThread { true };
    std::unique_ptr<DirectoryWatcher> watcher;
};

}

TEST(DirectoryWatcher, ReportsEachKindOfEntryChangeOnTheMainQueue)
{
    WatchedFolder w;
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The order matters, as each case works on what the earlier ones left: a.txt becomes b.txt,
    // leaves the folder, returns as c.txt and is deleted.
    const Case cases[] = {
        { "file created", [&] { WatchedFolder::write(w.folder / "a.txt"); } },
        { "folder created", [&] { fs::create_directory(w.folder / "sub"); } },
        { "renamed", [&] { fs::rename(w.folder / "a.txt", w.folder / "b.txt"); } },
        { "moved out", [&] { fs::rename(w.folder / "b.txt", w.outside / "b.txt"); } },
        { "moved in", [&] { fs::rename(w.outside / "b.txt", w.folder / "c.txt"); } },
        { "deleted", [&] { fs::remove(w.folder / "c.txt"); } },
        { "folder deleted", [&] { fs::remove(w.folder / "sub"); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_TRUE(w.nextCallback());
    }
    EXPECT_TRUE(w.onMainThread);
    EXPECT_TRUE(w.watcher->isWatching());
}

TEST(DirectoryWatcher, ManyChangesWhileTheMainLoopIsBusyGiveOneCallbackPerTurn)
{
    WatchedFolder w;
    // The main loop does not turn while another thread makes 100 entries.
    std::thread writer([&] {
        for (int i = 0; i < 100; ++i)
            WatchedFolder::write(w.folder / ("f" + std::to_string(i)));
    });
    writer.join();
    ASSERT_TRUE(w.nextCallback());
    // Events still being read when the first callback ran give at most one more.
    RunLoop::main().runUntilIdle();
    EXPECT_LE(w.calls, 2);
    EXPECT_EQ(std::distance(fs::directory_iterator(w.folder), fs::directory_iterator()), 100);
}

TEST(DirectoryWatcher, ADestroyedWatcherCallsNothingAlsoForAChangeMadeJustBefore)
{
    WatchedFolder w;
    WatchedFolder::write(w.folder / "a.txt");
    w.watcher.reset();
    // Gives a callback that was already queued its chance to run, so a count of 0 shows it was
    // dropped.
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(w.calls, 0);
}

TEST(DirectoryWatcher, ACallbackMayDestroyItsWatcher)
{
    WatchedFolder w;
    fs::path folder = w.folder;
    std::unique_ptr<DirectoryWatcher> watcher;
    int calls = 0;
    watcher = DirectoryWatcher::watch(folder.string(), [&] {
        calls++;
        // The watcher is destroyed inside its own callback, so a destructor that waited for the
        // callback to return would hang here.
        watcher.reset();
    }).releaseValue();
    WatchedFolder::write(folder / "a.txt");
    ASSERT_TRUE(test::runMainUntil([&] { return calls == 1; }));
    EXPECT_EQ(watcher, nullptr);
}

TEST(DirectoryWatcher, EndsQuietlyWhenTheFolderGoesAway)
{
    struct Case {
        const char* what;
        bool removed;
    };
    for (auto c : { Case { "removed", true }, Case { "moved away", false } }) {
        SCOPED_TRACE(c.what);
        WatchedFolder w;
        if (c.removed)
            fs::remove(w.folder);
        else
            fs::rename(w.folder, w.outside / "moved");
        ASSERT_TRUE(test::runMainUntil([&] { return !w.watcher->isWatching(); }));
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(w.calls, 0);
        // The next case builds its folders on the same paths, so the moved folder must not be left
        // behind.
        fs::remove_all(w.outside);
    }
}

TEST(DirectoryWatcher, RefusesWhatIsNotAFolder)
{
    auto documents = Sandbox::current()->documentsDirectory();
    std::ofstream(documents / "file.txt") << "x";
    for (auto path : { documents / "missing", documents / "file.txt" }) {
        SCOPED_TRACE(path.string());
        EXPECT_TRUE(DirectoryWatcher::watch(path.string(), [] {}).isError());
    }
}
