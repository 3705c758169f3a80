/*
 * Runs the split queue on clips imported into a test photo library and checks event order, files,
 * names and failures. A model describes one segment; the queue takes a list of them and works
 * through it in order, while the exporter reports to RecordingSplitObserver on the main thread.
 * When the list is done a notification is posted, and runUntilDrained waits for it before the
 * recorded events and the documents folder are checked. Naming, time ranges and settings are
 * tested separately through static functions, without a queue.
 */
#include "compression/engine/tests/DriverTestSupport.h"
#include "platform/media/tests/MediaProbe.h"
#include "platform/media/tests/SampleReading.h"

#include "compression/engine/ZKCompressAssetOperationEocuQueue.h"
#include "editing/engine/ZKAssetModelSplitVideoEmslUtil.h"
#include "editing/engine/ZKSplitAssetOperationDoesQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/MediaConstants.h"

#include <filesystem>
#include <thread>

using namespace drivers_test;
using Exporter = ZKAssetModelSplitVideoEmslUtil;

namespace {

// One observer call as it was seen. The model, path and size are filled in for End alone.
struct SplitEvent {
    enum Kind {
        Start,
        Progress,
        End,
        Failed,
    };
    Kind kind;
    std::shared_ptr<ZKAssetEmslModel> model;
    std::string destFilePath;
    uint64_t afterRealFileSize { 0 };
};

class RecordingSplitObserver : public ZKAssetModelSplitVideoEmslUtilObserver {
public:
    std::vector<SplitEvent> events;
    int offMainCalls { 0 };

    void assetModelSplitDidStart(const std::shared_ptr<Exporter>&) override { record({ SplitEvent::Start }); }
    void assetModelSplitWithProgress(const std::shared_ptr<Exporter>&, float) override { record({ SplitEvent::Progress }); }
    void assetModelSplitDidEnd(const std::shared_ptr<Exporter>&, const std::shared_ptr<ZKAssetEmslModel>& model) override
    {
        // Path and size are copied at this moment, so the checks see what an observer could read
        // during the call, even if the model changes afterwards.
        record({ SplitEvent::End, model, model->destFilePath, model->afterRealFileSize });
    }
    void assetModelSplitDidEndFailed(const std::shared_ptr<Exporter>&) override { record({ SplitEvent::Failed }); }

    // How many progress calls arrive depends on timing, so they are left out wherever a test
    // compares the exact sequence.
    std::vector<SplitEvent::Kind> kindsWithoutProgress() const
    {
        std::vector<SplitEvent::Kind> kinds;
        for (const auto& e : events) {
            if (e.kind != SplitEvent::Progress)
                kinds.push_back(e.kind);
        }
        return kinds;
    }
    // Per segment: one start, progress, then exactly one end or failure.
    void expectProgressOnlyBetweenStartAndEnd() const
    {
        bool open = false;
        for (const auto& e : events) {
            if (e.kind == SplitEvent::Start) {
                EXPECT_FALSE(open) << "a start before the previous segment ended";
                open = true;
            } else if (e.kind == SplitEvent::Progress) {
                EXPECT_TRUE(open) << "progress outside a segment";
            } else {
                // End and Failed both close the segment. A Failed without a Start passes too, as
                // happens for a model that is refused before it starts.
                open = false;
            }
        }
    }

private:
    // Wrong-thread calls are only counted here; runUntilDrained checks that the count stayed zero.
    void record(SplitEvent event)
    {
        if (!tov::DispatchQueue::main()->isCurrent())
            ++offMainCalls;
        events.push_back(std::move(event));
    }
};

class ZKSplitAssetOperationDoesQueueTest : public DriverTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the library and folders the tests use come from it.
        DriverTest::SetUp();
        exporter->addObserver(observer);
        exporter->setTipPresenter([this](const std::string& text) { tips.push_back(text); });
        // The split queue announces its drain under the compress queue's notification name, so
        // that is the name to listen for.
        drained = tov::NotificationCenter::defaultCenter()->addObserverForName(ZKCompressAssetOperationEocuQueue::kImportPhotosDoneNotification,
            nullptr, [this](const tov::Notification&) { ++drainNotifications; });
    }

    // Until the queue has drained and its notification arrived; cloud downloads move on
    // the virtual clock.
    void runUntilDrained(int expectedNotifications = 1)
    {
        // Both conditions are needed: the notification could arrive while an operation is still
        // counted, or the queue be empty before the notification has been delivered.
        advanceUntil([&] { return drainNotifications >= expectedNotifications && queue->operationCount() == 0; }, 0.25, 400);
        drainMain();
        // Workers may still post to the main loop, so it is drained again after them. An extra
        // notification would then break the exact count, which is a running total: a second run in
        // the same test expects 2.
        tov::test::waitForWorkers();
        drainMain();
        EXPECT_EQ(drainNotifications, expectedNotifications);
        EXPECT_EQ(observer->offMainCalls, 0);
    }

    // Begin and length are in seconds. The bit rate has to be above zero, or the segment fails
    // without a start.
    std::shared_ptr<ZKAssetEmslModel> segment(std::shared_ptr<const tov::PhotoAsset> asset, float begin, double length, tov::Size size = { 96, 54 })
    {
        auto model = ZKAssetEmslModel::modelWithAsset(std::move(asset));
        model->afterVideoSize = size;
        model->afterBitRate = 400000;
        model->trimBeginTime = begin;
        model->trimDuration = length;
        return model;
    }

    // Members are initialised in the order they are declared, so exporter has to stay above queue,
    // whose initialiser uses it.
    std::shared_ptr<Exporter> exporter = Exporter::create();
    std::shared_ptr<ZKSplitAssetOperationDoesQueue> queue = ZKSplitAssetOperationDoesQueue::create(exporter);
    std::shared_ptr<RecordingSplitObserver> observer = std::make_shared<RecordingSplitObserver>();
    std::vector<std::string> tips;
    tov::ObserverToken drained;
    int drainNotifications { 0 };
};

