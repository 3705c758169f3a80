/*
 * Tests the rules that turn typed text into a file name, a zip path or an extraction folder, or
 * into a problem to show. No screen is involved; where a rule depends on what exists, the test
 * first puts a real file or folder into Documents. The zip and extraction functions pick a path
 * without creating anything there.
 */
#include "library/screens/ZKFileLibraryEoesNaming.h"

#include "frame/base/ZKFileManagerPaths.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(ZKFileLibraryEoesNaming, ARenameEditsTheNameAndKeepsAFilesExtension)
{
    struct Case {
        const char* name;
        bool folder;
        const char* editable;
        const char* typed;
        const char* renamed;
    };
    // The extension is what follows the last dot, so archive.tar.gz offers "archive.tar" and
    // typing "old" gives old.gz. A folder has no extension, even with a dot in its name, and a
    // leading dot doesn't start one either.
    const Case cases[] = {
        { "clip.mp4", false, "clip", "holiday", "holiday.mp4" },
        { "archive.tar.gz", false, "archive.tar", "old", "old.gz" },
        { "Trip.2024", true, "Trip.2024", "Trip", "Trip" },
        { ".profile", false, ".profile", "x", "x" },
        { "README", false, "README", "notes", "notes" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZKFileLibraryEoesNaming::editableName(c.name, c.folder), c.editable);
        EXPECT_EQ(ZKFileLibraryEoesNaming::renamedName(c.name, c.typed, c.folder), c.renamed);
    }
}

TEST(ZKFileLibraryEoesNaming, ARenameStopsAtAnEmptyAnIllegalOrATakenName)
{
    const std::string folder = ZKFileManagerPaths::pathInDocuments();
    std::ofstream(folder + "/taken.mp4") << "x";
    // The arguments are the folder, the typed text and the full new name. Emptiness is judged on
    // the typed text, as ".mp4" itself isn't empty, while the check for a taken name needs the
    // full one: taken.mp4 exists, "taken" doesn't.
    EXPECT_EQ(ZKFileLibraryEoesNaming::renameProblem(folder, "", ".mp4"), "The name can not be null");
    EXPECT_EQ(ZKFileLibraryEoesNaming::renameProblem(folder, "a/b", "a/b.mp4"), "Illegal file name");
    EXPECT_EQ(ZKFileLibraryEoesNaming::renameProblem(folder, "taken", "taken.mp4"), "Name already exists");
    EXPECT_FALSE(ZKFileLibraryEoesNaming::renameProblem(folder, "free", "free.mp4"));
}

TEST(ZKFileLibraryEoesNaming, ANewZipGetsTheZipExtensionOnceAndAFreeName)
{
    const std::string folder = ZKFileManagerPaths::pathInDocuments();
    using Problem = ZKFileLibraryEoesNaming::ZipProblem;
    auto zip = ZKFileLibraryEoesNaming::zipDestination(folder, "photos", "");
    EXPECT_FALSE(zip.problem);
    EXPECT_EQ(zip.path, folder + "/photos.zip");
    // The extension is recognised whatever its case, so no second one is added and the typed case
    // is kept.
    EXPECT_EQ(ZKFileLibraryEoesNaming::zipDestination(folder, "Photos.ZIP", "").path, folder + "/Photos.ZIP");
    // The same request now meets an existing file. Unlike a rename, it is not refused but led to
    // another path.
    std::ofstream(folder + "/photos.zip") << "x";
    zip = ZKFileLibraryEoesNaming::zipDestination(folder, "photos", "");
    EXPECT_FALSE(zip.problem);
    EXPECT_NE(zip.path, folder + "/photos.zip") << "a name in use is made free";
    EXPECT_FALSE(fs::exists(zip.path));
    EXPECT_EQ(ZKFileLibraryEoesNaming::zipDestination(folder, "a/b", "").problem, Problem::IllegalName);
    // A letter outside ASCII makes the password invalid, while the plain "pass" below is accepted.
    EXPECT_EQ(ZKFileLibraryEoesNaming::zipDestination(folder, "photos", "p\xc3\xa4ss").problem, Problem::InvalidPassword);
    EXPECT_FALSE(ZKFileLibraryEoesNaming::zipDestination(folder, "photos", "pass").problem);
}

TEST(ZKFileLibraryEoesNaming, AnArchiveIsExtractedIntoAFreeFolderNamedWithoutItsExtensions)
{
    const std::string folder = ZKFileManagerPaths::pathInDocuments();
    EXPECT_EQ(ZKFileLibraryEoesNaming::extractionFolder(folder, "set.zip"), folder + "/set");
    // Both extensions go here, unlike in a rename, which treats only the last one as the
    // extension.
    EXPECT_EQ(ZKFileLibraryEoesNaming::extractionFolder(folder, "backup.tar.gz"), folder + "/backup");
    fs::create_directories(folder + "/backup");
    const std::string again = ZKFileLibraryEoesNaming::extractionFolder(folder, "backup.tar.gz");
    EXPECT_NE(again, folder + "/backup");
    EXPECT_FALSE(fs::exists(again)) << "the free name is looked for under the name really used";
}
