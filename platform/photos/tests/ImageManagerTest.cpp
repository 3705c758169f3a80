/*
 * Drives the image manager against a real library folder: fixtures are written, imported and
 * fetched back as assets, then requested as pictures, file data, media assets, player items or
 * export sessions. Picture and data answers arrive on the main queue, so those tests run the main
 * loop until enough have been collected. Video answers come on a library queue, so those tests
 * block on a promise or share results under a mutex. The cloud tests also move virtual time by
 * hand to make a download progress.
 */
#include "PhotosTestSupport.h"

#include "platform/media/Asset.h"
#include "platform/media/AssetExportSession.h"
#include "platform/media/PlayerItem.h"
#include "platform/photos/ImageManager.h"

#include <algorithm>
#include <filesystem>
#include <future>
#include <set>

namespace tov::test {

namespace {

// One call of the result handler. The queue is noted inside the handler, since it can't be told
// afterwards where the call ran.
struct Delivery {
    std::shared_ptr<Image> image;
    RequestInfo info;
    bool onMain { false };
};

class ImageRequests : public PhotoLibraryTest {
protected:
    void SetUp() override
    {
        PhotoLibraryTest::SetUp();
        openLibrary();
    }

    // Reads the asset back from the library, so a test sees the stored facts and not those it
    // passed in. The tests dereference the result without a check, so the identifier must come
    // from a successful import.
    std::shared_ptr<const PhotoAsset> assetFor(const std::string& identifier)
    {
        return PhotoAsset::fetchAssetsWithLocalIdentifiers({ identifier }).firstObject();
    }

    // Each call of the handler appends one entry, so a request that answers twice leaves two.
    // There is no lock: this relies on answers coming on the main queue, which runs only while the
    // test runs the main loop.
    ImageRequestID requestImage(const PhotoAsset& asset, Size target, ImageContentMode mode, ImageRequestOptions options = {})
    {
        return manager->requestImageForAsset(asset, target, mode, options, [this](std::shared_ptr<Image> image, const RequestInfo& info) {
            deliveries.push_back({ std::move(image), info, DispatchQueue::main()->isCurrent() });
        });
    }

    // Lets every queue settle without advancing virtual time.
    void settle()
    {
        // The condition is never true, so the loop runs for its whole 0.3 limit. Tests call this
        // before checking that no further answer came.
        RunLoop::main().runUntil([] { return false; }, 0.3);
    }

