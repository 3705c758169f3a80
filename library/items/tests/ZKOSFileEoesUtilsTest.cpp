/*
 * Checks how a path becomes a numeric file type, an icon and answers about saving, compressing and
 * split archives, and how names from outside become plain file names. An existing folder is typed
 * as a folder whatever its name; otherwise patterns for archive volumes and a table of extensions
 * from the main bundle decide, and 9 means unknown. The table, the bundle path and the image root
 * are shared by the whole process, so a test that changes them must leave them reset for the next.
 */
#include "library/items/ZKOSFileEoesUtils.h"
#include "library/items/ZKFileEoesModel.h"
#include "library/screens/ZKLibraryFileTransfer.h"
#include "library/screens/ZKOSFileEoesIcons.h"

#include "frame/base/ZKFileManagerPaths.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/ImageResources.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Named images come from the repository's resources, as in the app.
class ZKOSFileEoesUtilsTest : public testing::Test {
protected:
    void SetUp() override { tov::ImageResources::setResourceRoot(tov::Bundle::main()->bundlePath()); }
    // Dropping the extension table as well as the bundle path makes the next lookup read it from
    // the restored bundle instead of keeping what this test loaded.
    void TearDown() override
    {
        tov::ImageResources::setResourceRoot(std::nullopt);
        tov::ImageResources::clearCache();
        tov::Bundle::setMainBundlePath(std::nullopt);
        ZKOSFileEoesUtils::resetExtensionTable();
    }
    std::string documents(const std::string& name) const { return ZKFileManagerPaths::pathInDocuments(name); }
    // Each file gets the same single byte, so no type in these tests can come from the contents.
    std::string writeFile(const std::string& name) const
    {
        auto path = documents(name);
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "x";
        return path;
    }
};

TEST_F(ZKOSFileEoesUtilsTest, TypesAndIconsFollowTheFolderTheTableAndTheVolumePatterns)
{
    struct Case {
        const char* name;
        bool folder;
        int64_t type;
        const char* icon;
    };
    // The folder clip.mp4 has a video's name and must still be type 8. set.zip.00001 ends in five
    // digits, too many for a volume, and falls through to 9. notes.md is text like readme.txt but
    // has no picture of its own, so it takes the general text icon.
    const Case cases[] = {
        { "clip.mp4", true, 8, "zkos_eoes_filetype_folder" },
        { "Movie.MP4", false, 4, "zkos_eoes_filetype_video" },
        { "archive.zip.003", false, 7, "zkos_eoes_filetype_zip" },
        { "notes.001", false, 7, "zkos_eoes_filetype_zip" },
        { "photos.part02.rar", false, 7, "zkos_eoes_filetype_zip" },
        { "backup.7z.012", false, 7, "zkos_eoes_filetype_zip" },
        { "set.zip.00001", false, 9, "zkos_eoes_filetype_unknown" },
        { "readme.txt", false, 0, "filetype_text_txt" },
        { "Guide.CHM", false, 0, "filetype_text_chm" },
        { "novel.epub", false, 0, "filetype_text_epub" },
        { "notes.md", false, 0, "zkos_eoes_filetype_txt" },
        { "report.pdf", false, 1, "filetype_pdf" },
        { "photo.heic", false, 2, "zkos_eoes_filetype_pic" },
        { "song.mp3", false, 3, "zkos_eoes_filetype_audio" },
        { "linux.torrent", false, 5, "zkos_eoes_filetype_bt" },
        { "thing.xyz", false, 9, "zkos_eoes_filetype_unknown" },
        { ".profile", false, 9, "zkos_eoes_filetype_unknown" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = documents(c.name);
        if (c.folder)
            fs::create_directories(path);
        else
            writeFile(c.name);
        EXPECT_EQ(ZKOSFileEoesUtils::getFileType(path), c.type);
        EXPECT_EQ(ZKOSFileEoesUtils::fileTypeIconImageNameForFilePath(path), c.icon);
        auto icon = ZKOSFileEoesIcons::fileTypeCompressVideoIconImageForFilePath(path);
        ASSERT_TRUE(icon) << "the icon is drawn as an SVG in resources/";
        // Compares pointers, so the icon must be the very image that named() hands out, not an
        // equal copy.
        EXPECT_EQ(icon, tov::ImageResources::named(c.icon));
        // Only icons whose names start this way count as format pictures: readme.txt has one,
        // while notes.md and report.pdf answer null although both have an icon.
        const bool formatPicture = std::string_view(c.icon).starts_with("filetype_text_");
        EXPECT_EQ(ZKOSFileEoesIcons::formatImageForFilePath(path) != nullptr, formatPicture);
        auto item = ZKFileEoesModel::initWithFilePath(path);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->fileType(), c.type);
    }
    // The table alone knows no names: "003" is no extension of it.
    EXPECT_EQ(ZKOSFileEoesUtils::fileTypeForExtension("003"), 9);
    EXPECT_EQ(ZKOSFileEoesUtils::fileTypeForExtension("MOV"), 4);
    EXPECT_EQ(ZKOSFileEoesUtils::fileTypeForExtension(""), 9);
    // A path that is not there is typed by its name.
    EXPECT_EQ(ZKOSFileEoesUtils::getFileType(documents("gone/clip.mov")), 4);
}

