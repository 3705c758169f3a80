// The copy a move makes across file systems, with the process killed just before the
// copy would take its name: the name stays free, and what the dead copy left is a
// staged entry the next start's sweep removes. Run here within one file system, the
// copy being the part a second one would exercise.

#include "frame/base/ZKFileMove.h"

#include "platform/foundation/Sandbox.h"
#include "platform/foundation/StagedFile.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the copy in a child process that SIGKILLs itself at its first commit; answers
// the signal that ended it.
int copyKilledAtCommit(const fs::path& from, const fs::path& to)
{
    pid_t child = ::fork();
    if (child == 0) {
        ::setenv("TOVANIQUE_SIGNAL_AT_COMMIT", "1", 1);
        ZKFileMove::copyItemStaged(from, to);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

std::vector<std::string> names(const fs::path& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
        found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

TEST(ZKFileMove, ACopyKilledBeforeItIsWholeLeavesTheNameFreeAndOnlyAStagedEntryTheSweepRemoves)
{
    fs::path documents = tov::Sandbox::current()->documentsDirectory();
    fs::path source = documents / "source";
    fs::create_directories(source / "album" / "sub");
    std::string big(1 << 20, 'v');
    std::ofstream(source / "clip.mp4", std::ios::binary) << big;
    std::ofstream(source / "album" / "a.jpg") << "a";
    std::ofstream(source / "album" / "sub" / "b.jpg") << "b";
    ::chmod((source / "clip.mp4").c_str(), 0640);
    fs::path target = documents / "target";
    fs::create_directory(target);

    struct Case {
        const char* name;
        std::function<void(const fs::path&)> expectWhole;
    };
    const Case cases[] = {
        { "clip.mp4", [&](const fs::path& copy) {
             EXPECT_EQ(readFile(copy), big);
             EXPECT_EQ(fs::status(copy).permissions() & fs::perms::all, fs::perms(0640));
         } },
        { "album", [](const fs::path& copy) {
             EXPECT_EQ(readFile(copy / "a.jpg"), "a");
             EXPECT_EQ(readFile(copy / "sub" / "b.jpg"), "b");
             EXPECT_EQ(names(copy), (std::vector<std::string> { "a.jpg", "sub" }));
         } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path copy = target / c.name;
        ASSERT_EQ(copyKilledAtCommit(source / c.name, copy), SIGKILL);
        EXPECT_FALSE(fs::exists(fs::symlink_status(copy)));
        auto left = names(target);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_TRUE(tov::StagedFile::isStagingName(left[0])) << left[0];
        // The next start's sweep takes it; the source never moved.
        EXPECT_EQ(tov::StagedFile::sweepStale(tov::Sandbox::current()->appHome(), true), 1u);
        EXPECT_TRUE(fs::is_empty(target));

        ASSERT_TRUE(ZKFileMove::copyItemStaged(source / c.name, copy));
        c.expectWhole(copy);
        c.expectWhole(source / c.name);
        // Never over what is there.
        EXPECT_FALSE(ZKFileMove::copyItemStaged(source / c.name, copy));
        fs::remove_all(copy);
    }
}
