/*
 * Tests how a freshly read file list is compared with the one on screen: whether the two are the
 * same, which computed values move to the new items, and which row holds a path. Each list is made
 * of new item objects over the same files, so a match can't rest on object identity.
 */
#include "library/screens/ZKFileLibraryEoesListing.h"

#include "frame/base/ZKFileManagerPaths.h"
#include "library/items/ZKFileEoesModel.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Writes the file only when it is missing. Writing it again would renew its modification date, and
// an untouched file would then count as rewritten in the next list.
std::shared_ptr<ZKFileEoesModel> item(const std::string& name)
{
    const std::string path = ZKFileManagerPaths::pathInDocuments(name);
    if (!fs::exists(path))
        std::ofstream(path) << "x";
    return ZKFileEoesModel::initWithFilePath(path);
}

ZKFileLibraryEoesListing::Items listOf(std::initializer_list<const char*> names)
{
    ZKFileLibraryEoesListing::Items items;
    for (const char* name : names)
        items.push_back(item(name));
    return items;
}

}

TEST(ZKFileLibraryListing, AListIsTheSameOnlyWithTheSamePathsInTheSameOrderNoneRewritten)
{
    auto shown = listOf({ "a.mp4", "b.mp4" });
    EXPECT_TRUE(ZKFileLibraryEoesListing::isSameList(listOf({ "a.mp4", "b.mp4" }), shown));
    EXPECT_FALSE(ZKFileLibraryEoesListing::isSameList(listOf({ "b.mp4", "a.mp4" }), shown)) << "another order";
    EXPECT_FALSE(ZKFileLibraryEoesListing::isSameList(listOf({ "a.mp4" }), shown)) << "an item removed";
    EXPECT_FALSE(ZKFileLibraryEoesListing::isSameList(listOf({ "a.mp4", "b.mp4", "c.mp4" }), shown)) << "an item added";
    // Moving the date by five seconds changes neither path nor content, so the date alone has to
    // give the change away. The step is also large enough for file systems that store coarse
    // times.
    fs::last_write_time(shown[1]->filePath, fs::last_write_time(shown[1]->filePath) + std::chrono::seconds(5));
    EXPECT_FALSE(ZKFileLibraryEoesListing::isSameList(listOf({ "a.mp4", "b.mp4" }), shown)) << "an item rewritten";
}

TEST(ZKFileLibraryListing, AnUnchangedFileKeepsItsThumbnailAndSizeARewrittenOneDoesNot)
{
    auto shown = listOf({ "a.mp4", "b.mp4" });
    auto thumbnail = tov::BitmapContext::create({ 4, 4 }).releaseValue()->makeImage();
    for (const auto& old : shown) {
        // A listing reads each date as it sorts, before anything is rewritten.
        (void)old->modifyDate();
        old->setComputedThumbnail(thumbnail);
        old->setVideoSize(tov::Size(1920, 1080));
    }
    fs::last_write_time(shown[1]->filePath, fs::last_write_time(shown[1]->filePath) + std::chrono::seconds(5));
    // One item for each outcome: a.mp4 is unchanged, b.mp4 has a new date, and c.mp4 has no
    // counterpart in the old list to take values from.
    auto fresh = listOf({ "a.mp4", "b.mp4", "c.mp4" });
    ZKFileLibraryEoesListing::carryOverComputedValues(fresh, shown);
    EXPECT_EQ(fresh[0]->computedThumbnail(), thumbnail);
    EXPECT_EQ(fresh[0]->videoSize().width, 1920);
    EXPECT_FALSE(fresh[1]->computedThumbnail()) << "a rewritten file is parsed again";
    EXPECT_FALSE(fresh[2]->computedThumbnail());
    // Rows count from zero, and an unknown path gives an empty result, which can't be mistaken for
    // row 0.
    EXPECT_EQ(ZKFileLibraryEoesListing::rowOfPath(fresh, fresh[2]->filePath), 2);
    EXPECT_FALSE(ZKFileLibraryEoesListing::rowOfPath(fresh, "/nowhere"));
}
