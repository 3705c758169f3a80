/*
 * Exercises writing files and folders under a hidden staging name beside the target and giving
 * them the final name at commit. A staged object is created for a target, filled through write()
 * or its staging path, and then committed, discarded or dropped. The staging name carries the
 * writer's pid and start time, by which a sweep tells leftovers of ended processes from work in
 * progress. Each test has a folder of its own and compares a full listing of it, so a forgotten
 * staging file shows up as an extra entry.
 */
#include "platform/foundation/StagedFile.h"
#include "platform/foundation/StagedFolder.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace tov;
namespace fs = std::filesystem;

namespace {

class StagedFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and the
        // path is stored only after the call.
        std::string pattern = (fs::temp_directory_path() / "tov-staged-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    const fs::path& folder() const { return m_folder; }

    // A file that cannot be opened gives an empty string and no failure, so callers compare with
    // non-empty text to notice a missing file.
    static std::string read(const fs::path& path)
    {
        std::ifstream stream(path, std::ios::binary);
        std::stringstream contents;
        contents << stream.rdbuf();
        return contents.str();
    }
    // The stream is a temporary, so the data is flushed and the file closed on return. An existing
    // file is overwritten, and the parent folder must already exist.
    static void write(const fs::path& path, const std::string& contents) { std::ofstream(path, std::ios::binary) << contents; }

    // Lists files and folders at every depth, hidden ones too, relative to the test folder.
    // Directory order is unspecified, hence the sort, and expected lists must be sorted the same
    // way: "tree", "tree/inner", "tree/inner/a.txt".
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(m_folder))
            found.push_back(entry.path().lexically_relative(m_folder).string());
        std::sort(found.begin(), found.end());
        return found;
    }

    // A pid that belonged to a process which has ended.
    static pid_t deadPid()
    {
        // The child leaves through _exit so that it runs neither the rest of the test program nor
        // its exit handlers.
        pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        // Waiting reaps the child. Until then it would linger as a zombie and its pid would still
        // count as existing.
        int status = 0;
        ::waitpid(child, &status, 0);
        return child;
    }

private:
    fs::path m_folder;
};

TEST_F(StagedFileTest, TheFinalNameAppearsOnlyAtTheCommitWithAllTheData)
{
    auto target = folder() / "clip.mp4";
    auto file = StagedFile::create(target).releaseValue();
    ASSERT_FALSE(file->write("first half,").isError());
    ASSERT_FALSE(file->write(" second half").isError());
    EXPECT_FALSE(fs::exists(target));
    // Hidden, in the same folder, so the file library lists nothing while it is written.
    EXPECT_EQ(file->stagingPath().parent_path(), folder());
    EXPECT_EQ(file->stagingPath().filename().string().front(), '.');
    EXPECT_TRUE(StagedFile::isStagingName(file->stagingPath().filename().string()));
    // Read before the commit: written data is already in the staging file and not held back in the
    // object.
    EXPECT_EQ(read(file->stagingPath()), "first half, second half");

    ASSERT_FALSE(file->commit().isError());
    EXPECT_EQ(read(target), "first half, second half");
    EXPECT_EQ(names(), std::vector<std::string> { "clip.mp4" });
    // A second commit is refused and changes nothing.
    EXPECT_TRUE(file->commit().isError());
    // Destroying the object cleans up staging files, and this shows that it leaves a committed
    // file alone.
    file.reset();
    EXPECT_EQ(read(target), "first half, second half");
}

TEST_F(StagedFileTest, AnExistingFileIsNeverReplacedWhetherItWasThereFirstOrCameMeanwhile)
{
    auto target = folder() / "photo.jpg";
    write(target, "the user's photo");
    // A target that is already there is refused at creation, before the caller has written
    // anything.
    auto refused = StagedFile::create(target);
    ASSERT_TRUE(refused.isError());
    EXPECT_EQ(refused.error().code, EEXIST);
    EXPECT_EQ(StagedFile::writeNewFile(target, "new").error().code, EEXIST);

    auto other = folder() / "other.jpg";
    auto file = StagedFile::create(other).releaseValue();
    ASSERT_FALSE(file->write("ours").isError());
    // The name is taken after create() found it free, so the commit has to refuse as well. A plain
    // rename would silently replace this file.
    write(other, "someone else's, made while ours was written");
    auto committed = file->commit();
    ASSERT_TRUE(committed.isError());
    EXPECT_EQ(committed.error().code, EEXIST);
    EXPECT_EQ(read(other), "someone else's, made while ours was written");
    EXPECT_EQ(read(target), "the user's photo");
    // The file object is still alive here, so the failed commit itself has removed the staging
    // file.
    EXPECT_EQ(names(), (std::vector<std::string> { "other.jpg", "photo.jpg" }));
}

