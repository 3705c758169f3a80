/*
 * Checks how the size in bytes of a library asset is found. Videos answer from the size of their
 * resource before the call returns, photos answer later on the main queue with the length of their
 * data, and a waiting form returns the number directly but refuses to run on the main thread. The
 * fixture puts one movie and one photo into a new library and keeps the photo's bytes for
 * comparison.
 */
#include "compression/engine/ZKOSFilesizeCata.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/photos/AssetResource.h"
#include "platform/photos/tests/PhotosTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

class ZKOSFilesizeCataTest : public tov::test::PhotoLibraryTest {
protected:
    void SetUp() override
    {
        PhotoLibraryTest::SetUp();
        openLibrary();
        std::string moviePath = folder + "/clip.mov";
        tov::test::writeMovie(moviePath, 160, 120, 25, 25);
        movie = fetch(createAsset(moviePath, true));
        png = tov::test::makePng(64, 48);
        photo = fetch(createAsset(writeFixture("photo.png", png)));
        // A failed lookup gives null, so a broken fixture stops here instead of being dereferenced
        // in a test.
        ASSERT_TRUE(movie && photo);
    }

    static std::shared_ptr<const tov::PhotoAsset> fetch(const std::string& identifier)
    {
        return tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier }).firstObject();
    }

    std::shared_ptr<const tov::PhotoAsset> movie;
    std::shared_ptr<const tov::PhotoAsset> photo;
    // The exact bytes written for the photo; their count is the size expected for it.
    std::vector<uint8_t> png;
};

} // namespace

TEST_F(ZKOSFilesizeCataTest, AVideoAnswersWithItsResourceSizeBeforeReturning)
{
    uint64_t resourceBytes = tov::AssetResource::assetResourcesForAsset(*movie).front().fileSize();
    ASSERT_GT(resourceBytes, 0u);
    std::optional<uint64_t> answered;
    // No loop is run before the checks, so a filled answer proves that the block ran inside the
    // call.
    ZKOSFilesizeCata::calculateFileSizeInBytesWithCompletionBlock(*movie, [&](uint64_t bytes, std::optional<tov::Error> error) {
        EXPECT_FALSE(error);
        answered = bytes;
    });
    EXPECT_EQ(answered, resourceBytes);
    EXPECT_EQ(ZKOSFilesizeCata::fileSizeInBytesForVideoType(*movie), resourceBytes);
    // The video-only form answers 0 for a photo instead of failing.
    EXPECT_EQ(ZKOSFilesizeCata::fileSizeInBytesForVideoType(*photo), 0u);
}

TEST_F(ZKOSFilesizeCataTest, APhotoAnswersLaterOnTheMainQueueWithItsDataLength)
{
    std::optional<uint64_t> answered;
    bool onMain = false;
    ZKOSFilesizeCata::calculateFileSizeInBytesWithCompletionBlock(*photo, [&](uint64_t bytes, std::optional<tov::Error> error) {
        EXPECT_FALSE(error);
        onMain = tov::isMainThread();
        answered = bytes;
    });
    // Still empty right after the call; the answer needs the main loop to run.
    EXPECT_FALSE(answered);
    ASSERT_TRUE(tov::test::runMainUntil([&] { return answered.has_value(); }));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(answered, png.size());
}

TEST_F(ZKOSFilesizeCataTest, TheWaitingFormWorksOffTheMainThreadAndStopsOnIt)
{
    std::atomic<uint64_t> photoBytes { 0 };
    std::atomic<uint64_t> movieBytes { 0 };
    std::atomic<bool> done { false };
    // A photo's answer is delivered on the main queue, so a caller that waited on the main thread
    // would block the very queue it waits for. A worker waits here while the main thread keeps the
    // loop running.
    tov::DispatchQueue::global()->async([&] {
        photoBytes = ZKOSFilesizeCata::calculateFileSizeInBytes(*photo);
        movieBytes = ZKOSFilesizeCata::calculateFileSizeInBytes(*movie);
        done = true;
    });
    ASSERT_TRUE(tov::test::runMainUntil([&] { return done.load(); }));
    EXPECT_EQ(photoBytes.load(), png.size());
    EXPECT_EQ(movieBytes.load(), ZKOSFilesizeCata::fileSizeInBytesForVideoType(*movie));

    // Worker threads may already be running, and the "threadsafe" style starts the death test's
    // child by running the test program again instead of relying on a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A movie needs no waiting, yet the call still stops, so the thread rule does not depend on
    // the kind of asset.
    EXPECT_DEATH(ZKOSFilesizeCata::calculateFileSizeInBytes(*movie), "off the main thread");
}