    std::shared_ptr<ImageManager> manager = ImageManager::create();
    std::vector<Delivery> deliveries;
};

TEST_F(ImageRequests, TargetSizesCoverOrFitAndNeverEnlarge)
{
    struct Case {
        Size source;
        Size target;
        ImageContentMode mode;
        ImageRequestResizeMode resize;
        Size expected;
    };
    // Fill takes the larger scale and fit the smaller. For 4000 x 3000 into 244 x 244, fill uses
    // 244/3000 and gives 325 x 244, while fit uses 244/4000 and gives 244 x 183. A scale above 1,
    // as for 8000 x 8000, leaves the source size, and so does the resize mode None whatever the
    // target.
    std::vector<Case> cases {
        { { 4000, 3000 }, { 244, 244 }, ImageContentMode::AspectFill, ImageRequestResizeMode::Fast, { 325, 244 } },
        { { 4000, 3000 }, { 244, 244 }, ImageContentMode::AspectFit, ImageRequestResizeMode::Fast, { 244, 183 } },
        { { 3000, 4000 }, { 244, 244 }, ImageContentMode::AspectFill, ImageRequestResizeMode::Exact, { 244, 325 } },
        { { 4000, 3000 }, { 8000, 8000 }, ImageContentMode::AspectFill, ImageRequestResizeMode::Fast, { 4000, 3000 } },
        { { 4000, 3000 }, ImageManager::kMaximumSize, ImageContentMode::AspectFit, ImageRequestResizeMode::Fast, { 4000, 3000 } },
        { { 4000, 3000 }, { 100, 100 }, ImageContentMode::AspectFit, ImageRequestResizeMode::None, { 4000, 3000 } },
        { { 3000, 1000 }, { 2484, 828 }, ImageContentMode::AspectFill, ImageRequestResizeMode::Fast, { 2484, 828 } },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::to_string(testCase.source.width) + "x" + std::to_string(testCase.source.height) + " -> " + std::to_string(testCase.target.width));
        EXPECT_EQ(ImageManager::targetPixelSize(testCase.source, testCase.target, testCase.mode, testCase.resize), testCase.expected);
    }
}

TEST_F(ImageRequests, AnOpportunisticRequestDeliversADegradedImageThenTheFinalOneOnMain)
{
    auto asset = assetFor(createAsset(writeFixture("big.jpg", makeJpeg(4000, 3000))));
    ImageRequestID id = requestImage(*asset, { 244, 244 }, ImageContentMode::AspectFill);
    EXPECT_NE(id, kInvalidImageRequestID);
    // Waiting for two answers and then settling makes the exact count below meaningful: a third
    // answer would have arrived by then.
    ASSERT_TRUE(runMainUntil([&] { return deliveries.size() == 2; }));
    settle();
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_TRUE(deliveries[0].info.degraded);
    EXPECT_FALSE(deliveries[1].info.degraded);
    Size final = deliveries[1].image->pixelSize();
    // Covering the target means that the shorter side reaches 244. The size is held between
    // bounds, and the ratio has a small tolerance because whole pixels distort it slightly:
    // 325/244 is 1.332, not 1.333.
    EXPECT_GE(std::min(final.width, final.height), 244);
    EXPECT_LE(final.width, 4000);
    EXPECT_NEAR(final.width / final.height, 4.0 / 3.0, 0.01);
    EXPECT_LT(deliveries[0].image->pixelSize().width, final.width);
    // Both answers must carry the identifier that the request returned, so a caller can match a
    // late answer to its request.
    for (const auto& delivery : deliveries) {
        EXPECT_TRUE(delivery.onMain);
        EXPECT_EQ(delivery.info.requestID, id);
    }
}

TEST_F(ImageRequests, AVideosPictureIsItsUprightFirstFrameKeptInTheCache)
{
    std::string path = folder + "/turned.mov";
    // The frames are stored as 64 x 48 with a turn of 90 degrees, so the upright picture is 48 x
    // 64.
    writeMovie(path, 64, 48, 10, 5, {}, 90);
    auto video = assetFor(createAsset(path, true));
    ImageRequestOptions highQuality;
    highQuality.deliveryMode = ImageRequestDeliveryMode::HighQualityFormat;
    requestImage(*video, ImageManager::kMaximumSize, ImageContentMode::AspectFit, highQuality);
    ASSERT_TRUE(runMainUntil([&] { return deliveries.size() == 1; }));
    ASSERT_TRUE(deliveries[0].image) << (deliveries[0].info.error ? deliveries[0].info.error->toString() : "");
    EXPECT_EQ(deliveries[0].image->pixelSize(), (Size { 48, 64 }));
    // A single request leaves two files in the folder, because the full-size first frame is kept
    // as well as the small copy.
    size_t cached = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(configuration.rootPath + "/thumbnails"))
        ++cached;
    EXPECT_EQ(cached, 2u) << "a poster and a thumbnail";
    // The default options give two answers, so the total goes from one to three. Covering 12 x 12
    // from 48 x 64 takes the larger scale, 12/48, which gives 12 x 16.
    requestImage(*video, { 12, 12 }, ImageContentMode::AspectFill);
    ASSERT_TRUE(runMainUntil([&] { return deliveries.size() == 3; }));
    EXPECT_TRUE(deliveries[1].info.degraded);
    EXPECT_EQ(deliveries[2].image->pixelSize(), (Size { 12, 16 }));
}

