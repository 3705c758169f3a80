/*
 * Checks the library service on real files: how it lists, searches and walks Documents, and how
 * files come in from the shared Copies folder or from another app. Listings also feed the parser
 * and thumbnailer queues, which is why that test runs in a fixture and stops the queues first.
 * Bringing files in reports through a return value, a tip on screen and a notification carrying
 * the destination, and the case tables compare all three. Documents outlives a loop round, so
 * those tables clear it between cases.
 */
#include "library/screens/ZKJXFileEoesLibrary.h"

#include "library/items/tests/LibraryTestSupport.h"
#include "platform/foundation/DeviceSettings.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/StagedFile.h"
#include "platform/foundation/StagedFolder.h"

#include <fcntl.h>
#include <sys/stat.h>

using namespace library_test;

namespace {

std::vector<std::string> names(const ZKJXFileEoesLibrary::Items& items)
{
    std::vector<std::string> result;
    for (const auto& item : items)
        result.push_back(item->fileName);
    return result;
}

std::vector<std::string> paths(const ZKJXFileEoesLibrary::Items& items)
{
    std::vector<std::string> result;
    for (const auto& item : items)
        result.push_back(item->filePath);
    return result;
}

void setModificationTime(const std::string& path, time_t seconds)
{
    // Access and modification time are both set, to whole seconds, so that the order by time is
    // exact; on a link the link itself is changed, not its target.
    struct timespec times[2] = { { seconds, 0 }, { seconds, 0 } };
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// A name that fills the file system's limit: taken once, its "(1)" form is too long,
// so bringing a second one in fails for a reason of the system's own.
std::string longestName() { return std::string(251, 'n') + ".mp4"; }

fs::path copiesFolder() { return tov::Sandbox::current()->groupContainerDirectory() / "Copies"; }

// Walks depth first, noting a folder before the folders inside it, so the expected lists put
// parents ahead of children: /a, then /a/b, then /x. A child's level must be its parent's plus
// one. Paths are noted without the Documents prefix, which has no trailing slash, hence the
// leading one in the results.
void checkTree(const ZKFolderEoesModel& node, std::vector<std::string>& seen)
{
    for (const auto& child : node.subFolders) {
        EXPECT_EQ(child->level, node.level + 1) << child->fullPath;
        seen.push_back(child->fullPath.substr(inDocuments("").size()));
        checkTree(*child, seen);
    }
}

using LibraryServiceTest = LibraryQueuesTest;

}

TEST_F(LibraryServiceTest, ListingsLeaveHiddenEntriesOutSortStablyAndQueueMediaItems)
{
    useGenerator(ScriptedThumbnailGenerator::Answer::OnePicture);
    const std::vector<std::pair<std::string, time_t>> files {
        { "File10.mp4", 1000 },
        { "File9.mp4", 3000 },
        { "Zoo.txt", 2000 },
        { "apple.txt", 5000 },
        { "pic.png", 4000 },
        { "unknown.zzz", 6000 },
        { ".qimei", 7000 },
        { "Inbox/handed.mp4", 7000 },
    };
    for (const auto& [name, time] : files) {
        writeFile(inDocuments(name));
        setModificationTime(inDocuments(name), time);
    }
    // Only the exact name Inbox is left out of a listing; this lower-case folder is an ordinary
    // one and is expected in the results.
    fs::create_directories(inDocuments("inbox"));
    setModificationTime(inDocuments("inbox"), 500);

    // Stopped queues keep what the listings hand them, so their contents can be read at the end.
    for (const auto& queue : queues())
        queue->stop();
    auto library = ZKJXFileEoesLibrary::shareInstance();
    struct Case {
        int64_t sortType;
        std::vector<std::string> expected;
    };
    // Sort 0 goes by raw character: File10 before File9 because 1 is below 9, and Zoo before apple
    // because capitals come first. Sort 1 runs from the highest type code down, sort 2 from the
    // newest time, 6000, to the oldest, 500.
    const Case cases[] = {
        { 0, { "File10.mp4", "File9.mp4", "Zoo.txt", "apple.txt", "inbox", "pic.png", "unknown.zzz" } },
        // Unknown (9) before folders (8); equal codes keep name order.
        { 1, { "unknown.zzz", "inbox", "File10.mp4", "File9.mp4", "pic.png", "Zoo.txt", "apple.txt" } },
        { 2, { "unknown.zzz", "apple.txt", "pic.png", "File9.mp4", "Zoo.txt", "File10.mp4", "inbox" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sortType);
        EXPECT_EQ(names(library->fetchListOfAllCompressVideoFileModelsInDirSortType(std::nullopt, c.sortType)), c.expected);
    }
    // No parent means Documents itself, and the order is that of sort 0.
    EXPECT_EQ(names(library->fetchListOfAllCompressVideoFileModelsInParentFileModel(nullptr)), cases[0].expected);

    // Three listings queued each video once for its media information and the picture
    // once for its thumbnail.
    EXPECT_EQ(queuedNames(ZKFileParserEoesQueue::sharedFileParserQueue()), (std::vector<std::string> { "File10.mp4", "File9.mp4" }));
    EXPECT_EQ(queuedNames(ZKThumbnailerEoesQueue::sharedThumbnailerQueue()), std::vector<std::string> { "pic.png" });
    // Clears out the waiting files, which would otherwise still be in the shared queues for the
    // next test.
    for (const auto& queue : queues())
        queue->cancelAllFiles();
}

TEST(ZKJXFileEoesLibrary, SearchChainAndTreeNeverFollowLinks)
{
    auto library = ZKJXFileEoesLibrary::shareInstance();
    auto emptyTree = library->fetchListOfAllCompressVideoFoldersInDocument();
    EXPECT_EQ(emptyTree->fullPath, inDocuments(""));
    EXPECT_EQ(emptyTree->level, 0);
    EXPECT_TRUE(emptyTree->subFolders.empty());

    writeFile(inDocuments("a/b/clip.mp4"));
    writeFile(inDocuments("Inbox/handed clip.MP4"));
    writeFile(inDocuments("x/notes.txt"));
    writeFile(inDocuments("top.mp4"));
    // Links back up the tree: walks that followed them would never end.
    fs::create_directory_symlink(inDocuments("a"), inDocuments("a/b/up"));
    fs::create_directory_symlink(inDocuments(""), inDocuments("x/documents.mp4"));

    EXPECT_FALSE(library->getDeepSearchAllFileModelsInDirFilterKeywords(std::nullopt, ""));
    auto found = library->getDeepSearchAllFileModelsInDirFilterKeywords(std::nullopt, "MP4");
    ASSERT_TRUE(found);
    // The keyword matches in either case, and the search goes into Inbox, which listings hide. The
    // link documents.mp4 is found by its name but not entered, or top.mp4 would turn up again
    // below it.
    EXPECT_EQ(paths(*found),
        (std::vector<std::string> { inDocuments("Inbox/handed clip.MP4"), inDocuments("a/b/clip.mp4"), inDocuments("top.mp4"), inDocuments("x/documents.mp4") }));

    struct ChainCase {
        std::string path;
        std::vector<std::string> expected;
    };
    // The chain holds the folders between Documents and the file, outermost first, without
    // Documents itself. It lists what exists: a/gone is missing, so only a is answered. A path
    // outside Documents has no chain.
    const ChainCase chains[] = {
        { inDocuments("a/b/clip.mp4"), { inDocuments("a"), inDocuments("a/b") } },
        { inDocuments("top.mp4"), {} },
        { inDocuments(""), {} },
        { "/etc/passwd", {} },
        { inDocuments("a/gone/clip.mp4"), { inDocuments("a") } },
    };
    for (const auto& c : chains) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(paths(library->getParentDirFileModelsForFilePath(c.path)), c.expected);
    }

    auto tree = library->fetchListOfAllCompressVideoFoldersInDocument();
    std::vector<std::string> seen;
    checkTree(*tree, seen);
    // Neither link, a/b/up nor x/documents.mp4, counts as a folder, and Inbox is left out.
    EXPECT_EQ(seen, (std::vector<std::string> { "/a", "/a/b", "/x" }));
    EXPECT_EQ(tree->subFolders[0]->folderName, "a");
}

TEST(ZKJXFileEoesLibrary, WritesUnderWayAndWhatDeadWritersLeftAreNeverListedSearchedOrInTheTree)
{
    auto library = ZKJXFileEoesLibrary::shareInstance();
    writeFile(inDocuments("a/clip.mp4"));
    // Being written: a paste's file and an extraction's folder.
    auto file = tov::StagedFile::create(inDocuments("big.mp4")).releaseValue();
    auto folder = tov::StagedFolder::create(inDocuments("extracted")).releaseValue();
    writeFile(folder->stagingPath() / "inside.mp4");
    // Left by a writer that was killed (pid 1 with another start is no live writer).
    writeFile(inDocuments(".tovstage-1-1-abcdefgh-left.mp4"));

    // Both staged objects are held until the commits below, so big.mp4 and extracted are still
    // unfinished here and only a is listed.
    EXPECT_EQ(names(library->fetchListOfAllCompressVideoFileModelsInDirSortType(std::nullopt, 0)), (std::vector<std::string> { "a" }));
    auto found = library->getDeepSearchAllFileModelsInDirFilterKeywords(std::nullopt, "mp4");
    ASSERT_TRUE(found);
    EXPECT_EQ(paths(*found), (std::vector<std::string> { inDocuments("a/clip.mp4") }));
    std::vector<std::string> seen;
    checkTree(*library->fetchListOfAllCompressVideoFoldersInDocument(), seen);
    EXPECT_EQ(seen, (std::vector<std::string> { "/a" }));

    // Once complete they are listed under their own names.
    ASSERT_FALSE(file->commit().isError());
    ASSERT_FALSE(folder->commit().isError());
    EXPECT_EQ(names(library->fetchListOfAllCompressVideoFileModelsInDirSortType(std::nullopt, 0)), (std::vector<std::string> { "a", "big.mp4", "extracted" }));
}

TEST(ZKJXFileEoesLibrary, CopiesMoveIntoDocumentsWithOneTipAndTheLastDestination)
{
    struct Case {
        const char* name;
        std::vector<std::string> copies;
        std::vector<std::string> alreadyInDocuments;
        std::string expectedTip;
        std::string expectedObject;
        std::vector<std::string> expectedInDocuments;
        bool expectedResult;
    };
    // The long name has 251 + 4 = 255 characters, so with "(1)" it would need 258 and its move
    // fails. The result is true as soon as one entry moved, and the object names the last one that
    // did: c2.txt, although the failing name was also in the run. A run that moves nothing still
    // posts once, recorded as "none".
    const Case cases[] = {
        { "one entry", { "one.txt" }, {}, "Success, one.txt", "/Documents/one.txt", { "one.txt" }, true },
        { "two entries, one name taken", { "a.mp4", "b.txt" }, { "a.mp4" }, "Success", "/Documents/b.txt", { "a(1).mp4", "b.txt" }, true },
        { "three entries, one fails", { "c1.txt", "c2.txt", longestName() }, { longestName() },
            "Success: 2, Failed: 1, File name too long: " + (copiesFolder() / longestName()).string(), "/Documents/c2.txt", { "c1.txt", "c2.txt" }, true },
        { "one entry that fails", { longestName() }, { longestName() }, "Failed, File name too long: " + (copiesFolder() / longestName()).string(), "none", {}, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share both folders, so leftovers would take names or be moved again.
        fs::remove_all(inDocuments(""));
        fs::remove_all(copiesFolder());
        for (const auto& name : c.alreadyInDocuments)
            writeFile(inDocuments(name), "old");
        // The text names its source, so a file can be recognised after it was renamed on the way
        // in.
        for (const auto& name : c.copies)
            writeFile(copiesFolder() / name, "new " + name);
        TipWindow window;
        NotificationRecorder copied(ZKJXFileEoesLibrary::kCopiedFilesNotification);

        EXPECT_EQ(ZKJXFileEoesLibrary::moveAppGroupCopyFilesToDocument(), c.expectedResult);
        EXPECT_EQ(window.tips(), std::vector<std::string> { c.expectedTip });
        EXPECT_EQ(copied.objects, std::vector<std::string> { c.expectedObject });
        for (const auto& name : c.expectedInDocuments)
            EXPECT_EQ(readFile(inDocuments(name)).substr(0, 4), "new ") << name;
        for (const auto& name : c.alreadyInDocuments)
            EXPECT_EQ(readFile(inDocuments(name)), "old") << "a name already taken is never overwritten";
        // What could not move stays where it was; nothing is lost.
        for (const auto& name : c.copies) {
            // Compares by content, since a.mp4 arrives as a(1).mp4.
            bool moved = std::any_of(c.expectedInDocuments.begin(), c.expectedInDocuments.end(),
                [&](const std::string& kept) { return readFile(inDocuments(kept)) == "new " + name; });
            // Exactly one of the two must hold: still in Copies, or its text in Documents. Both
            // would mean a copy left behind, neither a lost file.
            EXPECT_NE(fs::exists(copiesFolder() / name), moved) << name;
        }
    }

    TipWindow window;
    NotificationRecorder copied(ZKJXFileEoesLibrary::kCopiedFilesNotification);
    fs::remove_all(copiesFolder());
    EXPECT_FALSE(ZKJXFileEoesLibrary::moveAppGroupCopyFilesToDocument()) << "the folder is made when missing, and empty";
    EXPECT_TRUE(fs::is_directory(copiesFolder()));
    EXPECT_TRUE(window.tips().empty());
    // An empty folder posts nothing at all, unlike a run in which everything failed.
    EXPECT_TRUE(copied.objects.empty());
}

TEST(ZKJXFileEoesLibrary, FilesHandedOverComeInOrSayWhyNot)
{
    struct Case {
        const char* name;
        // Files to write (relative to the device's home) before handing over the first.
        std::vector<std::string> files;
        bool expectedResult;
        std::string expectedTipStart;
        std::string expectedObject;
        std::vector<std::string> expectedAfter;
        std::vector<std::string> expectedGone;
    };
    const std::string longName = longestName();
    // The first file listed is the one handed over; a second one only takes its name in Documents
    // beforehand. In the first case a.txt is taken, so the Inbox file becomes a(1).txt.
    const Case cases[] = {
        { "an Inbox file moves out under a free name", { "app/Documents/Inbox/a.txt", "app/Documents/a.txt" }, true, "Success, a(1).txt",
            "/Documents/a(1).txt", { "app/Documents/a(1).txt" }, { "app/Documents/Inbox/a.txt" } },
        { "an outside file is copied and stays", { "other-app/b c.txt" }, true, "Success, b c.txt", "/Documents/b c.txt",
            { "app/Documents/b c.txt", "other-app/b c.txt" }, {} },
        { "a file elsewhere in the home is used in place", { "app/Documents/kept.txt" }, true, "Success, kept.txt", "/Documents/kept.txt",
            { "app/Documents/kept.txt" }, {} },
        { "a failed move shows Failed and keeps the file", { "app/Documents/Inbox/" + longName, "app/Documents/" + longName }, false,
            "Failed, File name too long", "none", { "app/Documents/Inbox/" + longName }, {} },
        { "a missing outside file", {}, false, "Failed, No such file or directory", "none", {}, {} },
    };
    const fs::path home = tov::Sandbox::current()->home();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each file holds its own relative path as text, which the content check further down
        // relies on.
        for (const auto& file : c.files)
            writeFile(home / file, file);
        std::string handed = c.files.empty() ? (home / "other-app/missing.txt").string() : (home / c.files.front()).string();
        TipWindow window;
        NotificationRecorder copied(ZKJXFileEoesLibrary::kCopiedFilesNotification);

        EXPECT_EQ(ZKJXFileEoesLibrary::handleOpenAppFromOtherAppForFile(ZKFileEoesModel::fileURLForPath(handed)), c.expectedResult);
        ASSERT_EQ(window.tips().size(), 1u);
        // Compares the start alone, as the tip for a failure may go on after the reason.
        EXPECT_TRUE(window.tips()[0].starts_with(c.expectedTipStart)) << window.tips()[0];
        EXPECT_EQ(copied.objects, std::vector<std::string> { c.expectedObject });
        for (const auto& file : c.expectedAfter)
            EXPECT_TRUE(fs::exists(home / file)) << file;
        for (const auto& file : c.expectedGone)
            EXPECT_FALSE(fs::exists(home / file)) << file;
        // In the first case, dropping the leading slash from /Documents/a(1).txt gives its place
        // under app, where the text must be that of the file handed over.
        if (!c.files.empty() && c.expectedResult) {
            EXPECT_EQ(readFile(home / "app" / c.expectedObject.substr(1)), c.files.front());
        }
        fs::remove_all(inDocuments(""));
    }

    TipWindow window;
    // None of these gets as far as a move, so no tip appears, while a missing file with a proper
    // URL does show one.
    for (const char* url : { "", "https://example.com/a.mp4", "file://" })
        EXPECT_FALSE(ZKJXFileEoesLibrary::handleOpenAppFromOtherAppForFile(url)) << url;
    EXPECT_TRUE(window.tips().empty());
}

TEST(ZKJXFileEoesLibrary, FreeSpaceFollowsTheDeviceSettingInBinaryUnits)
{
    auto settings = tov::DeviceSettings::load({}, {}, { { "free_disk_bytes", "1610612736" } });
    ASSERT_FALSE(settings.isError());
    tov::DeviceSettings::setCurrent(settings.releaseValue());
    // 1610612736 / 1024³ = 1.5; decimal units would give 1.61.
    EXPECT_EQ(ZKJXFileEoesLibrary::freeDiskSpace(), "1.50 GB");
    tov::DeviceSettings::setCurrent(tov::DeviceSettings::empty());
    EXPECT_NE(ZKJXFileEoesLibrary::freeDiskSpace(), "1.50 GB");
}