TEST_F(StagedFileTest, DiscardingOrDroppingTheObjectLeavesNothing)
{
    auto discarded = StagedFile::create(folder() / "a.mov").releaseValue();
    ASSERT_FALSE(discarded->write("data").isError());
    discarded->discard();
    EXPECT_EQ(discarded->fd(), -1);
    EXPECT_TRUE(discarded->commit().isError());
    {
        // Neither committed nor discarded: leaving the scope has to delete the staging file.
        auto dropped = StagedFile::create(folder() / "b.mov").releaseValue();
        ASSERT_FALSE(dropped->write("data").isError());
    }
    EXPECT_TRUE(names().empty());
}

TEST_F(StagedFileTest, LongAndMultibyteNamesFitTheFileSystemsLimit)
{
    // 85 three-byte characters: 255 bytes, the longest name there can be. The
    // staging name keeps a cut of it that ends on a whole character.
    std::string name;
    for (int i = 0; i < 85; ++i)
        name += "\xE6\x96\x87";
    auto target = folder() / name;
    auto file = StagedFile::create(target).releaseValue();
    std::string staging = file->stagingPath().filename().string();
    EXPECT_LE(staging.size(), 255u);
    // ".tovstage-<pid>-<start>-<random>-" and then whole characters only.
    size_t at = 0;
    // Each pass steps just past the next dash. The four dashes follow the prefix, the pid, the
    // start time and the random part, so the position ends on the first byte of the kept name.
    for (int dash = 0; dash < 4; ++dash)
        at = staging.find('-', at) + 1;
    EXPECT_EQ((staging.size() - at) % 3, 0u) << "cut inside a character: " << staging;
    // An empty remainder would also divide by three, so this bound makes sure that most of the 255
    // bytes are kept.
    EXPECT_GT(staging.size() - at, 150u);
    // The shortening concerns the staging name alone; the commit must produce the full 255-byte
    // name.
    ASSERT_FALSE(file->commit().isError());
    EXPECT_TRUE(fs::exists(target));
}

TEST_F(StagedFileTest, NamesOfTheStagingFormAreRecognisedExactly)
{
    struct Case {
        const char* name;
        bool staging;
    };
    // The accepted form is a hidden prefix, a nonzero decimal pid, a decimal start time that may
    // be 0, eight random characters and a non-empty final name, joined by dashes.
    const Case cases[] = {
        { ".tovstage-123-456-abcdef12-clip.mp4", true },
        { ".tovstage-1-0-00000000-x", true },
        { ".tovstage-123-456-abcdef12-", false }, // no final name
        { ".tovstage-123-456-ABCDEF12-clip.mp4", false }, // not our alphabet
        { ".tovstage-123-456-abc-clip.mp4", false }, // random part too short
        { ".tovstage-0-456-abcdef12-clip.mp4", false }, // no process has pid 0
        { ".tovstage--456-abcdef12-clip.mp4", false },
        { ".tovstage-12x-456-abcdef12-clip.mp4", false },
        { "tovstage-123-456-abcdef12-clip.mp4", false }, // not hidden
        { ".clip.mp4.tmp-123-abcdef", false }, // another writer's temporaries
        { "clip.mp4", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StagedFile::isStagingName(c.name), c.staging);
    }
}

TEST_F(StagedFileTest, TheSweepRemovesOnlyStagingFilesOfWritersThatAreGone)
{
    // A live writer: this process, holding its staging file open.
    auto live = StagedFile::create(folder() / "live.mp4").releaseValue();
    std::string liveName = live->stagingPath().filename().string();
    // ".tovstage-<pid>-<start>-": the same pid with another start time is a process
    // that had this pid before.
    size_t startAt = liveName.find('-', 10) + 1;
    std::string ownStart = liveName.substr(startAt, liveName.find('-', startAt) - startAt);
    // The pid is alive but the start time is one off, so a check of the pid alone would wrongly
    // keep this file.
    std::string reused = ".tovstage-" + std::to_string(::getpid()) + "-" + std::to_string(std::stoull(ownStart) + 1) + "-abcdefgh-reused.mp4";
    std::string dead = ".tovstage-" + std::to_string(deadPid()) + "-" + ownStart + "-abcdefgh-dead.mp4";

    fs::create_directories(folder() / "sub");
    write(folder() / reused, "left by an earlier process");
    write(folder() / dead, "left by a killed writer");
    write(folder() / "sub" / dead, "deeper");
    // Never ours to remove: other hidden files, look-alike names, folders and links.
    write(folder() / ".hidden-notes", "the user's");
    write(folder() / "dead.mp4", "a finished file");
    write(folder() / ("x" + dead), "not hidden");
    // Both names below have the right form and differ from a staging file only in kind, so the
    // sweep must look at the entry and not just at its name.
    fs::create_directory(folder() / ".tovstage-1-1-abcdefgh-folder");
    fs::create_symlink(folder() / "dead.mp4", folder() / ".tovstage-1-1-abcdefgh-link");

    // Two stale files lie in the top folder. The recursive sweep afterwards finds one, since those
    // two are already gone.
    EXPECT_EQ(StagedFile::sweepStale(folder(), false), 2u);
    EXPECT_TRUE(fs::exists(folder() / "sub" / dead)) << "a sweep of one folder stays out of its subfolders";
    EXPECT_EQ(StagedFile::sweepStale(folder(), true), 1u);
    std::vector<std::string> expected { ".hidden-notes", ".tovstage-1-1-abcdefgh-folder", ".tovstage-1-1-abcdefgh-link", "dead.mp4", liveName, "sub",
        "x" + dead };
    // The place of the live name in the list depends on this process's pid, so it cannot be
    // written down in order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(), expected);
    // The commit succeeds after two sweeps, so the live writer's staging file was left in place.
    ASSERT_FALSE(live->commit().isError());
    EXPECT_TRUE(fs::exists(folder() / "live.mp4"));
}