TEST_F(ImageRequests, AGridOfVideosReadsOneFirstFrameAtATimeAndKeepsASharpThumbnail)
{
    // Each video's picture needs its first frame read by a decoder; a grid asks for a
    // screenful at once, and a decoder per cell would hold all their frames at once.
    std::vector<std::shared_ptr<const PhotoAsset>> videos;
    for (int i = 0; i < 6; ++i) {
        const std::string path = folder + "/clip" + std::to_string(i) + ".mp4";
        writeMovie(path, 1280, 720, 10, 3);
        videos.push_back(assetFor(createAsset(path, true)));
    }
    for (const auto& video : videos)
        requestImage(*video, { 370, 370 }, ImageContentMode::AspectFill);
    // Only final answers are counted. Degraded ones from different videos may come in between, so
    // the total number of deliveries says nothing about whether all six videos are done.
    ASSERT_TRUE(runMainUntil([&] { return std::count_if(deliveries.begin(), deliveries.end(), [](const auto& d) { return !d.info.degraded; }) == 6; }));
    for (const auto& delivery : deliveries) {
        if (delivery.info.degraded)
            continue;
        ASSERT_TRUE(delivery.image) << (delivery.info.error ? delivery.info.error->toString() : "");
        // The height decides the scale: 370/720 of 1280 is 657.8, rounded to 658.
        EXPECT_EQ(delivery.image->pixelSize(), (Size { 658, 370 }));
    }
    // Exactly one means that a decoder was opened, and that no two were open at the same moment
    // although six videos were waiting.
    EXPECT_EQ(manager->workPeaks().posterDecoders, 1u);
    EXPECT_LE(manager->workPeaks().pictureJobs, ImageManager::kPictureJobs);

    // The kept small copy covers a square cell at the phone's scale (370 pixels), so
    // the next requests are served from it rather than from the video.
    for (const auto& entry : std::filesystem::directory_iterator(configuration.rootPath + "/thumbnails")) {
        // Posters share the folder with the small copies and are told apart by their name alone;
        // their size is not the one checked here.
        if (entry.path().string().find("-poster") != std::string::npos)
            continue;
        auto kept = Image::fromFile(entry.path().string());
        ASSERT_FALSE(kept.isError());
        EXPECT_EQ(kept.value()->pixelSize(), (Size { 711, 400 })) << entry.path();
    }

    // Larger than the small copies: served from the kept posters, no decoder opened.
    manager = ImageManager::create();
    // The earlier answers would otherwise satisfy the count of six at once. The manager is new as
    // well, so its work peaks speak only of the requests that follow.
    deliveries.clear();
    for (const auto& video : videos)
        requestImage(*video, { 1280, 720 }, ImageContentMode::AspectFit);
    ASSERT_TRUE(runMainUntil([&] { return std::count_if(deliveries.begin(), deliveries.end(), [](const auto& d) { return !d.info.degraded; }) == 6; }));
    for (const auto& delivery : deliveries) {
        if (!delivery.info.degraded) {
            EXPECT_EQ(delivery.image->pixelSize(), (Size { 1280, 720 }));
        }
    }
    // Zero shows that the posters on disk were enough, even for a manager that had not made them
    // itself.
    EXPECT_EQ(manager->workPeaks().posterDecoders, 0u);
}

// The 40 x 30 source is smaller than the first target, so covering 400 x 400 would need enlarging
// and the source size is kept. The second request fits 20 x 20 at half scale, giving 20 x 15.
TEST_F(ImageRequests, HighQualityAndFastRequestsAnswerOnceAndNeverEnlarge)
{
    auto asset = assetFor(createAsset(writeFixture("small.png", makePng(40, 30))));
    ImageRequestOptions highQuality;
    highQuality.deliveryMode = ImageRequestDeliveryMode::HighQualityFormat;
    requestImage(*asset, { 400, 400 }, ImageContentMode::AspectFill, highQuality);
    ImageRequestOptions fast;
    fast.deliveryMode = ImageRequestDeliveryMode::FastFormat;
    requestImage(*asset, { 20, 20 }, ImageContentMode::AspectFit, fast);
    // One answer is expected from each request. The settling afterwards would bring out a second
    // answer from either, such as a degraded one sent first.
    ASSERT_TRUE(runMainUntil([&] { return deliveries.size() == 2; }));
    settle();
    ASSERT_EQ(deliveries.size(), 2u);
    // The two requests may finish in either order, so their sizes are compared as a set.
    std::set<std::pair<double, double>> sizes;
    for (const auto& delivery : deliveries) {
        EXPECT_FALSE(delivery.info.degraded);
        sizes.insert({ delivery.image->pixelSize().width, delivery.image->pixelSize().height });
    }
    EXPECT_EQ(sizes, (std::set<std::pair<double, double>> { { 40, 30 }, { 20, 15 } }));
}

