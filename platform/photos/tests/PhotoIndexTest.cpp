/*
 * Checks what the photo library keeps on disk from one opening to the next. The fixture opens a
 * library before each test body; the tests then reopen it, or read or change its index through a
 * SQLite connection of their own. Where the index is edited from outside, the library is let go
 * first and opened again afterwards, because the effect under test happens at opening.
 */
#include "PhotosTestSupport.h"

#include "platform/photos/AssetCollection.h"

#include <sqlite3.h>

namespace tov::test {

namespace {

class PhotoIndexPersistence : public PhotoLibraryTest {
protected:
    void SetUp() override
    {
        PhotoLibraryTest::SetUp();
        openLibrary();
    }
    void runSql(const std::string& sql)
    {
        sqlite3* db = nullptr;
        // A fatal assertion here returns from this helper, not from the calling test, so the test
        // body runs on after a failed open.
        ASSERT_EQ(sqlite3_open((configuration.rootPath + "/Photos.sqlite").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
};

TEST_F(PhotoIndexPersistence, IdentifiersAndValuesSurviveReopeningTheLibrary)
{
    std::string first = createAsset(writeFixture("first.png", makePng(4, 4)));
    std::string second = createAsset(writeFixture("second.jpg", makeJpeg(8, 6)));
    openLibrary();
    auto assets = PhotoAsset::fetchAssetsWithOptions();
    ASSERT_EQ(assets.count(), 2u);
    EXPECT_EQ(assets[0]->localIdentifier, first);
    EXPECT_EQ(assets[1]->localIdentifier, second);
    EXPECT_EQ(assets[1]->valueForKey("filename"), "second.jpg");
    EXPECT_EQ(assets[1]->pixelWidth, 8);
}

TEST_F(PhotoIndexPersistence, TheSameFileAddedTwiceMakesTwoAssetsWithTwoStoredFiles)
{
    std::string path = writeFixture("twice.png", makePng(4, 4));
    std::string first = createAsset(path);
    std::string second = createAsset(path);
    EXPECT_NE(first, second);
    auto assets = PhotoAsset::fetchAssetsWithOptions();
    ASSERT_EQ(assets.count(), 2u);
    EXPECT_NE(assets[0]->record().storedFilename, assets[1]->record().storedFilename);
    EXPECT_EQ(assets[0]->valueForKey("filename"), assets[1]->valueForKey("filename"));
}

TEST_F(PhotoIndexPersistence, ItemsDeletedLongerThanTheRetentionAreRemovedOnOpen)
{
    std::string identifier = createAsset(writeFixture("old.png", makePng(4, 4)));
    auto asset = PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier })[0];
    std::string stored = library->storedFilePath(asset->record());
    ASSERT_FALSE(library->performChangesAndWait([&] { AssetChangeRequest::deleteAssets({ asset }); }).isError());
    // Both the fixture's pointer and the shared one are dropped, so neither keeps the old library
    // open during the edit.
    library.reset();
    PhotoLibrary::setSharedPhotoLibrary(nullptr);
    // Moves the date back by 31 * 24 * 3600 = 2678400 seconds, so an item deleted a moment ago
    // looks 31 days old.
    runSql("UPDATE assets SET deleted_date = deleted_date - 31 * 24 * 3600");
    openLibrary();
    EXPECT_FALSE(std::filesystem::exists(stored));
    auto deleted = AssetCollection::fetchAssetCollectionsWithType(AssetCollectionType::SmartAlbum, AssetCollectionSubtype::SmartAlbumRecentlyDeleted)[0];
    EXPECT_EQ(deleted->estimatedAssetCount, 0u);
}

TEST_F(PhotoIndexPersistence, AnIndexFromANewerVersionIsRefusedRatherThanDamaged)
{
    library.reset();
    PhotoLibrary::setSharedPhotoLibrary(nullptr);
    runSql("PRAGMA user_version = 99");
    // Opened directly rather than through the fixture, because the error result itself is what
    // gets examined.
    auto opened = PhotoLibrary::open(configuration);
    ASSERT_TRUE(opened.isError());
    EXPECT_NE(opened.error().localizedDescription().find("newer"), std::string::npos);
}

TEST_F(PhotoIndexPersistence, TheIndexIsInWriteAheadLogMode)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((configuration.rootPath + "/Photos.sqlite").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // WAL mode is recorded in the database file, so this second connection reports it too. The
    // text belongs to the statement and has to be compared before the finalize.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal");
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

} // namespace
} // namespace tov::test
