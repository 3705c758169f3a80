/*
 * Checks the path helpers and file operations on a real folder tree under the app home. The pure
 * path questions come first, run from tables of cases; the later tests build files, call an
 * operation and read the tree again, so that a wrong answer and a wrong effect both show. Moves
 * and renames are held to one rule: they either bring everything to the target or answer false
 * with the source intact. The last test repeats this between two file systems, where a plain
 * rename cannot work.
 */
#include "frame/base/ZKFileManagerPaths.h"

#include "platform/foundation/Sandbox.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace ZKFileManagerPaths;

namespace {

std::string home() { return tov::Sandbox::current()->appHome().string(); }
std::string documents() { return tov::Sandbox::current()->documentsDirectory().string(); }

void writeFile(const fs::path& path, const std::string& contents)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << contents;
}

// A missing file reads as an empty string, so comparing with a text that isn't empty also proves
// that the file is there.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder with a file, a nested folder with a file, and an empty folder.
void makeNestedFolder(const fs::path& folder)
{
    writeFile(folder / "a.mp4", "a");
    writeFile(folder / "sub" / "b.mp4", "b");
    writeFile(folder / "sub" / "deeper" / "c.mp4", "c");
    fs::create_directories(folder / "empty");
}

// Looks for the three files by content and for the empty folder, which a move that handled files
// alone would lose. Additional entries, such as a link or a pipe, do not disturb it.
void expectNestedFolderAt(const fs::path& folder)
{
    EXPECT_EQ(readFile(folder / "a.mp4"), "a");
    EXPECT_EQ(readFile(folder / "sub" / "b.mp4"), "b");
    EXPECT_EQ(readFile(folder / "sub" / "deeper" / "c.mp4"), "c");
    EXPECT_TRUE(fs::is_directory(folder / "empty"));
}

}

TEST(ZKFileManagerPaths, FoldersAndHomeRelativePathsRoundTrip)
{
    EXPECT_EQ(pathInDocuments(), documents());
    EXPECT_EQ(pathInDocuments("a/b.mp4"), documents() + "/a/b.mp4");
    EXPECT_EQ(pathInLibraryCaches("Skerrow"), tov::Sandbox::current()->cachesDirectory().string() + "/Skerrow");
    EXPECT_EQ(pathInLibrary(), tov::Sandbox::current()->libraryDirectory().string());

    // Only a path below the home is shortened, and it keeps its leading slash. The home itself
    // stays whole, with or without a slash at the end. A sibling whose name merely begins like the
    // home, such as the home path with "2" added, must not be cut.
    const struct {
        std::string full;
        std::optional<std::string> related;
    } relatedCases[] = {
        { documents() + "/a.mp4", "/Documents/a.mp4" },
        { home(), home() },
        { home() + "/", home() + "/" },
        { "/elsewhere/a.mp4", "/elsewhere/a.mp4" },
        { home() + "2/Documents/a.mp4", home() + "2/Documents/a.mp4" },
        { "", std::nullopt },
    };
    for (auto& c : relatedCases) {
        SCOPED_TRACE(c.full);
        EXPECT_EQ(relatedFilePathForFullFilePath(c.full), c.related);
    }

    // The leading slash is optional, and a path already below the home is returned as it is. In
    // "/Documents/../../x.mp4" the first ".." leads back to the home and the second above it, so
    // there is no answer.
    const struct {
        std::string related;
        std::optional<std::string> full;
    } fullCases[] = {
        { "/Documents/x.mp4", home() + "/Documents/x.mp4" },
        { "Documents/x.mp4", home() + "/Documents/x.mp4" },
        { documents() + "/x.mp4", documents() + "/x.mp4" },
        { "/Documents/../../x.mp4", std::nullopt },
        { "..", std::nullopt },
        { "", std::nullopt },
    };
    for (auto& c : fullCases) {
        SCOPED_TRACE(c.related);
        EXPECT_EQ(fullPathForRelatedFilePath(c.related), c.full);
    }
}