TEST_F(ImageRequests, ACancelledRequestNeverCompletes)
{
    auto asset = assetFor(createAsset(writeFixture("photo.jpg", makeJpeg(800, 600))));
    ImageRequestID cancelled = requestImage(*asset, { 100, 100 }, ImageContentMode::AspectFill);
    // The cancel comes before the main loop has run, so even a picture that is already finished
    // has not been handed over yet and must be dropped.
    manager->cancelImageRequest(cancelled);
    std::atomic<int> dataAnswers { 0 };
    ImageRequestID dataRequest = manager->requestImageDataAndOrientationForAsset(*asset, {}, [&](auto, const std::string&, int, const RequestInfo&) { ++dataAnswers; });
    manager->cancelImageRequest(dataRequest);
    settle();
    EXPECT_TRUE(deliveries.empty());
    EXPECT_EQ(dataAnswers, 0);
    manager->cancelImageRequest(12345); // unknown ids are ignored
}

TEST_F(ImageRequests, ImageDataComesWithTypeAndOrientationAndAVideoAnswersNilData)
{
    // Orientation 6 is a quarter turn: the file stores 80 x 60 pixels, and the asset reports the
    // upright 60 x 80. The data request must still give the stored bytes and the orientation
    // number, leaving the turning to the caller.
    auto bytes = makeJpeg(80, 60, { .orientation = 6 });
    auto photo = assetFor(createAsset(writeFixture("portrait.jpg", bytes)));
    EXPECT_EQ(photo->pixelWidth, 60);
    EXPECT_EQ(photo->pixelHeight, 80);
    std::string moviePath = folder + "/clip.mov";
    writeMovie(moviePath, 32, 16, 10, 5);
    auto video = assetFor(createAsset(moviePath, true));

    struct Answer {
        std::optional<std::vector<uint8_t>> data;
        std::string type;
        int orientation;
        bool onMain;
    };
    std::vector<Answer> answers;
    auto handler = [&](std::optional<std::vector<uint8_t>> data, const std::string& type, int orientation, const RequestInfo&) {
        answers.push_back({ std::move(data), type, orientation, DispatchQueue::main()->isCurrent() });
    };
    // The second request waits for the first one's answer, which fixes the order of the answers:
    // the photo is at index 0 and the video at index 1.
    manager->requestImageDataAndOrientationForAsset(*photo, {}, handler);
    ASSERT_TRUE(runMainUntil([&] { return answers.size() == 1; }));
    manager->requestImageDataAndOrientationForAsset(*video, {}, handler);
    ASSERT_TRUE(runMainUntil([&] { return answers.size() == 2; }));
    settle();
    ASSERT_EQ(answers.size(), 2u);
    // Equality with the fixture proves that the file's own bytes are delivered, with no decoding
    // and encoding in between.
    EXPECT_EQ(answers[0].data, bytes);
    EXPECT_EQ(answers[0].type, "public.jpeg");
    EXPECT_EQ(answers[0].orientation, 6);
    EXPECT_TRUE(answers[0].onMain);
    // A video is answered with empty data rather than with silence, so a caller waiting for its
    // handler is not left hanging.
    EXPECT_FALSE(answers[1].data.has_value());
}

