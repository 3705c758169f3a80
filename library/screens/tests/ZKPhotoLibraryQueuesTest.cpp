/*
 * Runs the photo save and import queues against a test photo library and checks the notification
 * each batch posts and the files it names or leaves. A NotificationRecorder is set up before a
 * batch starts, runUntilPosted() waits for the count it should reach, and stringsIn() and
 * folderNames() turn the outcome into lists that compare directly. Both queues are shared
 * instances, so a batch has to be over before the test changes the library or the folder for the
 * next one.
 */
#include "library/screens/ZKImportPhotoOperationEoesQueue.h"
#include "library/screens/ZKLibraryEoesNotifications.h"
#include "library/screens/ZKSavePhotosOperationEoesQueue.h"

#include "library/items/tests/LibraryTestSupport.h"
#include "platform/media/Asset.h"
#include "platform/media/AssetTrack.h"
#include "platform/photos/PhotoAsset.h"
#include "platform/photos/tests/PhotosTestSupport.h"

using namespace library_test;

namespace {

std::vector<std::string> stringsIn(const tov::Value::Dictionary& userInfo, const char* key)
{
    std::vector<std::string> result;
    for (const auto& value : userInfo.at(key).asArray())
        result.push_back(value.asString());
    return result;
}

// Sorted because a directory gives its entries in no fixed order; "IMG_0001(1).JPG" comes before
// "IMG_0001.JPG" since '(' sorts below '.'. A folder that cannot be opened gives an empty list.
std::vector<std::string> folderNames(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class PhotoLibraryQueues : public tov::test::PhotoLibraryTest {
protected:
    // Waits for the queue's notifications, moving the clock on for cloud downloads.
    void runUntilPosted(const NotificationRecorder& recorder, size_t count)
    {
        // A failed assertion returns from this helper only, so the test goes on and must check the
        // count itself before it indexes userInfos.
        ASSERT_TRUE(tov::test::runMainAndClockUntil([&] { return recorder.userInfos.size() >= count; }, 30));
        // Draining the workers and the main loop once more gives a surplus notification time to
        // arrive, so the callers' exact counts can catch it.
        tov::test::waitForWorkers();
        tov::RunLoop::main().runUntilIdle();
    }
};

}

TEST_F(PhotoLibraryQueues, SavesRunImagesFirstAndReportEachBatchOnce)
{
    openLibrary();
    auto image1 = writeFile(inDocuments("one.jpg"), "");
    tov::test::writeBytes(image1, tov::test::makeJpeg(16, 16));
    auto image2 = inDocuments("two.png");
    tov::test::writeBytes(image2, tov::test::makePng(16, 16));
    auto video = inDocuments("clip.mp4");
    tov::test::writeMovie(video, 32, 32, 10, 5);
    // Never written to disk. Its case expects the path in neither list and the image after it
    // still saved.
    auto missing = inDocuments("deleted meanwhile.jpg");

    struct Case {
        const char* name;
        bool denied;
        std::vector<std::string> images;
        std::vector<std::string> videos;
        std::vector<std::string> expectedSaved;
        std::vector<std::string> expectedFailed;
    };
    const Case cases[] = {
        { "two images and a video", false, { image1, image2 }, { video }, { image1, image2, video }, {} },
        { "a file deleted meanwhile, first in its batch", false, { missing, image1 }, {}, { image1 }, {} },
        { "without access", true, { image1, image2 }, { video }, {}, { image1, image2, video } },
    };
    auto queue = ZKSavePhotosOperationEoesQueue::sharedQueue();
    std::vector<tov::Value::Dictionary> received;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The denial stays in force for the rest of the loop, so this case comes last. The 4
        // assets are three from the first batch and one from the second, where the missing file
        // added none.
        if (c.denied) {
            EXPECT_EQ(tov::PhotoAsset::fetchAssetsWithOptions({}).count(), 4u) << "what the earlier batches saved";
            ASSERT_FALSE(library->setAuthorization(tov::AuthorizationStatus::Denied).isError());
        }
        // A new recorder for each batch starts its count at zero; it must exist before the save
        // begins, or the notification could be missed.
        NotificationRecorder done(ZKLibraryEoesNotifications::kSavePhotosDone);
        queue->saveImagesFilePathsVideosFilePaths(c.images, c.videos);
        runUntilPosted(done, 1);
        ASSERT_EQ(done.userInfos.size(), 1u) << "one notification per batch";
        EXPECT_EQ(stringsIn(done.userInfos[0], ZKLibraryEoesNotifications::kSavePhotosSuccessFiles), c.expectedSaved);
        EXPECT_EQ(stringsIn(done.userInfos[0], ZKLibraryEoesNotifications::kSavePhotosFailureFiles), c.expectedFailed);
        received.push_back(done.userInfos[0]);
    }
    // Later batches did not touch what the first observer was handed.
    EXPECT_EQ(stringsIn(received[0], ZKLibraryEoesNotifications::kSavePhotosSuccessFiles), cases[0].expectedSaved);

