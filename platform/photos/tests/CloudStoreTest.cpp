/*
 * Tests that CloudStore keeps an asset's file and its index row in step: the file lies in media/
 * or offloaded/, and the row's cloudOnly flag says which. The fixture builds a real index and
 * small real files in a temporary folder of its own, so the tests can check the disk and the row
 * after each call.
 */
#include "PhotosTestSupport.h"

#include "platform/photos/internal/CloudStore.h"
#include "platform/photos/internal/PhotoIndex.h"

namespace tov::test {

namespace {

// An index of two assets whose files lie in media/.
class CloudStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = makeTemporaryFolder();
        std::filesystem::create_directories(root + "/media");
        std::filesystem::create_directories(root + "/offloaded");
        auto opened = PhotoIndex::open(root + "/Photos.sqlite");
        ASSERT_FALSE(opened.isError()) << opened.error().toString();
        index = opened.releaseValue();
        // Both rows go in under one transaction, which is committed before the store is built on
        // the index.
        ASSERT_FALSE(index->begin().isError());
        for (const char* name : { "Beach.JPG", "other.png" }) {
            AssetRecord record;
            // Identifier, original name and stored name all differ, so a lookup by the wrong one
            // finds nothing.
            record.localIdentifier = std::string("id-") + name;
            record.mediaType = AssetMediaType::Image;
            record.originalFilename = name;
            record.storedFilename = std::string("stored-") + name;
            record.uniformTypeIdentifier = "public.image";
            ASSERT_FALSE(index->insertAsset(record).isError());
            writeBytes(root + "/media/" + record.storedFilename, { 1, 2, 3 });
        }
        ASSERT_FALSE(index->commit().isError());
        store = std::make_unique<photos::CloudStore>(*index, root);
    }
    void TearDown() override
    {
        // The store was built on *index and so goes first; the folder goes last, once the index
        // that has its database there is gone.
        store.reset();
        index.reset();
        std::filesystem::remove_all(root);
    }
    // Unwraps the ErrorOr and then the optional inside it, so it suits only identifiers that are
    // in the index.
    AssetRecord row(const std::string& identifier) { return index->assetWithIdentifier(identifier).value().value(); }

    std::string root;
    std::unique_ptr<PhotoIndex> index;
    std::unique_ptr<photos::CloudStore> store;
};

TEST_F(CloudStoreTest, TheFileAndItsRowMoveTogetherToTheCloudAndBack)
{
    ASSERT_FALSE(store->setCloudOnly("id-Beach.JPG", true).isError());
    // Read after the move: storedFilePath is given this record, and the path expected below is the
    // offloaded one.
    auto record = row("id-Beach.JPG");
    EXPECT_TRUE(record.cloudOnly);
    EXPECT_EQ(store->storedFilePath(record), root + "/offloaded/stored-Beach.JPG");
    EXPECT_TRUE(std::filesystem::exists(root + "/offloaded/stored-Beach.JPG"));
    EXPECT_FALSE(std::filesystem::exists(root + "/media/stored-Beach.JPG"));

    ASSERT_FALSE(store->setCloudOnly("id-Beach.JPG", false).isError());
    EXPECT_FALSE(row("id-Beach.JPG").cloudOnly);
    EXPECT_TRUE(std::filesystem::exists(root + "/media/stored-Beach.JPG"));
}

TEST_F(CloudStoreTest, AMoveThatCannotBeMadeLeavesTheRowAsItWas)
{
    // With its file gone, the row still exists but the move has nothing to work on. The flag must
    // then stay false, or the row would point to a file that is not in offloaded/.
    std::filesystem::remove(root + "/media/stored-other.png");
    EXPECT_TRUE(store->setCloudOnly("id-other.png", true).isError());
    EXPECT_FALSE(row("id-other.png").cloudOnly);

    // An identifier without a row fails with a code of its own.
    auto unknown = store->setCloudOnly("id-missing", true);
    ASSERT_TRUE(unknown.isError());
    EXPECT_EQ(unknown.error().code, static_cast<int64_t>(PhotosErrorCode::IdentifierNotFound));
}

TEST_F(CloudStoreTest, SettingsNameFilesInAnyCaseAndBringBackTheOthers)
{
    // Starts with other.png offloaded so that the next call has to move files both ways: Beach.JPG
    // goes out because "beach.jpg" matches it regardless of case, and other.png comes back because
    // it is not named.
    ASSERT_FALSE(store->setCloudOnly("id-other.png", true).isError());
    ASSERT_FALSE(store->applySettings(false, { "beach.jpg" }).isError());
    EXPECT_TRUE(row("id-Beach.JPG").cloudOnly);
    EXPECT_FALSE(row("id-other.png").cloudOnly);
    EXPECT_TRUE(std::filesystem::exists(root + "/media/stored-other.png"));

    // With the first argument true no names are needed: other.png, just brought back, goes out
    // again.
    ASSERT_FALSE(store->applySettings(true, {}).isError());
    EXPECT_TRUE(row("id-other.png").cloudOnly);
}

} // namespace

} // namespace tov::test