TEST_F(ImageRequests, AVideoRequestGivesAPlayableAssetOnALibraryQueue)
{
    std::string path = folder + "/fast.mov";
    // 60 frames at 120 a second last 0.5 seconds. That rate also earns the high frame rate
    // subtype, and the turn of 90 degrees swaps 32 x 24 to 24 x 32.
    writeMovie(path, 32, 24, 120, 60, {}, 90);
    auto video = assetFor(createAsset(path, true));
    EXPECT_EQ(video->pixelWidth, 24);
    EXPECT_EQ(video->pixelHeight, 32);
    EXPECT_NE(video->mediaSubtypes & AssetMediaSubtype::VideoHighFrameRate, 0u);

    // A promise can be set only once; a second call of the handler would throw.
    std::promise<std::pair<std::shared_ptr<Asset>, bool>> delivered;
    VideoRequestOptions options;
    options.version = VideoRequestVersion::Original;
    manager->requestAVAssetForVideo(*video, options, [&](std::shared_ptr<Asset> media, const RequestInfo&) {
        delivered.set_value({ media, DispatchQueue::currentLabel() == "com.tovanique.photos.callbacks" });
    });
    // This blocks the main thread without running its loop. It returns only because the handler is
    // called on another queue; an answer sent to the main queue would never arrive.
    auto [media, onLibraryQueue] = delivered.get_future().get();
    ASSERT_TRUE(media);
    EXPECT_TRUE(onLibraryQueue);
    ASSERT_FALSE(media->load().isError());
    EXPECT_NEAR(media->duration().seconds(), 0.5, 0.05);
}

TEST_F(ImageRequests, PlayerItemAndExportSessionRequestsWrapTheVideosMediaAsset)
{
    std::string path = folder + "/clip.mov";
    writeMovie(path, 32, 24, 30, 15);
    auto video = assetFor(createAsset(path, true));
    std::promise<std::shared_ptr<PlayerItem>> item;
    manager->requestPlayerItemForVideo(*video, {}, [&](std::shared_ptr<PlayerItem> playerItem, const RequestInfo&) { item.set_value(playerItem); });
    auto playerItem = item.get_future().get();
    ASSERT_TRUE(playerItem);
    // Unlike the request itself, the item's readiness is awaited with the main loop running,
    // because a new item may still have the status Unknown.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return playerItem->status() != PlayerItemStatus::Unknown; }));
    EXPECT_EQ(playerItem->status(), PlayerItemStatus::ReadyToPlay);
    EXPECT_NEAR(playerItem->duration().seconds(), 0.5, 0.05);

    struct Answer {
        std::shared_ptr<AssetExportSession> session;
        bool failed;
    };
    // Turns the asynchronous request into a plain call with a promise of its own each time. It
    // keeps the error flag beside the session, since a missing session alone doesn't say whether
    // the request failed.
    auto exportFor = [&](const PhotoAsset& asset, const std::string& preset) {
        std::promise<Answer> answer;
        manager->requestExportSessionForVideo(asset, {}, preset, [&](std::shared_ptr<AssetExportSession> session, const RequestInfo& info) {
            answer.set_value({ session, info.error.has_value() });
        });
        return answer.get_future().get();
    };
    auto passthrough = exportFor(*video, kAssetExportPresetPassthrough);
    ASSERT_TRUE(passthrough.session);
    EXPECT_EQ(passthrough.session->presetName(), kAssetExportPresetPassthrough);
    // A 32 x 24 video has no 1920 x 1080 preset: no session, but no error either.
    auto large = exportFor(*video, kAssetExportPreset1920x1080);
    // A caller has to test the session itself: here it is null while the request reports no error.
    EXPECT_FALSE(large.session);
    EXPECT_FALSE(large.failed);
}

// Adds a video whose original is only in the cloud. Its handlers run away from the test's thread,
// so what they record is shared under a mutex, which the waiting conditions take too.
class CloudRequests : public ImageRequests {
protected:
    void SetUp() override
    {
        PhotoLibraryTest::SetUp();
        openLibrary();
        std::string path = folder + "/cloud.mov";
        writeMovie(path, 32, 24, 10, 10);
        identifier = createAsset(path, true);
        // The name is set after the import, so the video first comes in as an ordinary local file.
        // The tests then open the library again, and this second opening is the one that sees the
        // name.
        configuration.cloudOnlyOriginalFilenames = { "CLOUD.MOV" };
    }

    struct Outcome {
        std::shared_ptr<Asset> media;
        RequestInfo info;
    };
    std::string identifier;
    std::mutex mutex;
    std::vector<double> progress;
    std::vector<std::optional<Error>> progressErrors;
    std::optional<Outcome> outcome;

