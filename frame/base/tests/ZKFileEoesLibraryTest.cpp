/*
 * Checks the cache cleaner against real folders in the app's sandbox. Each cleaning test fills the
 * temporary folder and the "Skerrow" folder in the caches, or removes the latter, then cleans and
 * looks at what remains. One test also makes sure that the temporary folder lies inside the device
 * home, since cleaning a shared system folder would delete other programs' files.
 */
#include "frame/base/ZKFileEoesLibrary.h"

#include "frame/base/ZKFileManagerPaths.h"
#include "platform/foundation/Sandbox.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// Counts direct children only; the iterator does not descend, and it throws if the folder is
// missing.
size_t entryCount(const fs::path& folder)
{
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

}

TEST(ZKFileEoesLibrary, CleaningEmptiesTmpAndTheWorkFolderButKeepsBothAndWhatLinksPointTo)
{
    auto sandbox = tov::Sandbox::current();
    const fs::path tmp = sandbox->temporaryDirectory();
    const fs::path work = ZKFileManagerPaths::pathInLibraryCaches("Skerrow");
    const fs::path documents = sandbox->documentsDirectory();
    writeFile(tmp / "preview.mp4");
    writeFile(tmp / "nested/deeper/a.jpg");
    writeFile(work / "archive/entry.txt");
    writeFile(documents / "kept.mp4");
    writeFile(sandbox->cachesDirectory() / "other.bin");
    // The cleaner has to remove this link itself. Following it would delete kept.mp4 in the
    // documents folder.
    fs::create_directory_symlink(documents, tmp / "link-to-documents");

    auto cleaner = ZKFileEoesLibrary::shareInstance();
    EXPECT_EQ(cleaner, ZKFileEoesLibrary::shareInstance());
    cleaner->clearCacheDirectory();
    // The second run meets folders that are already empty and must still leave them standing.
    cleaner->clearCacheDirectory();

    EXPECT_TRUE(fs::is_directory(tmp));
    EXPECT_TRUE(fs::is_directory(work));
    EXPECT_EQ(entryCount(tmp), 0u);
    EXPECT_EQ(entryCount(work), 0u);
    EXPECT_TRUE(fs::exists(documents / "kept.mp4"));
    EXPECT_TRUE(fs::exists(sandbox->cachesDirectory() / "other.bin"));
}

TEST(ZKFileEoesLibrary, TheAppTemporaryFolderIsPrivateToTheDevice)
{
    const fs::path tmp = tov::Sandbox::current()->temporaryDirectory();
    EXPECT_NE(fs::weakly_canonical(tmp), fs::weakly_canonical(fs::temp_directory_path()));
    // A search that may match only at position 0 is a test for a prefix.
    EXPECT_EQ(fs::weakly_canonical(tmp).string().rfind(fs::weakly_canonical(tov::Sandbox::current()->home()).string(), 0), 0u);
}

TEST(ZKFileEoesLibrary, AMissingWorkFolderIsNoError)
{
    const fs::path work = ZKFileManagerPaths::pathInLibraryCaches("Skerrow");
    fs::remove_all(work);
    ZKFileEoesLibrary::shareInstance()->clearCacheDirectory();
    // Cleaning must not create the folder as a side effect.
    EXPECT_FALSE(fs::exists(work));
}

TEST(ZKFileEoesLibrary, CleaningSaysThatEverythingWent)
{
    const fs::path tmp = tov::Sandbox::current()->temporaryDirectory();
    const fs::path work = ZKFileManagerPaths::pathInLibraryCaches("Skerrow");
    writeFile(tmp / "a.mp4");
    writeFile(work / "b.jpg");
    EXPECT_TRUE(ZKFileEoesLibrary::shareInstance()->clearCacheDirectory());

    EXPECT_EQ(entryCount(tmp), 0u);
    EXPECT_EQ(entryCount(work), 0u);
}