using Kind = SplitEvent::Kind;

} // namespace

// The pure parts of a split, which need neither a library nor a file.
TEST(ZKAssetModelSplitVideoEmslUtil, NamesRangesAndSettings)
{
    struct Name {
        std::string original;
        int64_t index;
        std::string expected;
    };
    // The name loses its folders and its last extension only, then gets index + 1, so index 2
    // gives _3. Where nothing usable is left, Video takes its place.
    for (const auto& c : { Name { "IMG_0001.MOV", 0, "IMG_0001_1.mp4" }, Name { "IMG_0001.MOV", 2, "IMG_0001_3.mp4" },
             Name { "trip.final.mov", 0, "trip.final_1.mp4" }, Name { "../../x.mov", 1, "x_2.mp4" }, Name { "", 0, "Video_1.mp4" },
             Name { "..", 0, "Video_1.mp4" }, Name { "clip", 4, "clip_5.mp4" } }) {
        SCOPED_TRACE(c.original);
        EXPECT_EQ(Exporter::segmentFileName(c.original, c.index), c.expected);
    }

    auto range = Exporter::segmentTimeRange(10, 5, 600);
    EXPECT_EQ(range.start.value, 6000);
    EXPECT_EQ(range.duration.value, 3000);
    EXPECT_EQ(range.start.timescale, 600);
    // Cuts at awkward times still tile: each segment starts where the previous ended.
    const double cuts[] = { 0, 1.0 / 3, 2.7183, 5.55555, 7.9 };
    for (int32_t timescale : { 600, 1000, 90000, 44100 }) {
        // Each step compares the two segments that meet at cut i, so it needs a neighbour on both
        // sides.
        for (size_t i = 1; i + 1 < std::size(cuts); ++i) {
            auto before = Exporter::segmentTimeRange(cuts[i - 1], cuts[i] - cuts[i - 1], timescale);
            auto after = Exporter::segmentTimeRange(cuts[i], cuts[i + 1] - cuts[i], timescale);
            EXPECT_EQ(before.end(), after.start) << timescale << " at cut " << i;
        }
    }

    struct Rate {
        uint64_t bitRate;
        int64_t expected;
    };
    auto model = ZKAssetEmslModel::create();
    model->afterVideoSize = { 640, 360 };
    // The encoder is given 80 % of the model's bit rate with the fraction dropped: 1000001 gives
    // 800000.8 and so 800000.
    for (auto [bitRate, expected] : { Rate { 2000000, 1600000 }, Rate { 1000001, 800000 }, Rate { 5, 4 } }) {
        model->afterBitRate = bitRate;
        auto settings = Exporter::videoSettingsForModel(*model);
        EXPECT_EQ(settings.compressionProperties.averageBitRate, expected);
        EXPECT_EQ(settings.codec, tov::kVideoCodecTypeH264);
        EXPECT_EQ(settings.compressionProperties.profileLevel, tov::kProfileLevelH264BaselineAutoLevel);
        ASSERT_TRUE(settings.colorProperties);
        EXPECT_EQ(settings.colorProperties->transferFunction, tov::kTransferFunctionITU_R_709_2);
        EXPECT_EQ(settings.width, 640);
        EXPECT_EQ(settings.height, 360);
    }
    // The extension is matched in capitals too, and an unknown one falls back to MP4.
    EXPECT_EQ(Exporter::fileTypeFromFileExtension("MOV"), tov::kFileTypeQuickTimeMovie);
    EXPECT_EQ(Exporter::fileTypeFromFileExtension("xyz"), tov::kFileTypeMPEG4);
}