    NotificationRecorder done(ZKLibraryEoesNotifications::kSavePhotosDone);
    queue->saveImagesFilePathsVideosFilePaths({}, {});
    tov::test::waitForWorkers();
    tov::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(done.userInfos.empty()) << "an empty batch posts nothing";
}

TEST_F(PhotoLibraryQueues, ImportsWriteOriginalNamesMadeUniqueAndNothingOnFailure)
{
    std::filesystem::create_directories(folder + "/album1");
    std::filesystem::create_directories(folder + "/album2");
    // Both photos have the same file name but differ in size, so the byte comparisons below show
    // which one kept the name and which became "(1)".
    auto jpeg1 = writeFixture("album1/IMG_0001.JPG", tov::test::makeJpeg(16, 16));
    auto jpeg2 = writeFixture("album2/IMG_0001.JPG", tov::test::makeJpeg(24, 24));
    auto movie = folder + "/movie.mov";
    tov::test::writeMovie(movie, 32, 32, 10, 10);
    configuration.cloudOnlyOriginalFilenames = { "movie.mov" };
    openLibrary();
    auto image1 = createAsset(jpeg1);
    auto image2 = createAsset(jpeg2);
    auto video = createAsset(movie, true);
    // The cloud setting applies when the library opens.
    openLibrary();
    // Looks the asset up at each use, so that it comes from the library as last opened; the
    // library is opened again between the imports.
    auto fetch = [](const std::string& identifier) { return tov::PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier }).firstObject(); };

    const fs::path destination = inDocuments("Imported");
    fs::create_directories(destination);
    auto queue = ZKImportPhotoOperationEoesQueue::sharedQueue();
    // This recorder spans both imports, which is why the second wait is for a count of 2.
    NotificationRecorder done(ZKLibraryEoesNotifications::kImportPhotosDone);
    queue->importPhotoAssetsVideoAssetsToFolder({ fetch(image1), fetch(image2) }, { fetch(video) }, destination.string());
    runUntilPosted(done, 1);
    EXPECT_EQ(done.userInfos.size(), 1u);
    EXPECT_EQ(folderNames(destination), (std::vector<std::string> { "IMG_0001(1).JPG", "IMG_0001.JPG", "movie.mov" }));
    EXPECT_EQ(readFile(destination / "IMG_0001.JPG"), readFile(jpeg1));
    EXPECT_EQ(readFile(destination / "IMG_0001(1).JPG"), readFile(jpeg2));
    // Downloaded, then copied stream for stream into a movie of the same picture.
    auto copied = tov::Asset::createWithURL((destination / "movie.mov").string());
    ASSERT_EQ(copied->tracksWithMediaType(tov::MediaType::Video).size(), 1u);
    EXPECT_EQ(copied->tracksWithMediaType(tov::MediaType::Video)[0]->naturalSize, (tov::Size { 32, 32 }));
    EXPECT_NEAR(copied->duration().seconds(), 1.0, 0.01);

    // Downloads that fail give no export session: the operation still ends, and
    // leaves no file.
    configuration.cloudDownloadsFail = true;
    openLibrary();
    // The first import's files must go, or the check for an empty folder would fail on them.
    fs::remove_all(destination);
    fs::create_directories(destination);
    // A null asset follows the failing video, and the batch must still end with one notification.
    queue->importPhotoAssetsVideoAssetsToFolder({}, { fetch(video), nullptr }, destination.string());
    runUntilPosted(done, 2);
    EXPECT_EQ(done.userInfos.size(), 2u);
    EXPECT_TRUE(folderNames(destination).empty());

    queue->importPhotoAssetsVideoAssetsToFolder({}, {}, destination.string());
    tov::test::waitForWorkers();
    tov::RunLoop::main().runUntilIdle();
    EXPECT_EQ(done.userInfos.size(), 2u) << "an empty import posts nothing";
}
