/*
 * Checks a library item against real files in the documents folder: when it can be made, which
 * values it reads from disk or the user defaults, and which changes reach its observers. An item
 * keeps most values once it has read them, so several tests change the file or the defaults behind
 * a living item and check whether it still answers the old value. Two items of one path are equal
 * but keep their values apart. Files are written first, because an item is made only for a path
 * where something exists.
 */
#include "library/items/ZKFileEoesModel.h"

#include "frame/base/ZKFileManagerPaths.h"
#include "frame/base/ZKStringFormat.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"
#include "platform/media/FileURL.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Makes missing parent folders and replaces the contents of an existing file. The stream is a
// temporary, so the bytes are flushed and the file closed by the end of that statement, and an
// item made from the returned path sees them.
std::string writeFile(const std::string& relative, const std::string& bytes = "x")
{
    auto path = ZKFileManagerPaths::pathInDocuments(relative);
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(ZKFileEoesModel, IsMadeOnlyForPathsWhereSomethingExists)
{
    EXPECT_FALSE(ZKFileEoesModel::initWithFilePath(std::nullopt));
    EXPECT_FALSE(ZKFileEoesModel::initWithFilePath(std::string()));
    EXPECT_FALSE(ZKFileEoesModel::initWithFilePath(ZKFileManagerPaths::pathInDocuments("missing.mp4")));

    // The space, #, % and ? all need escaping in a URL: a bare # would start a fragment and a bare
    // ? a query, cutting the path short. The way back through filePathFromURL fails if one of them
    // is left raw or escaped twice.
    auto path = writeFile("My Clips/a #1 100%?.mp4");
    auto item = ZKFileEoesModel::initWithFilePath(path);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->filePath, path);
    EXPECT_EQ(item->fileName, "a #1 100%?.mp4");
    EXPECT_EQ(item->parentDirPath(), ZKFileManagerPaths::pathInDocuments("My Clips"));
    EXPECT_EQ(item->description(), path);
    EXPECT_TRUE(item->fileURL.starts_with("file:///"));
    EXPECT_EQ(item->fileURL.find(' '), std::string::npos);
    EXPECT_EQ(item->fileURL.find('#'), std::string::npos);
    EXPECT_EQ(tov::filePathFromURL(item->fileURL), path) << "the media layer reads the URL back to the path";
    auto chinese = writeFile("视频.mov");
    EXPECT_EQ(tov::filePathFromURL(ZKFileEoesModel::initWithFilePath(chinese)->fileURL), chinese);
}

TEST(ZKFileEoesModel, SizeIsReadWhileZeroAndEntryCountsIncludeHiddenEntries)
{
    auto path = writeFile("empty.txt", "");
    auto item = ZKFileEoesModel::initWithFilePath(path);
    ASSERT_TRUE(item);
    // Zero counts as not yet known, so this read settles nothing and the next one goes to the disk
    // again and finds 5 bytes.
    EXPECT_EQ(item->fileSize(), 0u);
    std::ofstream(path, std::ios::binary) << "12345";
    EXPECT_EQ(item->fileSize(), 5u);
    // Once known, the size is kept.
    std::ofstream(path, std::ios::binary | std::ios::app) << "678";
    EXPECT_EQ(item->fileSize(), 5u);

    EXPECT_EQ(item->subItemsCount(), 0);
    auto folder = ZKFileManagerPaths::pathInDocuments("Folder");
    writeFile("Folder/a.mp4");
    writeFile("Folder/.hidden");
    fs::create_directories(folder + "/Inbox");
    auto folderItem = ZKFileEoesModel::initWithFilePath(folder);
    ASSERT_TRUE(folderItem);
    // The three are a.mp4, .hidden and the folder Inbox: hidden names and subfolders count like
    // plain files.
    EXPECT_EQ(folderItem->subItemsCount(), 3);
    writeFile("Folder/b.mp4");
    EXPECT_EQ(folderItem->subItemsCount(), 3) << "the count is kept once read";
}

TEST(ZKFileEoesModel, DatesComeFromTheModificationTimeElseNow)
{
    auto path = writeFile("dated.mp4");
    // utimensat takes the access time first and the modification time second. The two lie far
    // apart so that reading the wrong one fails, and the 500000000 nanoseconds are the 500 ms
    // expected below, so fractions of a second must survive.
    struct timespec times[2] = { { 1700000000, 0 }, { 1600000000, 500000000 } };
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    auto item = ZKFileEoesModel::initWithFilePath(path);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->modifyDate(), ZKFileEoesModel::Date(1600000000s + 500ms));

    auto gone = writeFile("gone.mp4");
    auto goneItem = ZKFileEoesModel::initWithFilePath(gone);
    ASSERT_TRUE(goneItem);
    // The file goes after the item is made but before its date is first read, so there is no
    // modification time left to find and the current time stands in. The two clock readings around
    // the call bound it.
    fs::remove(gone);
    const auto before = std::chrono::system_clock::now();
    const auto date = goneItem->modifyDate();
    EXPECT_GE(date, before);
    EXPECT_LE(date, std::chrono::system_clock::now());
    EXPECT_EQ(goneItem->modifyDate(), date) << "the date is kept once read";
    EXPECT_EQ(goneItem->fileSize(), 0u);
}