// The segments join exactly at 3 s and 6 s, so any overlap or gap shows in the frame numbers.
TEST_F(ZKSplitAssetOperationDoesQueueTest, SegmentsTileTheVideoIntoNumberedFiles)
{
    tov::test::ClipSpec spec;
    spec.width = 160;
    spec.height = 90;
    spec.seconds = 7.9;
    spec.frameNumber = true;
    spec.audioChannels = { 2 };
    auto asset = importClip("IMG_0001.MOV", spec);
    // keepSpatialAudio on a stereo source still gets stereo AAC.
    std::vector<std::shared_ptr<ZKAssetEmslModel>> models { segment(asset, 0, 3, { 160, 90 }), segment(asset, 3, 3, { 160, 90 }),
        segment(asset, 6, 1.9, { 160, 90 }) };
    for (auto& model : models)
        model->keepSpatialAudio = true;
    queue->importPHCAssetModel(models);
    runUntilDrained();

    // Segments run strictly one after another: none starts before the one ahead of it has ended.
    EXPECT_EQ(observer->kindsWithoutProgress(), (std::vector<Kind> { Kind::Start, Kind::End, Kind::Start, Kind::End, Kind::Start, Kind::End }));
    observer->expectProgressOnlyBetweenStartAndEnd();
    EXPECT_EQ(filesIn(documents()), (std::vector<std::string> { "IMG_0001_1.mp4", "IMG_0001_2.mp4", "IMG_0001_3.mp4" }));

    const double lengths[] = { 3, 3, 1.9 };
    // Carried on from file to file: 7.9 s at 30 per second hold 237 frames, split as 90, 90 and
    // 57.
    int nextFrame = 0;
    double soundSeconds = 0;
    size_t endIndex = 0;
    for (const auto& event : observer->events) {
        if (event.kind != Kind::End)
            continue;
        SCOPED_TRACE("segment " + std::to_string(endIndex + 1));
        ASSERT_LT(endIndex, models.size());
        EXPECT_EQ(event.model, models[endIndex]);
        EXPECT_EQ(event.destFilePath, documents() + "/IMG_0001_" + std::to_string(endIndex + 1) + ".mp4");
        EXPECT_EQ(event.afterRealFileSize, std::filesystem::file_size(event.destFilePath));
        auto info = tov::test::inspect(event.destFilePath);
        ASSERT_EQ(info.streams.size(), 2u);
        // Baseline, which x264 marks as its constrained form.
        EXPECT_EQ(info.streams[0].profile & 0xff, FF_PROFILE_H264_BASELINE);
        EXPECT_NEAR(info.streams[0].durationSeconds, lengths[endIndex], 1.0 / 30 + 1e-6);
        EXPECT_EQ(info.streams[1].channels, 2);
        EXPECT_NEAR(info.streams[1].durationSeconds, lengths[endIndex], 1024.0 / 44100 + 1e-6);
        soundSeconds += info.streams[1].durationSeconds;
        // The frame numbers run on across the cuts, without a gap or a repeat.
        auto pictures = tov::test::readPictures(tov::Asset::createWithURL(event.destFilePath));
        for (const auto& picture : pictures)
            EXPECT_EQ(tov::test::frameNumber(picture), nextFrame++) << "at " << picture.time;
        ++endIndex;
    }
    EXPECT_EQ(endIndex, 3u);
    EXPECT_EQ(nextFrame, 237);
    // Each of the three files may be off by one AAC packet of 1024 samples, hence three times that
    // for the sum.
    EXPECT_NEAR(soundSeconds, 7.9, 3 * 1024.0 / 44100);

    // Splitting again takes the first free names.
    observer->events.clear();
    queue->importPHCAssetModel({ segment(asset, 0, 1), segment(asset, 1, 1) });
    runUntilDrained(2);
    // A taken name gets (1) before its extension and the earlier files stay. The third segment was
    // not split again, so it has no second copy.
    EXPECT_EQ(filesIn(documents()), (std::vector<std::string> { "IMG_0001_1(1).mp4", "IMG_0001_1.mp4", "IMG_0001_2(1).mp4", "IMG_0001_2.mp4", "IMG_0001_3.mp4" }));
}

