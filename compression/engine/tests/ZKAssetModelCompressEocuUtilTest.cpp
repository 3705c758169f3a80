/*
 * Runs whole compress items through the driver, from the model to the file in Documents, and
 * checks the observer calls, the completion and what is left on disk. The fixture registers a
 * recording observer; a test starts an item, waits for its completion, drains the main queue and
 * then reads the events. An item that gets as far as its source reports Start and then End or
 * Failed, while one that cannot start reports just Failed. A test that runs several items has to
 * set the completion count back to 0 between them.
 */
#include "DriverTestSupport.h"

#include "platform/graphics/Image.h"
#include "platform/media/tests/MediaProbe.h"

#include <atomic>

using namespace drivers_test;
using Driver = ZKAssetModelCompressEocuUtil;
using Kind = CompressEvent::Kind;

namespace {

class ZKAssetModelCompressEocuUtilTest : public DriverTest {
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        driver->addObserver(observer);
    }

    void compressVideo(const std::shared_ptr<ZKAssetEmslModel>& model)
    {
        observer->watchedModel = model;
        // A YES adds 1 and a NO adds 100, so a final count of 1 proves a single completion with
        // YES; two calls or a NO give some other number.
        driver->compressVideoResourceComplete(model, [this](bool value) { completions += value ? 1 : 100; });
    }
    void compressImage(const std::shared_ptr<ZKAssetEmslModel>& model)
    {
        observer->watchedModel = model;
        driver->compressImageResourceComplete(model, [this](bool value) { completions += value ? 1 : 100; });
    }
    // Until the item's completion ran, then until every observer call it queued arrived.
    void waitForItem()
    {
        // Returns at once if the count is still above 0 from an earlier item, and the checks below
        // would then read the wrong item's events.
        ASSERT_TRUE(tov::test::runMainUntil([&] { return completions.load() > 0; }, 60));
        drainMain();
        EXPECT_EQ(completions.load(), 1) << "the completion runs exactly once, with YES";
        EXPECT_EQ(observer->offMainCalls, 0);
    }

    std::shared_ptr<Driver> driver = Driver::create();
    std::shared_ptr<RecordingCompressObserver> observer = std::make_shared<RecordingCompressObserver>();
    // Atomic because the completion may raise it on a thread other than main while the wait reads
    // it.
    std::atomic<int> completions { 0 };
};

} // namespace

TEST_F(ZKAssetModelCompressEocuUtilTest, AVideoIsWrittenToTheFirstFreeNameInDocumentsWithProgressOnMain)
{
    tov::test::ClipSpec spec;
    spec.seconds = 1;
    spec.audioChannels = { 2 };
    auto model = videoModel(importClip("clip.mov", spec));
    // A file of that name is there already and must survive.
    std::string taken = documents() + "/clip.mp4";
    tov::test::writeBytes(taken, { 1, 2, 3 });

    compressVideo(model);
    waitForItem();

    EXPECT_EQ(observer->kindsWithoutProgress(), (std::vector<Kind> { Kind::Start, Kind::End }));
    std::string expectedPath = documents() + "/clip(1).mp4";
    EXPECT_EQ(observer->events.front().destFilePath, expectedPath) << "the path is set before the start call";
    EXPECT_EQ(model->destFilePath, expectedPath);
    std::vector<float> progress;
    for (const auto& e : observer->events) {
        if (e.kind == Kind::Progress)
            progress.push_back(e.progress);
    }
    // Repeated values pass is_sorted; a step backwards does not.
    ASSERT_GE(progress.size(), 3u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 1.0f);
    EXPECT_EQ(observer->events.back().model, model);

    ASSERT_TRUE(std::filesystem::exists(expectedPath));
    EXPECT_EQ(model->afterRealFileSize, std::filesystem::file_size(expectedPath));
    EXPECT_EQ(fileBytes(taken), (std::vector<uint8_t> { 1, 2, 3 }));
    auto info = tov::test::inspect(expectedPath);
    ASSERT_EQ(info.streams.size(), 2u);
    EXPECT_EQ(info.streams[0].codec, AV_CODEC_ID_H264);
    EXPECT_EQ(info.streams[0].width, 64);
    EXPECT_EQ(info.streams[0].height, 36);
    EXPECT_GE(info.streams[0].cornerY, 0) << "the first picture decodes";
    EXPECT_NEAR(info.streams[0].durationSeconds, 1.0, 0.1);
    EXPECT_EQ(info.streams[1].codec, AV_CODEC_ID_AAC);
    EXPECT_EQ(info.streams[1].channels, 2);
    // The driver still holds the encoder of the finished item, so its status can be read here.
    EXPECT_EQ(driver->compressionEncoder()->status(), ZKOSKRAVAssetExportCataSession::StatusCompleted);
}