TEST(ZKFileEoesModel, DurationAndPositionLiveInTheDefaultsUnderTheMD5OfTheHomeRelativePath)
{
    auto path = writeFile("Movies/clip.mp4");
    auto first = ZKFileEoesModel::initWithFilePath(path);
    ASSERT_TRUE(first);
    // The hashed text starts below the home folder, so the keys do not depend on where that folder
    // lies. Changing this text or one of the suffixes would orphan every duration and position
    // already stored.
    const std::string md5 = ZKStringFormat::md5ForString("/Documents/Movies/clip.mp4");
    EXPECT_EQ(md5.size(), 32u);
    EXPECT_EQ(first->fileKeyForMediaDuration(), md5 + "_MD");
    EXPECT_EQ(first->fileKeyForLastPosition(), md5 + "_LP");
    EXPECT_EQ(first->keyForCacheThumbnailImage(), md5 + "Thunmnail");
    EXPECT_EQ(first->mediaDuration(), 0);
    EXPECT_EQ(first->lastPosition(), 0);

    first->setMediaDuration(59500);
    first->setLastPosition(0.25);
    auto defaults = tov::UserDefaults::standard();
    EXPECT_EQ(defaults->integerForKey(md5 + "_MD"), 59500);
    EXPECT_FLOAT_EQ(static_cast<float>(defaults->doubleForKey(md5 + "_LP")), 0.25f);

    // A new listing's item answers the stored values at once, and again after a relaunch.
    tov::UserDefaults::resetStandard();
    auto second = ZKFileEoesModel::initWithFilePath(path);
    EXPECT_EQ(second->mediaDuration(), 59500);
    EXPECT_DOUBLE_EQ(second->lastPosition(), 0.25);
    second->trashCurrentFileCaches();
    EXPECT_EQ(second->mediaDuration(), 0);
    EXPECT_EQ(second->lastPosition(), 0);
    EXPECT_TRUE(tov::UserDefaults::standard()->objectForKey(md5 + "_MD").isNull());
    tov::UserDefaults::resetStandard();
    EXPECT_TRUE(tov::UserDefaults::standard()->objectForKey(md5 + "_LP").isNull()) << "the removal was written";
    // The item that set the values keeps its own.
    EXPECT_EQ(first->mediaDuration(), 59500);
}

TEST(ZKFileEoesModel, TheFiveObservedPropertiesNotifyTheirObservers)
{
    auto item = ZKFileEoesModel::initWithFilePath(writeFile("observed.mp4"));
    ASSERT_TRUE(item);
    std::vector<std::string> heard;
    std::vector<tov::ObserverToken> tokens;
    // All five observers append to one list, so comparing it with the order of the setters shows
    // that each change is told once and under its own key. No run loop turns before the
    // comparison, so observers must be called within the setter.
    for (const char* key : { ZKFileEoesModel::kComputedThumbnailKey, ZKFileEoesModel::kMediaPlayedTimeKey, ZKFileEoesModel::kMediaDurationKey,
             ZKFileEoesModel::kLastPositionKey, ZKFileEoesModel::kVideoSizeKey })
        tokens.push_back(item->observe(key, [&](const std::string& changed) { heard.push_back(changed); }));
    auto thumbnail = tov::BitmapContext::create({ 4, 4 }).releaseValue()->makeImage();
    item->setComputedThumbnail(thumbnail);
    item->setMediaPlayedTime(1.5f);
    item->setMediaDuration(1000);
    item->setLastPosition(0.5);
    item->setVideoSize({ 1920, 1080 });
    EXPECT_EQ(heard, (std::vector<std::string> { "computedThumbnail", "mediaPlayedTime", "mediaDuration", "lastPosition", "videoSize" }));
    EXPECT_EQ(item->computedThumbnail(), thumbnail);
    EXPECT_EQ(item->mediaPlayedTime(), 1.5f);
    EXPECT_EQ(item->videoSize(), (tov::Size { 1920, 1080 }));
    // Plain and derived values notify nobody.
    item->setFileSize(5);
    item->fileName = "other.mp4";
    EXPECT_EQ(heard.size(), 5u);
}

TEST(ZKFileEoesModel, ItemsOfOnePathAreEqualAndHashAlike)
{
    auto path = writeFile("same.mp4");
    auto a = ZKFileEoesModel::initWithFilePath(path);
    auto b = ZKFileEoesModel::initWithFilePath(path);
    auto other = ZKFileEoesModel::initWithFilePath(writeFile("other.mp4"));
    ASSERT_TRUE(a && b && other);
    // Compares the shared pointers, showing that a and b are two objects; the lines after it
    // compare the items themselves, which are equal through their path.
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->isEqual(b.get()));
    EXPECT_TRUE(*a == *b);
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(other.get()));
    EXPECT_FALSE(a->isEqual(nullptr));
    EXPECT_EQ(std::hash<ZKFileEoesModel> {}(*a), std::hash<ZKFileEoesModel> {}(*b));
}

}