TEST_F(ZKOSFileEoesUtilsTest, TheTableCoversEverySavableCompressibleAndArchiveExtension)
{
    for (const char* extension : { "mp4", "mov", "m4v", "m2v", "3gp", "3g2" }) {
        SCOPED_TRACE(extension);
        EXPECT_EQ(ZKOSFileEoesUtils::fileTypeForExtension(extension), 4);
        EXPECT_TRUE(ZKOSFileEoesUtils::isCanSaveVideoFormatForPath(std::string("/a/b.") + extension));
    }
    EXPECT_EQ(ZKOSFileEoesUtils::fileTypeForExtension("mp3"), 3);
    // The list mixes video and audio: mp3 can be compressed, yet it cannot be saved as a video, as
    // the last check on it shows.
    for (const char* name : { "a.MP4", "a.mov", "a.m4v", "a.m2v", "a.mp3" })
        EXPECT_TRUE(ZKOSFileEoesUtils::isSystemSupportCompressVideoMediaFormatForPath(name)) << name;
    // Only the last extension counts, so a.mp4.zip is a zip, and a bare mp4 without a dot has no
    // extension at all.
    for (const char* name : { "a.3gp", "a.mkv", "mp4", "a.mp4.zip" })
        EXPECT_FALSE(ZKOSFileEoesUtils::isSystemSupportCompressVideoMediaFormatForPath(name)) << name;
    EXPECT_FALSE(ZKOSFileEoesUtils::isCanSaveVideoFormatForPath("a.mp3"));
    // Every archive the extraction layer opens shows the archive icon and reaches it.
    for (const char* extension : { "zip", "zipx", "cbz", "apk", "ipa", "jar", "rar", "cbr", "7z", "tar", "gz", "tgz" })
        EXPECT_EQ(ZKOSFileEoesUtils::fileTypeForExtension(extension), 7) << extension;
}

TEST_F(ZKOSFileEoesUtilsTest, VolumePatternsMatchAnywhereCaseInsensitivelyAndStayFastOnLongDigitRuns)
{
    // A plain a.rar is an archive but no volume, a001 lacks the dot before its digits, and in
    // folder.001/inner the digits end a folder's name rather than the path. The last entry fails
    // only at the x behind 20000 digits, where a backtracking matcher would go on to try the many
    // ways of splitting the run.
    const std::pair<std::string, bool> cases[] = {
        { "a.PART1.RAR", true },
        { "a.part12.rar", true },
        { "a.7z.0001", true },
        { "a.r00", true },
        { "a.zip.1", true },
        { "a.z01", true },
        { "a.zx01", true },
        { "a.002.rar", true },
        { "a.001", true },
        { "a.00001", false },
        { "a.rar", false },
        { "a001", false },
        { "folder.001/inner", false },
        // The seventh pattern repeats a repeated group; RE2 keeps it linear.
        { "a." + std::string(20000, '7') + ".rar", true },
        { "a." + std::string(20000, '7') + "x.rar", false },
    };
    for (const auto& [name, expected] : cases) {
        // Cut to 40 characters so that a failure does not print 20000 digits.
        SCOPED_TRACE(name.substr(0, 40));
        EXPECT_EQ(ZKOSFileEoesUtils::isMultiVolumeArchiveForPath("/x/" + name), expected);
    }
}