TEST_F(ZKAssetModelCompressEocuUtilTest, APhotoIsDrawnAtTheOutputSizeAndWrittenAsJpegOrPng)
{
    struct Case {
        // The leading bytes tell a JPEG from a PNG whatever the name says. photo.JPG must come out
        // with a lower-case extension, since the model's format is used and not the original
        // ending.
        const char* original;
        std::vector<uint8_t> bytes;
        const char* written;
        std::vector<uint8_t> magic;
    } cases[] = {
        { "photo.JPG", tov::test::makeJpeg(120, 90), "photo.jpg", { 0xFF, 0xD8, 0xFF } },
        { "shot.png", tov::test::makePng(120, 90), "shot.png", { 0x89, 'P', 'N', 'G' } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.original);
        completions = 0;
        observer->events.clear();
        auto model = ZKAssetEmslModel::modelWithAsset(importPhoto(c.original, c.bytes));
        // Taller than the source: filled and cropped, never distorted or letterboxed.
        model->afterVideoSize = { 90, 120 };
        model->compressionQuality = 0.5f;
        compressImage(model);
        waitForItem();

        EXPECT_EQ(observer->kindsWithoutProgress(), (std::vector<Kind> { Kind::Start, Kind::End }));
        EXPECT_EQ(observer->count(Kind::Progress), 0);
        std::string path = documents() + "/" + c.written;
        EXPECT_EQ(model->destFilePath, path);
        auto bytes = fileBytes(path);
        ASSERT_GE(bytes.size(), c.magic.size());
        EXPECT_TRUE(std::equal(c.magic.begin(), c.magic.end(), bytes.begin()));
        EXPECT_EQ(model->afterRealFileSize, bytes.size());
        auto image = tov::Image::fromData(bytes);
        ASSERT_FALSE(image.isError());
        // A 120x90 source that fills 90x120 is scaled by 4/3 to 160x120 and loses 70 columns, so
        // the result has exactly the size asked for.
        EXPECT_EQ(image.value()->pixelSize(), (tov::Size { 90, 120 }));
    }
}

TEST_F(ZKAssetModelCompressEocuUtilTest, ACorruptSourceEndsInOneFailureAndLeavesNothingInDocuments)
{
    auto asset = importClip("broken.mp4");
    // The library's copy loses its second half: the index survives, the pictures do not.
    std::string stored = storedFile(*asset);
    auto bytes = fileBytes(stored);
    ASSERT_GT(bytes.size(), 1000u);
    // Done after the import, so the asset is still found and the failure comes from reading the
    // file.
    std::filesystem::resize_file(stored, bytes.size() / 2);
    auto model = videoModel(asset);

    compressVideo(model);
    waitForItem();

    // The completion still got YES in waitForItem: it says that the item is over, and the Failed
    // call is what tells the result.
    EXPECT_EQ(observer->kindsWithoutProgress(), (std::vector<Kind> { Kind::Start, Kind::Failed }));
    EXPECT_EQ(filesIn(documents()), std::vector<std::string> {});
}

