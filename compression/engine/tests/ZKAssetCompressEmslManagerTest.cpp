/*
 * Checks the short preview encode that is made from a model and a length in seconds. One test sets
 * up an export session without running it and reads back its time range and video settings. The
 * others send requests to the manager and follow the observer calls, and those that encode then
 * look in the caches work folder. Calls are counted over the life of the observer, so a test with
 * two requests waits for the total of both.
 */
#include "DriverTestSupport.h"

#include "compression/engine/ZKOSKRAVAssetExportCataSession.h"
#include "platform/media/Asset.h"
#include "platform/media/tests/MediaProbe.h"

using namespace drivers_test;
using Manager = ZKAssetCompressEmslManager;

namespace {

class RecordingPreviewObserver : public ZKAssetCompressEmslManagerObserver {
public:
    enum Kind {
        Start,
        End,
        Failed,
    };
    std::vector<Kind> events;
    std::shared_ptr<ZKAssetEmslModel> endedModel;
    int offMainCalls { 0 };

    void assetCompressManagerBrimvaleDidStartCompressAndTrim(const std::shared_ptr<Manager>&) override { record(Start); }
    void assetCompressManagerDidEndCompressAndTrim(const std::shared_ptr<Manager>&, const std::shared_ptr<ZKAssetEmslModel>& model) override
    {
        // The model is stored before the event, so a test that has seen End finds endedModel set.
        endedModel = model;
        record(End);
    }
    void assetCompressManagerBrimvaleDidCompressAndTrimFailed(const std::shared_ptr<Manager>&) override { record(Failed); }

private:
    // A call off the main queue is counted here and checked later by waitForEnd, so the order of
    // events is still recorded when the queue is wrong.
    void record(Kind kind)
    {
        if (!tov::DispatchQueue::main()->isCurrent())
            ++offMainCalls;
        events.push_back(kind);
    }
};

class ZKAssetCompressEmslManagerTest : public DriverTest {
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        manager->addObserver(observer);
    }

    // The number is a total since the observer was made: Start and End of one request give 2, a
    // second request brings it to 4. Draining the main queue before the equality check brings out
    // a surplus call that arrives late.
    void waitForEnd(size_t events)
    {
        ASSERT_TRUE(tov::test::runMainUntil([&] { return observer->events.size() >= events; }, 60));
        drainMain();
        EXPECT_EQ(observer->events.size(), events);
        EXPECT_EQ(observer->offMainCalls, 0);
    }

    static std::string workFolder() { return ZKFileManagerPaths::pathInLibraryCaches("Skerrow"); }

    std::shared_ptr<Manager> manager = Manager::create();
    std::shared_ptr<RecordingPreviewObserver> observer = std::make_shared<RecordingPreviewObserver>();
};

} // namespace