TEST_F(ZKOSFileEoesUtilsTest, AMissingTableTypesNothingAndIsReadAgainLater)
{
    auto empty = fs::path(ZKFileManagerPaths::pathInLibrary("EmptyBundle"));
    fs::create_directories(empty);
    tov::Bundle::setMainBundlePath(empty.string());
    // Without this reset a table already loaded from the real bundle would go on answering, and
    // the empty folder would never be looked at.
    ZKOSFileEoesUtils::resetExtensionTable();
    EXPECT_EQ(ZKOSFileEoesUtils::getFileType("/x/clip.mp4"), 9);
    EXPECT_EQ(ZKOSFileEoesUtils::getFileType("/x/a.zip.002"), 7) << "the name patterns need no table";
    tov::Bundle::setMainBundlePath(std::nullopt);
    // No reset comes before this lookup: the failed read must not have been kept as an empty
    // table, so restoring the bundle path is enough for mp4 to become 4 again.
    EXPECT_EQ(ZKOSFileEoesUtils::getFileType("/x/clip.mp4"), 4);
}

TEST_F(ZKOSFileEoesUtilsTest, AnUnknownTypeIsDerivedAgainOnEveryRead)
{
    auto path = writeFile("thing.xyz");
    auto item = ZKFileEoesModel::initWithFilePath(path);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->fileType(), 9);
    EXPECT_EQ(ZKOSFileEoesUtils::fileTypeIconImageNameForFilePath(path), "zkos_eoes_filetype_unknown");
    // A folder takes the file's place at the same path while the item lives on. Since 9 is not
    // kept, the next read looks at the disk again and answers 8.
    fs::remove(path);
    fs::create_directory(path);
    EXPECT_EQ(item->fileType(), 8);
    EXPECT_EQ(ZKOSFileEoesUtils::fileTypeIconImageNameForFilePath(path), "zkos_eoes_filetype_folder");
    // A known type is kept.
    fs::remove(path);
    // With the folder gone, a fresh look would go by the name and give 9, so 8 can only be the
    // kept value.
    EXPECT_EQ(item->fileType(), 8);
}

TEST_F(ZKOSFileEoesUtilsTest, RootFoldersAreTheDocumentsAndTheCaches)
{
    EXPECT_EQ(ZKOSFileEoesUtils::getLocalFileRootPath(), ZKFileManagerPaths::pathInDocuments());
    EXPECT_EQ(ZKOSFileEoesUtils::getCachesPath(), ZKFileManagerPaths::pathInLibraryCaches());
    EXPECT_TRUE(ZKOSFileEoesUtils::getCachesPath().ends_with("/Library/Caches"));
}

}

// The last component that is not empty is taken, so folders before it and slashes after it fall
// away: "/tmp/in/clip.mov" gives clip.mov and "a//" gives a. If none is left, or it is "." or
// "..", the fallback is used; "x/.." is not resolved but gives File, so the result cannot lead out
// of the target folder. A leading dot alone is no reason to refuse a name.
TEST(ZKLibraryFileTransfer, NamesFromOutsideBecomeOneComponentOrTheFallback)
{
    struct Case {
        const char* outside;
        const char* expected;
    };
    for (auto item : { Case { "clip.MOV", "clip.MOV" }, Case { "/tmp/in/clip.mov", "clip.mov" }, Case { "folder/", "folder" },
             Case { "a//", "a" }, Case { "", "File" }, Case { "/", "File" }, Case { "//", "File" }, Case { ".", "File" },
             Case { "../..", "File" }, Case { "x/..", "File" }, Case { ".hidden", ".hidden" } }) {
        SCOPED_TRACE(item.outside);
        EXPECT_EQ(ZKLibraryFileTransfer::safeFileName(item.outside, "File"), item.expected);
    }
}