TEST_F(ZKAssetModelCompressEocuUtilTest, ItemsThatCannotStartEndInAFailureWithoutAStartOrAFile)
{
    auto clip = importClip("clip.mp4");
    auto photo = importPhoto("photo.jpg", tov::test::makeJpeg(32, 24));
    // change spoils one field of an otherwise complete model. The format with a path in it fails
    // because no output name can be built from it, which also keeps a file from landing outside
    // Documents.
    struct Case {
        const char* name;
        std::function<void(ZKAssetEmslModel&)> change;
        bool video;
    } cases[] = {
        { "video without output size", [](auto& m) { m.afterVideoSize = { 0, 36 }; }, true },
        { "video without bit rate", [](auto& m) { m.afterBitRate = 0; }, true },
        { "video with a path as its format", [](auto& m) { m.outputFormat = "../../mp4"; }, true },
        { "video model without an asset", [](auto& m) { m.asset = nullptr; }, true },
        { "photo without output size", [](auto& m) { m.afterVideoSize = { 90, 0 }; }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        completions = 0;
        observer->events.clear();
        auto model = c.video ? videoModel(clip) : ZKAssetEmslModel::modelWithAsset(photo);
        // A photo model starts with an empty output size, so one is set first; otherwise change
        // would not be the sole reason for the failure.
        if (!c.video)
            model->afterVideoSize = { 90, 120 };
        c.change(*model);
        if (c.video)
            compressVideo(model);
        else
            compressImage(model);
        waitForItem();
        EXPECT_EQ(observer->kindsWithoutProgress(), (std::vector<Kind> { Kind::Failed }));
        EXPECT_EQ(model->destFilePath, "");
    }
    completions = 0;
    observer->events.clear();
    driver->failResourceComplete([this](bool) { ++completions; });
    waitForItem();
    EXPECT_EQ(observer->kindsWithoutProgress(), (std::vector<Kind> { Kind::Failed }));
    EXPECT_EQ(filesIn(documents()), std::vector<std::string> {});
}

TEST_F(ZKAssetModelCompressEocuUtilTest, ASourceTheLibraryCannotGiveEndsInAFailureAndAVideoShowsTheFailedTip)
{
    auto asset = importClip("cloud.mp4");
    auto photoAsset = importPhoto("cloud.jpg", tov::test::makeJpeg(64, 48));
    configuration.cloudOnlyOriginalFilenames = { "cloud.mp4", "cloud.jpg" };
    configuration.cloudDownloadsFail = true;
    // Reopened so that the library takes up the cloud settings; the assets are then fetched again
    // by identifier instead of reusing the earlier ones.
    openLibrary();
    auto model = videoModel(fetch(asset->localIdentifier));
    std::vector<std::string> tips;
    driver->setTipPresenter([&](const std::string& text) { tips.push_back(text); });

    compressVideo(model);
    // The failing download needs the main loop to move forward in time. waitForItem then finds the
    // count already raised and just drains and checks.
    advanceUntil([&] { return completions.load() > 0; });
    waitForItem();

    EXPECT_EQ(observer->kindsWithoutProgress(), (std::vector<Kind> { Kind::Start, Kind::Failed }));
    EXPECT_EQ(tips, std::vector<std::string> { "Failed" });
    EXPECT_FALSE(driver->compressionEncoder());

    // A photo whose original never arrives ends the same way, without a tip.
    completions = 0;
    observer->events.clear();
    auto photo = ZKAssetEmslModel::modelWithAsset(fetch(photoAsset->localIdentifier));
    photo->afterVideoSize = { 32, 24 };
    compressImage(photo);
    advanceUntil([&] { return completions.load() > 0; });
    waitForItem();
    EXPECT_EQ(observer->kindsWithoutProgress(), (std::vector<Kind> { Kind::Start, Kind::Failed }));
    EXPECT_EQ(tips.size(), 1u);
    EXPECT_EQ(filesIn(documents()), std::vector<std::string> {});
}

TEST_F(ZKAssetModelCompressEocuUtilTest, ACancelDuringTheSourceFetchEndsTheItemAndNothingIsEncodedAfterwards)
{
    auto asset = importClip("cloud.mp4");
    configuration.cloudOnlyOriginalFilenames = { "cloud.mp4" };
    openLibrary();
    auto model = videoModel(fetch(asset->localIdentifier));

    compressVideo(model);
    // Waits for Start and no longer, so that the cancel lands while the source is still being
    // fetched.
    ASSERT_TRUE(tov::test::runMainUntil([&] { return observer->count(Kind::Start) == 1; }));
    driver->cancelRunningVideo();
    waitForItem();
    EXPECT_EQ(observer->kindsWithoutProgress(), (std::vector<Kind> { Kind::Start, Kind::Failed }));

    // The download would have finished by now; the video must not be encoded.
    for (int i = 0; i < 16; ++i)
        tov::RunLoop::main().advance(0.25);
    // The steps above moved the loop on by 16 × 0.25 = 4 seconds. A late source must add no event,
    // no encoder, no file and no second completion.
    drainMain();
    EXPECT_EQ(observer->kindsWithoutProgress(), (std::vector<Kind> { Kind::Start, Kind::Failed }));
    EXPECT_FALSE(driver->compressionEncoder());
    EXPECT_EQ(filesIn(documents()), std::vector<std::string> {});
    EXPECT_EQ(completions.load(), 1);
}

TEST_F(ZKAssetModelCompressEocuUtilTest, AnObserverFreedBeforeItsTurnIsSkippedAndOthersStillHearTheCall)
{
    // The first observer lets go of the second inside its call; the second's call is
    // already queued, and must not reach a freed object. A third, removed during the
    // call, still gets the call that was already queued for it.
    auto second = std::make_shared<RecordingCompressObserver>();
    auto third = std::make_shared<RecordingCompressObserver>();
    // A weak pointer, so the test itself does not keep the second observer alive.
    std::weak_ptr<RecordingCompressObserver> weakSecond = second;
    driver->addObserver(second);
    driver->addObserver(third);
    // The fixture's observer was added first, in SetUp, so its call runs before the two queued
    // behind it. On the later item this runs again with second already empty and third already
    // removed, which changes nothing.
    observer->onEvent = [&](const CompressEvent&) {
        second.reset();
        driver->removeObserver(third);
    };
    driver->failResourceComplete([this](bool) { ++completions; });
    waitForItem();
    EXPECT_EQ(observer->count(Kind::Failed), 1);
    // Expired means that the driver does not own its observers, so whoever adds one has to keep it
    // alive.
    EXPECT_TRUE(weakSecond.expired());
    EXPECT_EQ(third->count(Kind::Failed), 1);

    // Later items reach only the first.
    completions = 0;
    driver->failResourceComplete([this](bool) { ++completions; });
    waitForItem();
    // Events were not cleared in between, so 2 is one failure from each item.
    EXPECT_EQ(observer->count(Kind::Failed), 2);
    EXPECT_EQ(third->count(Kind::Failed), 1);
}
