/*
 * Tests pasting a list of paths into a folder, without a screen and with the result ready when the
 * call returns. The call gives the path of the last copy, or nothing after a failure, and adds the
 * reason to the failures list. The tests build small trees in Documents and read the copies back
 * from disk.
 */
#include "library/screens/ZKFileLibraryEoesPaster.h"

#include "frame/base/ZKFileManagerPaths.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The parent folders are made first, because opening a stream for writing doesn't create them.
std::string write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
    return path.string();
}

// Reads character by character through the buffer, so white space is kept. A file that can't be
// opened gives an empty string.
std::string read(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}

TEST(ZKFileLibraryEoesPaster, AFolderPastedIntoItselfCopiesItsContentOnceAndLeavesHiddenEntriesBehind)
{
    const fs::path documents = ZKFileManagerPaths::pathInDocuments();
    const fs::path folder = documents / "Trip";
    write(folder / "a.txt", "a");
    write(folder / "Inbox" / "b.txt", "b");
    std::vector<std::string> failures;
    // Source and destination are the same folder, so the copy lands inside what is being copied,
    // at Trip/Trip. Inbox is passed as a hidden name and is left out although it lies inside the
    // pasted folder and isn't itself in the list.
    auto last = ZKFileLibraryEoesPaster::pasteIntoFolder({ folder.string() }, folder.string(), { "Inbox" }, failures);
    EXPECT_TRUE(failures.empty());
    ASSERT_TRUE(last);
    EXPECT_EQ(*last, (folder / "Trip").string());
    EXPECT_EQ(read(folder / "Trip" / "a.txt"), "a");
    EXPECT_FALSE(fs::exists(folder / "Trip" / "Trip")) << "the listing is taken before the copy exists";
    EXPECT_FALSE(fs::exists(folder / "Trip" / "Inbox"));
}

TEST(ZKFileLibraryEoesPaster, ALinkStaysALinkAndANameInUseGetsAFreeOne)
{
    const fs::path documents = ZKFileManagerPaths::pathInDocuments();
    const auto target = write(documents / "src" / "clip.mp4", "movie");
    fs::create_symlink(target, documents / "src" / "link.mp4");
    write(documents / "dest" / "clip.mp4", "already there");
    std::vector<std::string> failures;
    // The link comes last in the list so that the returned path is that of its copy.
    auto last = ZKFileLibraryEoesPaster::pasteIntoFolder({ target, (documents / "src" / "link.mp4").string() }, (documents / "dest").string(), {},
        failures);
    EXPECT_TRUE(failures.empty());
    ASSERT_TRUE(last);
    EXPECT_TRUE(fs::is_symlink(*last));
    // The copied link still points to the file in src, not to the new copy in dest.
    EXPECT_EQ(fs::read_symlink(*last), target);
    EXPECT_EQ(read(documents / "dest" / "clip.mp4"), "already there") << "nothing is overwritten";
    int copies = 0;
    for (const auto& entry : fs::directory_iterator(documents / "dest"))
        copies += entry.path().filename().string().starts_with("clip") ? 1 : 0;
    // The file that was there and the renamed copy. The link's name doesn't start with "clip", and
    // counting avoids fixing how the free name is formed.
    EXPECT_EQ(copies, 2);
}

TEST(ZKFileLibraryEoesPaster, AFailedCopyStopsItsLevelAndGivesItsReason)
{
    const fs::path documents = ZKFileManagerPaths::pathInDocuments();
    const auto present = write(documents / "src" / "one.txt", "1");
    const auto after = write(documents / "src" / "three.txt", "3");
    fs::create_directories(documents / "dest");
    std::vector<std::string> failures;
    // The missing file stands between two good ones. The result is empty even though one.txt came
    // before it, and three.txt is never reached.
    auto last = ZKFileLibraryEoesPaster::pasteIntoFolder({ present, (documents / "src" / "gone.txt").string(), after }, (documents / "dest").string(),
        {}, failures);
    EXPECT_FALSE(last);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_FALSE(failures.front().empty());
    EXPECT_FALSE(fs::exists(documents / "dest" / "three.txt")) << "the level stops at the failure";
}