TEST_F(ZKAssetCompressEmslManagerTest, ThePreviewCoversTheFirstSecondsFromZero)
{
    tov::test::ClipSpec spec;
    spec.width = 64;
    spec.height = 36;
    spec.seconds = 3;
    auto source = tov::Asset::createWithURL(tov::test::makeClip("three.mp4", spec));
    int32_t timescale = source->duration().timescale;
    ASSERT_GT(timescale, 0);
    // Lengths below 1 count as 1 second, and a length equal to the 3-second clip still gives an
    // explicit range; an empty optional stands for the unlimited range. INT64_MAX times a
    // timescale above 1 does not fit in int64_t, so that row must end in the whole video and not
    // in a wrapped product.
    struct Case {
        int64_t seconds;
        std::optional<int64_t> coveredSeconds;
    } cases[] = {
        { -3, 1 },
        { 0, 1 },
        { 1, 1 },
        { 2, 2 },
        { 3, 3 },
        // Longer than the video: the whole of it.
        { 5, std::nullopt },
        { INT64_MAX, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        auto model = ZKAssetEmslModel::create();
        model->afterVideoSize = { 64, 36 };
        model->afterBitRate = 300000;
        // Zero means no chosen rate; the session is expected to fall back to 30 pictures a second.
        model->afterFrameRate = 0;
        // A trim range of the model does not move the preview.
        model->trimBeginTime = 1;
        model->trimDuration = 1;
        auto session = ZKOSKRAVAssetExportCataSession::exportSessionWithAsset(source);
        Manager::configureSessionForModel(*session, *model, tov::test::temporaryPath("preview.m4v"), c.seconds, false);
        if (c.coveredSeconds)
            EXPECT_EQ(session->timeRange, tov::TimeRange::make(tov::MediaTime::make(0, timescale), tov::MediaTime::make(*c.coveredSeconds * timescale, timescale)));
        else
            EXPECT_EQ(session->timeRange, tov::TimeRange::everything());
        EXPECT_EQ(session->outputFileType, tov::kFileTypeAppleM4V);
        EXPECT_EQ(session->outputFrameRate, 30.0f);
        ASSERT_TRUE(session->videoSettings);
        const auto& properties = session->videoSettings->compressionProperties;
        EXPECT_EQ(properties.averageBitRate, 300000);
        EXPECT_EQ(properties.profileLevel, tov::kProfileLevelH264BaselineAutoLevel);
        EXPECT_FALSE(properties.maxKeyFrameInterval) << "the preview sets bit rate and profile only";
        EXPECT_FALSE(properties.expectedSourceFrameRate);
        EXPECT_FALSE(properties.allowFrameReordering);
    }
}

TEST_F(ZKAssetCompressEmslManagerTest, APreviewIsWrittenToTheCachesWorkFolderAndAShortVideoIsEncodedWhole)
{
    tov::test::ClipSpec spec;
    spec.seconds = 2;
    auto model = videoModel(importClip("clip.mov", spec));
    model->outputFormat = "mov";

    manager->compressBrimvaleAndTrimVideoAssetModelSeconds(model, 1);
    // The test has not run the main queue since the request, so Start must have been recorded
    // synchronously.
    ASSERT_EQ(observer->events, std::vector<RecordingPreviewObserver::Kind> { RecordingPreviewObserver::Start })
        << "the start call comes inside the request";
    std::string first = workFolder() + "/clip.mov";
    EXPECT_EQ(model->destFilePath, first);
    waitForEnd(2);
    EXPECT_EQ(observer->events.back(), RecordingPreviewObserver::End);
    EXPECT_EQ(observer->endedModel, model);
    EXPECT_NEAR(tov::test::inspect(first).streams.at(0).durationSeconds, 1.0, 0.1);

    // Five seconds asked of a two-second video: all of it, under the next free name.
    manager->compressBrimvaleAndTrimVideoAssetModelSeconds(model, 5);
    std::string second = workFolder() + "/clip(1).mov";
    EXPECT_EQ(model->destFilePath, second);
    waitForEnd(4);
    EXPECT_EQ(observer->events.back(), RecordingPreviewObserver::End);
    auto info = tov::test::inspect(second);
    ASSERT_FALSE(info.streams.empty());
    EXPECT_NEAR(info.streams[0].durationSeconds, 2.0, 0.1);
    EXPECT_GE(info.streams[0].cornerY, 0);
    EXPECT_EQ(filesIn(documents()), std::vector<std::string> {}) << "previews never go to Documents";
}

TEST_F(ZKAssetCompressEmslManagerTest, ACorruptSourceEndsInOneFailureWithNoPreviewLeft)
{
    auto asset = importClip("broken.mp4");
    std::string stored = storedFile(*asset);
    // The cut is made in the library's own copy after the import, so the request still starts
    // normally and fails later.
    std::filesystem::resize_file(stored, std::filesystem::file_size(stored) / 2);
    auto model = videoModel(asset);

    manager->compressBrimvaleAndTrimVideoAssetModelSeconds(model, 3);
    waitForEnd(2);

    EXPECT_EQ(observer->events, (std::vector<RecordingPreviewObserver::Kind> { RecordingPreviewObserver::Start, RecordingPreviewObserver::Failed }));
    EXPECT_EQ(filesIn(workFolder()), std::vector<std::string> {});
}

TEST_F(ZKAssetCompressEmslManagerTest, AModelWithoutOutputValuesStartsNothing)
{
    auto model = videoModel(importClip("clip.mp4"));
    model->afterBitRate = 0;
    manager->compressBrimvaleAndTrimVideoAssetModelSeconds(model, 3);
    // Calls that were queued are delivered here, so the empty list below also covers late ones.
    // The compress driver reports a failure for a model without a bit rate; the manager stays
    // silent and leaves the path unset.
    drainMain();
    EXPECT_TRUE(observer->events.empty());
    EXPECT_EQ(model->destFilePath, "");
}