    void requestVideo(bool network)
    {
        VideoRequestOptions options;
        options.networkAccessAllowed = network;
        // Each call adds one entry to both lists, so a value and its error share an index. The
        // flag passed by reference is left alone, and the download goes on.
        options.progressHandler = [this](double value, const std::optional<Error>& error, bool&, const RequestInfo&) {
            std::lock_guard lock(mutex);
            progress.push_back(value);
            progressErrors.push_back(error);
        };
        manager->requestAVAssetForVideo(*assetFor(identifier), options, [this](std::shared_ptr<Asset> media, const RequestInfo& info) {
            std::lock_guard lock(mutex);
            outcome = Outcome { media, info };
        });
    }
    bool finished()
    {
        std::lock_guard lock(mutex);
        return outcome.has_value();
    }
    // Moves virtual time in quarter steps of the download until it ends.
    void runDownload()
    {
        // Each step moves the clock by a quarter and then waits for that step's report before
        // moving on: step 0 needs one entry, step 1 needs two. Without the wait the clock could
        // run ahead of the reports. Four steps complete a download; the limit of eight ends the
        // loop if nothing finishes.
        for (int step = 0; step < 8 && !finished(); ++step) {
            RunLoop::main().advance(configuration.cloudDownloadSeconds / 4);
            RunLoop::main().runUntil([&] {
                std::lock_guard lock(mutex);
                return outcome.has_value() || progress.size() > static_cast<size_t>(step);
            },
                5);
        }
        ASSERT_TRUE(runMainUntil([&] { return finished(); }));
    }
};

TEST_F(CloudRequests, WithoutNetworkAccessACloudOnlyVideoFailsWithTheInCloudMarker)
{
    openLibrary();
    requestVideo(false);
    ASSERT_TRUE(runMainUntil([&] { return finished(); }));
    // The marker tells a caller that the video exists and could be fetched with network access. No
    // progress is reported, since no download was started.
    EXPECT_FALSE(outcome->media);
    EXPECT_TRUE(outcome->info.inCloud);
    EXPECT_TRUE(progress.empty());
}

TEST_F(CloudRequests, WithNetworkAccessACloudOnlyVideoDownloadsWithProgress)
{
    openLibrary();
    auto before = assetFor(identifier);
    // The original is absent from the media folder before the request and present after it, so the
    // download puts the file into the library and doesn't just lend it to this request.
    EXPECT_FALSE(std::filesystem::exists(configuration.rootPath + "/media/" + before->record().storedFilename));
    requestVideo(true);
    // Settling lets the queues work but leaves virtual time where it is, so the download can start
    // and yet not end.
    settle();
    EXPECT_FALSE(finished()) << "the download takes the configured time";
    runDownload();
    EXPECT_EQ(progress, (std::vector<double> { 0.25, 0.5, 0.75, 1.0 }));
    ASSERT_TRUE(outcome->media);
    EXPECT_FALSE(outcome->info.error);
    ASSERT_FALSE(outcome->media->load().isError());
    EXPECT_NEAR(outcome->media->duration().seconds(), 1.0, 0.05);
    EXPECT_TRUE(std::filesystem::exists(configuration.rootPath + "/media/" + before->record().storedFilename));
}

TEST_F(CloudRequests, AFailingDownloadEndsWithTheCloudError)
{
    // Set before the library is opened again, so that the opened library works with it.
    configuration.cloudDownloadsFail = true;
    openLibrary();
    requestVideo(true);
    runDownload();
    EXPECT_FALSE(outcome->media);
    ASSERT_TRUE(outcome->info.error);
    EXPECT_EQ(outcome->info.error->domain, kCloudPhotoLibraryErrorDomain);
    // The failure is told twice: in the last call of the progress handler and in the final answer.
    // A caller may listen to either.
    ASSERT_FALSE(progressErrors.empty());
    ASSERT_TRUE(progressErrors.back());
    EXPECT_EQ(progressErrors.back()->domain, kCloudPhotoLibraryErrorDomain);
}

} // namespace
} // namespace tov::test