TEST(ZKFileManagerPaths, HomeInboxAndDocumentTestsGoByWholeComponents)
{
    // The home test needs the real home as a prefix, while the Inbox test also accepts
    // "/Documents/Inbox/a.pdf" without one. The documents test is true for that folder alone, not
    // for what it holds. "Inbox2" shows that a component must match whole, and "x/.." that paths
    // are normalised before they are compared.
    const struct {
        std::string path;
        bool inHome, inInbox, isDocuments;
    } cases[] = {
        { documents(), true, false, true },
        { documents() + "/", true, false, true },
        { documents() + "/Inbox", true, true, false },
        { documents() + "/Inbox/a.pdf", true, true, false },
        { documents() + "/Inbox2/a.pdf", true, false, false },
        { "/Documents/Inbox/a.pdf", false, true, false },
        { home() + "2/Documents", false, false, false },
        { documents() + "/x/..", true, false, true },
        { "", false, false, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(isInAppHomePath(c.path), c.inHome);
        EXPECT_EQ(isInInboxPath(c.path), c.inInbox);
        EXPECT_EQ(isDocumentPath(c.path), c.isDocuments);
    }
}

TEST(ZKFileManagerPaths, NamesPasswordsAndTypedCharactersAreChecked)
{
    EXPECT_TRUE(isFileNameLegal("my clip"));
    // A dot is refused, so a name is checked without its extension.
    EXPECT_FALSE(isFileNameLegal("clip.mp4"));
    EXPECT_FALSE(isFileNameLegal("a/b"));
    EXPECT_FALSE(isFileNameLegal(".."));
    EXPECT_FALSE(isFileNameLegal(""));
    EXPECT_TRUE(isPasswordLegal("p4ss word!"));
    EXPECT_FALSE(isPasswordLegal(""));
    // The two bytes are one accented letter in UTF-8; characters outside ASCII are refused.
    EXPECT_FALSE(isPasswordLegal("pass\xC3\xA9"));
    for (int c : { 'A', 'Z', 'a', 'z', '0', '9' })
        EXPECT_TRUE(judgeTextFieldInputCStringASCII(c)) << c;
    // The first six are the direct neighbours of the accepted ranges, for example '@' before 'A'
    // and '[' after 'Z', so a bound that is off by one shows here.
    for (int c : { int('@'), int('['), int('`'), int('{'), int('/'), int(':'), int(' '), 0xE9 })
        EXPECT_FALSE(judgeTextFieldInputCStringASCII(c)) << c;
}

TEST(ZKFileManagerPaths, FreeSpaceIsWhatTheHomeFileSystemHasAvailable)
{
    uint64_t free = freeDiskSpaceInBytes();
    EXPECT_GT(free, 0u);
    // The standard library's space query reports a failure as the largest value, which would
    // otherwise pass for a huge amount of free space.
    EXPECT_NE(free, UINT64_MAX);
}

TEST(ZKFileManagerPaths, FirstFreeNameCountsUpWithoutRewritingTheBaseName)
{
    fs::path folder = pathInDocuments();
    // The number goes before the last extension only, so "backup.tar.gz" becomes
    // "backup.tar(1).gz". A number already in the wanted name belongs to the name: with
    // "clip(1).mp4" taken the result is "clip(1)(1).mp4", not "clip(2).mp4".
    const struct {
        std::vector<std::string> existing;
        std::string wanted;
        std::string expected;
    } cases[] = {
        { {}, "clip.mp4", "clip.mp4" },
        { { "clip.mp4" }, "clip.mp4", "clip(1).mp4" },
        { { "clip.mp4", "clip(1).mp4" }, "clip.mp4", "clip(2).mp4" },
        { { "clip(1).mp4" }, "clip(1).mp4", "clip(1)(1).mp4" },
        { { "notes" }, "notes", "notes(1)" },
        { { "backup.tar.gz" }, "backup.tar.gz", "backup.tar(1).gz" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.wanted);
        // Each case starts from an empty folder; a clip.mp4 left from the case before would change
        // which name is free.
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (auto& name : c.existing)
            writeFile(folder / name, name);
        EXPECT_EQ(renameFileNameForDestFilePath((folder / c.wanted).string()), (folder / c.expected).string());
    }
}

TEST(ZKFileManagerPaths, ListingsGiveFullPathsInNameOrderAndDeleteRemovesTrees)
{
    makeNestedFolder(pathInDocuments("f"));
    writeFile(pathInDocuments("f/.hidden"), "h");
    // The listing goes down the whole tree, includes hidden files, and is sorted by path, so a
    // folder comes just before its contents. ".hidden" leads because a dot sorts before letters.
    EXPECT_EQ(subpathsInDocuments("f"),
        (std::vector<std::string> { pathInDocuments("f/.hidden"), pathInDocuments("f/a.mp4"), pathInDocuments("f/empty"),
            pathInDocuments("f/sub"), pathInDocuments("f/sub/b.mp4"), pathInDocuments("f/sub/deeper"),
            pathInDocuments("f/sub/deeper/c.mp4") }));
    EXPECT_EQ(subPathsInDirectory(pathInDocuments("f/sub")),
        (std::vector<std::string> { pathInDocuments("f/sub/b.mp4"), pathInDocuments("f/sub/deeper"),
            pathInDocuments("f/sub/deeper/c.mp4") }));
    EXPECT_EQ(subpathsInDocuments().front(), pathInDocuments("f"));
    // Unlike the listings above, this one stays at a single level: "sub" is there but not
    // "sub/b.mp4".
    EXPECT_EQ(contentsFullPathOfDirectoryAtPath(pathInDocuments("f")),
        (std::vector<std::string> { pathInDocuments("f/.hidden"), pathInDocuments("f/a.mp4"), pathInDocuments("f/empty"),
            pathInDocuments("f/sub") }));
    EXPECT_TRUE(contentsFullPathOfDirectoryAtPath(pathInDocuments("missing")).empty());

    EXPECT_TRUE(isDirectory(pathInDocuments("f/sub")));
    EXPECT_FALSE(isDirectory(pathInDocuments("f/a.mp4")));
    EXPECT_TRUE(isFileExists(pathInDocuments("f/a.mp4")));
    EXPECT_FALSE(isFileExists(""));
    EXPECT_TRUE(deleteFileAtPath(pathInDocuments("f")));
    EXPECT_FALSE(isFileExists(pathInDocuments("f")));
    // The second deletion finds nothing and reports that as a failure.
    EXPECT_FALSE(deleteFileAtPath(pathInDocuments("f")));
}

TEST(ZKFileManagerPaths, FileRenamesAndMovesNeverOverwrite)
{
    writeFile(pathInDocuments("a.mp4"), "a");
    writeFile(pathInDocuments("b.mp4"), "b");
    EXPECT_FALSE(renameFileToFileName(pathInDocuments("a.mp4"), "b.mp4"));
    EXPECT_FALSE(moveFileToFilePath(pathInDocuments("a.mp4"), pathInDocuments("b.mp4")));
    // A new name must be a single component; taken as a path, this one would carry the file out of
    // the documents folder.
    EXPECT_FALSE(renameFileToFileName(pathInDocuments("a.mp4"), "../a.mp4"));
    EXPECT_EQ(readFile(pathInDocuments("a.mp4")), "a");
    EXPECT_EQ(readFile(pathInDocuments("b.mp4")), "b");

    EXPECT_TRUE(renameFileToFileName(pathInDocuments("a.mp4"), "c.mp4"));
    EXPECT_EQ(readFile(pathInDocuments("c.mp4")), "a");
    // The target is in another folder, so this is a real move and not just a change of name.
    EXPECT_TRUE(moveFileToFilePath(pathInDocuments("c.mp4"), pathInLibraryCaches("c.mp4")));
    EXPECT_EQ(readFile(pathInLibraryCaches("c.mp4")), "a");
    EXPECT_FALSE(isFileExists(pathInDocuments("c.mp4")));
    EXPECT_FALSE(moveFileToFilePath(pathInDocuments("missing.mp4"), pathInDocuments("d.mp4")));
}

TEST(ZKFileManagerPaths, FolderRenameAndMoveTakeEverythingAlongOrTouchNothing)
{
    makeNestedFolder(pathInDocuments("album"));
    EXPECT_TRUE(renameFolderToNewFolderName(pathInDocuments("album"), "renamed"));
    expectNestedFolderAt(pathInDocuments("renamed"));
    EXPECT_FALSE(isFileExists(pathInDocuments("album")));

    // Neither "deep" nor "deep/new" exists yet; the move has to create the missing parents.
    EXPECT_TRUE(moveFolderToNewFolderPath(pathInDocuments("renamed"), pathInDocuments("deep/new/place")));
    expectNestedFolderAt(pathInDocuments("deep/new/place"));
    EXPECT_FALSE(isFileExists(pathInDocuments("renamed")));

    // Taken targets, an Inbox parent, a name with a slash and a folder moved into
    // itself answer false and leave the source as it was.
    fs::create_directories(pathInDocuments("taken"));
    fs::path source = pathInDocuments("deep/new/place");
    // Seen from "deep/new", this path leads to the existing "taken" folder in the documents.
    EXPECT_FALSE(renameFolderToNewFolderName(source.string(), "../../taken"));
    EXPECT_FALSE(moveFolderToNewFolderPath(source.string(), pathInDocuments("taken")));
    EXPECT_FALSE(moveFolderToNewFolderPath(source.string(), pathInDocuments("Inbox/place")));
    EXPECT_FALSE(moveFolderToNewFolderPath(source.string(), (source / "sub" / "inside").string()));
    fs::create_directories(source.parent_path() / "sibling");
    EXPECT_FALSE(renameFolderToNewFolderName(source.string(), "sibling"));
    expectNestedFolderAt(source);
    // An existing folder must not be treated as a place to move into, which would leave the source
    // inside it.
    EXPECT_TRUE(fs::is_empty(pathInDocuments("taken")));
    EXPECT_FALSE(isFileExists(pathInDocuments("Inbox/place")));
}

TEST(ZKFileManagerPaths, AFolderMovedToAnotherFileSystemArrivesWhole)
{
    // /dev/shm is a memory file system on Linux; when it shares the device home's file
    // system there is nothing to cross.
    struct stat shm, homeInfo;
    // Equal device numbers mean one file system, where a rename would succeed and the copying path
    // would never run. The write check avoids failing on machines where the folder is read-only.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(home().c_str(), &homeInfo) != 0 || shm.st_dev == homeInfo.st_dev
        || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second writable file system here";
    // The process id keeps test runs at the same time apart; the removal clears what an earlier
    // process with the same id may have left.
    fs::path elsewhere = fs::path("/dev/shm") / ("tovanique-frame-" + std::to_string(::getpid()));
    fs::remove_all(elsewhere);

    makeNestedFolder(pathInDocuments("album"));
    ::symlink("a.mp4", pathInDocuments("album/link").c_str());
    EXPECT_TRUE(moveFolderToNewFolderPath(pathInDocuments("album"), (elsewhere / "album").string()));
    expectNestedFolderAt(elsewhere / "album");
    // The link must arrive as a link with its relative target, not as a second copy of a.mp4.
    EXPECT_EQ(fs::read_symlink(elsewhere / "album" / "link"), "a.mp4");
    EXPECT_FALSE(isFileExists(pathInDocuments("album")));

    // The way back crosses the file systems again, this time with the device home as the receiving
    // side.
    EXPECT_TRUE(moveFolderToNewFolderPath((elsewhere / "album").string(), pathInDocuments("back")));
    expectNestedFolderAt(pathInDocuments("back"));
    EXPECT_TRUE(moveFileToFilePath(pathInDocuments("back/a.mp4"), (elsewhere / "a.mp4").string()));
    EXPECT_EQ(readFile(elsewhere / "a.mp4"), "a");
    EXPECT_FALSE(isFileExists(pathInDocuments("back/a.mp4")));

    // An entry that cannot cross (a pipe, last in name order) fails the move, and what
    // had moved already comes back: nothing is split between the two places.
    makeNestedFolder(pathInDocuments("stuck"));
    ASSERT_EQ(::mkfifo(pathInDocuments("stuck/zz-pipe").c_str(), 0600), 0);
    EXPECT_FALSE(moveFolderToNewFolderPath(pathInDocuments("stuck"), (elsewhere / "stuck").string()));
    expectNestedFolderAt(pathInDocuments("stuck"));
    EXPECT_TRUE(isFileExists(pathInDocuments("stuck/zz-pipe")));
    // The part already copied must be gone too, or the folder would exist in both places.
    EXPECT_FALSE(fs::exists(elsewhere / "stuck"));
    fs::remove_all(elsewhere);
}
