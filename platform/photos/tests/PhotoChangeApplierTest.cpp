/*
 * Runs whole changes through the applier against a bare folder and index, then looks at the rows
 * and files they leave. Requests made inside a transaction's scope are collected first and carried
 * out together afterwards. One test shows that a failing request undoes its neighbours, the other
 * what a successful change stores and reports.
 */
#include "PhotosTestSupport.h"

#include "platform/photos/DefaultMediaProber.h"
#include "platform/photos/internal/ChangeTransaction.h"
#include "platform/photos/internal/PhotoChangeApplier.h"
#include "platform/photos/internal/PhotoIndex.h"

namespace tov::test {

namespace {

// An empty library folder and its index, without a library around them.
class PhotoChangeApplierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = makeTemporaryFolder();
        for (const char* folder : { "/media", "/offloaded", "/tmp" })
            std::filesystem::create_directories(root + folder);
        auto opened = PhotoIndex::open(root + "/Photos.sqlite");
        ASSERT_FALSE(opened.isError()) << opened.error().toString();
        index = opened.releaseValue();
    }
    void TearDown() override
    {
        // The index goes first, so its database is closed before the folder that holds it is
        // removed.
        index.reset();
        std::filesystem::remove_all(root);
    }
    // The requests find their transaction through the open scope, so they must be made inside it.
    // The applier runs after the scope has closed, when the list of requests is complete.
    ErrorOr<PhotoChange> apply(const std::function<void()>& requests)
    {
        ChangeTransaction transaction;
        {
            ChangeTransaction::Scope scope(transaction);
            requests();
        }
        return photos::PhotoChangeApplier({ *index, prober, root, false }, transaction).run();
    }
    // Counts the direct entries, folders included, so a staging folder left behind would show even
    // when empty.
    static size_t filesIn(const std::string& folder)
    {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
    }

    std::string root;
    std::unique_ptr<PhotoIndex> index;
    DefaultMediaProber prober;
};

TEST_F(PhotoChangeApplierTest, ABadFileFailsTheWholeChangeAndLeavesNothingBehind)
{
    const std::string good = root + "/good.png";
    const std::string notAnImage = root + "/notes.png";
    writeBytes(good, makePng(4, 4));
    writeBytes(notAnImage, { 'h', 'e', 'l', 'l', 'o' });
    auto failed = apply([&] {
        // The good file comes first, so the change fails with one image already accepted, and that
        // one must vanish as well.
        AssetChangeRequest::creationRequestForAssetFromImageAtFileURL(good);
        AssetChangeRequest::creationRequestForAssetFromImageAtFileURL(notAnImage);
    });
    ASSERT_TRUE(failed.isError());
    EXPECT_TRUE(index->allAssets().value().empty());
    EXPECT_EQ(filesIn(root + "/media"), 0u);
    EXPECT_EQ(filesIn(root + "/tmp"), 0u) << "the change's staging folder goes with it";
    EXPECT_TRUE(std::filesystem::exists(notAnImage)) << "the source is never touched";
}

TEST_F(PhotoChangeApplierTest, ImageDataIsNamedInTurnAndTheChangeSaysWhatCameIn)
{
    std::vector<std::string> identifiers;
    auto change = apply([&] {
        for (int i = 0; i < 2; ++i) {
            auto request = AssetChangeRequest::creationRequestForAssetFromImageData(makePng(4, 4));
            // The placeholder has its identifier before the change is applied, and the inserted
            // asset must keep it.
            identifiers.push_back(request->placeholderForCreatedAsset()->localIdentifier);
        }
    });
    ASSERT_FALSE(change.isError()) << change.error().toString();
    EXPECT_EQ(change->insertedAssetIdentifiers, std::set<std::string>(identifiers.begin(), identifiers.end()));
    auto rows = index->allAssets().value();
    ASSERT_EQ(rows.size(), 2u);
    // Data has no file name, so one is made from a counter and the image's type. The numbers
    // follow the order of the requests.
    EXPECT_EQ(rows[0].originalFilename, "IMG_0001.PNG");
    EXPECT_EQ(rows[1].originalFilename, "IMG_0002.PNG");
    EXPECT_EQ(filesIn(root + "/media"), 2u);
    EXPECT_EQ(filesIn(root + "/tmp"), 0u);
}

} // namespace

} // namespace tov::test