TEST_F(StagedFileTest, AStagedFolderAppearsWholeAndOneKilledPartWayIsSweptLikeAFile)
{
    // Whole: the tree shows under its name only after commit, never replacing anything.
    auto staged = StagedFolder::create(folder() / "tree").releaseValue();
    fs::create_directory(staged->stagingPath() / "inner");
    write(staged->stagingPath() / "inner" / "a.txt", "all of it");
    EXPECT_FALSE(fs::exists(folder() / "tree"));
    EXPECT_TRUE(StagedFile::isStagingName(staged->stagingPath().filename().string()));
    ASSERT_FALSE(staged->commit().isError());
    EXPECT_EQ(names(), (std::vector<std::string> { "tree", "tree/inner", "tree/inner/a.txt" }));
    EXPECT_EQ(StagedFolder::create(folder() / "tree").error().code, EEXIST);
    auto beaten = StagedFolder::create(folder() / "raced").releaseValue();
    // The name is taken by a plain file, not a folder, and the commit must refuse that too.
    write(folder() / "raced", "someone else's");
    EXPECT_EQ(beaten->commit().error().code, EEXIST);
    EXPECT_EQ(read(folder() / "raced"), "someone else's");
    EXPECT_FALSE(fs::exists(beaten->stagingPath()));
    // Empties the folder so that the count after the child's death sees just what the child left.
    fs::remove_all(folder() / "tree");
    fs::remove(folder() / "raced");

    // Killed at its commit, in a child: the final name never appears; the folder left
    // is swept (with what it holds) once its writer is gone, while a look-alike folder
    // without the marker stays.
    pid_t child = ::fork();
    // The variable is set after the fork and so affects the child alone. Exit codes 1 and 2 stand
    // for a child that could not stage or that outlived its commit, and either one fails the
    // signal check below.
    if (child == 0) {
        ::setenv("TOVANIQUE_SIGNAL_AT_COMMIT", "1", 1);
        auto half = StagedFolder::create(folder() / "half");
        if (half.isError())
            ::_exit(1);
        write(half.value()->stagingPath() / "part.bin", "part");
        (void)half.value()->commit();
        ::_exit(2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // SIGKILL cannot be caught, so no destructor or handler in the child could tidy up.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_FALSE(fs::exists(folder() / "half"));
    // Exactly one entry, the child's staging folder, must remain, or the sweep below would have
    // nothing to prove.
    ASSERT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 1);
    fs::create_directory(folder() / ".tovstage-1-1-abcdefgh-lookalike");
    // The folder counts as one removal although it holds a file.
    EXPECT_EQ(StagedFile::sweepStale(folder(), true), 1u);
    EXPECT_EQ(names(), (std::vector<std::string> { ".tovstage-1-1-abcdefgh-lookalike" }));
}

TEST_F(StagedFileTest, ASignalledProcessRemovesItsOwnStagingFilesAndTheirCommitsFail)
{
    // Kept alive after its commit, so the removal below has a finished file it must neither count
    // nor delete.
    auto committed = StagedFile::create(folder() / "done.mp4").releaseValue();
    ASSERT_FALSE(committed->write("complete").isError());
    ASSERT_FALSE(committed->commit().isError());
    auto first = StagedFile::create(folder() / "one.mp4").releaseValue();
    auto second = StagedFile::create(folder() / "two.mp4").releaseValue();
    ASSERT_FALSE(first->write("half").isError());

    // Counts the two open staging files. The call also stops this process from staging more, so
    // the files have to be created before it.
    EXPECT_EQ(StagedFile::removeStagingFilesOfThisProcess(), 2u);
    EXPECT_EQ(names(), std::vector<std::string> { "done.mp4" });
    EXPECT_TRUE(first->commit().isError());
    // The process is on its way out: nothing new is staged any more.
    auto late = StagedFile::create(folder() / "late.mp4");
    ASSERT_TRUE(late.isError());
    EXPECT_EQ(late.error().code, ECANCELED);
    EXPECT_EQ(read(folder() / "done.mp4"), "complete");
    EXPECT_EQ(names(), std::vector<std::string> { "done.mp4" });
}

} // namespace