// Six segments, five of them failing in different ways, go through one queue; a failure must not
// stop those behind it.
TEST_F(ZKSplitAssetOperationDoesQueueTest, EverySegmentEndsOnceAndFailuresLeaveNoFile)
{
    auto good = importClip("good.mp4", [] {
        tov::test::ClipSpec spec;
        spec.seconds = 2;
        spec.audioChannels = { 2 };
        return spec;
    }());
    auto truncated = importClip("broken.mp4", [] {
        tov::test::ClipSpec spec;
        spec.seconds = 3;
        // The index at the front, so that the cut file still opens.
        spec.optimizeForNetworkUse = true;
        return spec;
    }());
    auto cloud = importClip("cloud.mp4");
    configuration.cloudOnlyOriginalFilenames = { "cloud.mp4" };
    configuration.cloudDownloadsFail = true;
    // The library is opened again under the changed configuration, and the assets are fetched anew
    // by identifier so that they belong to it.
    openLibrary();
    good = fetch(good->localIdentifier);
    truncated = fetch(truncated->localIdentifier);
    cloud = fetch(cloud->localIdentifier);
    // The library's own copy cut in half: it opens, but reading runs out of data.
    std::string stored = storedFile(*truncated);
    std::filesystem::resize_file(stored, std::filesystem::file_size(stored) / 2);

    auto skipped = segment(good, 0, 1);
    // Without a bit rate the segment is refused before any work, so no Start is reported for it.
    skipped->afterBitRate = 0;
    // The good clip lasts 2 s. A start at 2 or at 5 leaves nothing to export, while 1.5 with a
    // length of 2 still has the half second up to the end.
    std::vector<std::shared_ptr<ZKAssetEmslModel>> models { skipped, segment(cloud, 0, 1), segment(truncated, 0, 3), segment(good, 2, 1),
        segment(good, 5, 1), segment(good, 1.5, 2) };
    queue->importPHCAssetModel(models);
    runUntilDrained();

    EXPECT_EQ(observer->kindsWithoutProgress(), (std::vector<Kind> {
                                                    Kind::Failed, // no bit rate: no start
                                                    Kind::Start, Kind::Failed, // the library gave no video
                                                    Kind::Start, Kind::Failed, // truncated
                                                    Kind::Start, Kind::Failed, // starts at the end
                                                    Kind::Start, Kind::Failed, // starts past the end
                                                    Kind::Start, Kind::End, // runs past the end: cut there
                                                }));
    observer->expectProgressOnlyBetweenStartAndEnd();
    // Five segments fail, yet the tip is presented just once.
    EXPECT_EQ(tips, std::vector<std::string> { "Failed" });
    EXPECT_EQ(skipped->destFilePath, "");
    // The number is the segment's position in the list, so failed segments use theirs up: the only
    // survivor is the sixth. No partial file of the others remains.
    EXPECT_EQ(filesIn(documents()), std::vector<std::string> { "good_6.mp4" });
    EXPECT_NEAR(tov::test::inspect(documents() + "/good_6.mp4").streams[0].durationSeconds, 0.5, 1.0 / 30 + 1e-6);

    // A run where every segment fails still announces its drain, once.
    observer->events.clear();
    // The first starts at 9 s of a 2 s clip and fails after its Start; the second has no bit rate
    // and fails without one.
    queue->importPHCAssetModel({ segment(good, 9, 1), skipped });
    runUntilDrained(2);
    EXPECT_EQ(observer->kindsWithoutProgress(), (std::vector<Kind> { Kind::Start, Kind::Failed, Kind::Failed }));
}

// The split and compress drivers share their reporting; the tip presenter, which the
// report reads on main, is set there in both.
TEST(ZKAssetModelSplitVideoEmslUtilDeathTest, TheTipPresenterIsSetOnTheMainThreadOnly)
{
    // This style runs the test program afresh for the dying child instead of only forking, which
    // suits code that starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto exporter = Exporter::create();
    // The join keeps the child waiting until the other thread has made the call, so the process
    // cannot finish first.
    EXPECT_DEATH(std::thread([&] { exporter->setTipPresenter(nullptr); }).join(),
        "ZKAssetModelSplitVideoEmslUtil::setTipPresenter is main thread only and was called from another thread");
    // The call above died in the child process only, so here the same exporter accepts the call on
    // the main thread, null included.
    exporter->setTipPresenter(nullptr);
}
