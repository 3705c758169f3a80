/*
 * Exports short generated clips for real and checks the files written, the callbacks and the error
 * codes. A test prepares an item, startExport wraps it in a timeline, builds the composition and
 * begins the export, and waitFor drives the main loop and clock until the completion has come. The
 * callbacks write into a shared Outcome, which the test reads afterwards. Failures with code 1234
 * differ: their completion runs inside the start call, so there is nothing to wait for.
 */
#include "EngineTestSupport.h"
#include "platform/media/tests/MediaFixtures.h"
#include "platform/media/tests/MediaProbe.h"
#include "platform/media/tests/SampleReading.h"

#include "editing/engine/ZKCompositionEsecExporter.h"
#include "editing/engine/ZKCropVideoEsecItem.h"
#include "editing/overlays/ZKCompositionEsecBuilderFactory.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/testing/TestEnvironment.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

using namespace tov;

namespace {

// At timescale 600 a picture at 30 per second lasts exactly 20 units, so whole-frame cuts carry no
// rounding.
MediaTime seconds(double s) { return MediaTime::makeWithSeconds(s, 600); }

// Shared between the test and the two callbacks, which hold it by shared_ptr, so it outlives a
// test that returns early from a failed ASSERT.
struct Outcome {
    bool called { false };
    // Counted apart from called, so that a second completion shows up instead of looking like the
    // first.
    int calls { 0 };
    bool onMainThread { false };
    std::string url;
    std::optional<Error> error;
    std::vector<double> progress;
    // Starts true and is only ever and-ed with new results: one report from another thread leaves
    // it false for good.
    bool progressOnMainThread { true };
};

// Builds the item's composition with the builder of type and exports it to destination.
std::shared_ptr<ZKCompositionEsecExporter> startExport(const std::shared_ptr<ZKVideoEsecItem>& item, unsigned type, const std::string& destination,
    std::shared_ptr<Outcome> outcome)
{
    auto timeline = std::make_shared<ZKTimelineEsec>();
    timeline->setVideos({ item });
    auto builder = ZKCompositionEsecBuilderFactory().builderCompressVideoForTimelineWithType(timeline, type);
    auto exporter = ZKCompositionEsecExporter::initWithCompressVideoComposition(builder->buildCompressVideoComposition());
    exporter->setDestFilePath(destination);
    // The calling thread is taken as the main thread, so startExport has to be called from the
    // test's own thread.
    auto mainThread = std::this_thread::get_id();
    exporter->beginCompressVideoExportWithProgressHandleCompletion(
        [outcome, mainThread](double value) {
            outcome->progress.push_back(value);
            outcome->progressOnMainThread = outcome->progressOnMainThread && std::this_thread::get_id() == mainThread;
        },
        [outcome, mainThread](const std::string& url, const std::optional<Error>& error) {
            outcome->called = true;
            ++outcome->calls;
            outcome->onMainThread = std::this_thread::get_id() == mainThread;
            outcome->url = url;
            outcome->error = error;
        });
    // Handed back so that a test can look at the running export or cancel its session.
    return exporter;
}

void waitFor(const std::shared_ptr<Outcome>& outcome)
{
    // The export finishes on other threads but reports through the main loop, so both the loop and
    // its clock have to be driven here; merely blocking would never see the completion.
    EXPECT_TRUE(test::runMainAndClockUntil([&] { return outcome->called; }, 600, 0.1, 120));
    // Let the workers finish and empty the main loop once more before counting, so that a late
    // second completion would be caught.
    test::waitForWorkers();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(outcome->calls, 1);
}

// Returns an item ready for export, cut to length seconds from start. The arguments are a start
// and a length, not two ends: (2, 3) covers second 2 to second 5.
std::shared_ptr<ZKCropVideoEsecItem> preparedItem(const std::string& path, double start, double length)
{
    auto item = ZKCropVideoEsecItem::videoItemWithURL(path);
    EXPECT_TRUE(test::prepareAndWait(*item));
    // Set after preparation has finished, so that the trim replaces any range the item held by
    // then.
    item->timeRange = TimeRange::make(seconds(start), seconds(length));
    item->startTimeInTimeline = seconds(start);
    return item;
}

// Numbered frames prove which pictures were kept; a duration alone would not notice a cut made at
// the wrong place.
TEST(ZKCompositionEsecExporter, TrimWritesExactlyTheStretchWithItsPicturesAndSound)
{
    test::ClipSpec spec;
    spec.seconds = 10.0;
    spec.frameNumber = true;
    spec.audioChannels = { 1 };
    auto item = preparedItem(test::makeClip("ten.mp4", spec), 2, 3);
    std::string destination = test::temporaryPath("trimmed.mp4");
    auto outcome = std::make_shared<Outcome>();
    auto exporter = startExport(item, 4, destination, outcome);
    EXPECT_EQ(exporter->exportedURL, destination);
    // The flag is up as soon as the start call returns, before the main loop has run at all.
    EXPECT_TRUE(exporter->exporting);
    // While the session exports, each 0.1 s of the main loop's clock reports its progress.
    auto session = exporter->exportSession;
    // This wait runs the main loop without moving its clock, so no progress report is due yet. The
    // single 0.1 s step below then has to give exactly one.
    ASSERT_TRUE(test::runMainUntil([&] { return session->status() == AssetExportSessionStatus::Exporting && session->progress() > 0; }));
    RunLoop::main().advance(0.1);
    ASSERT_EQ(outcome->progress.size(), 1u);
    EXPECT_GT(outcome->progress[0], 0);
    waitFor(outcome);
    // The streamed text is evaluated only when the assertion fails, which is when error holds a
    // value.
    ASSERT_FALSE(outcome->error) << outcome->error->toString();
    EXPECT_TRUE(outcome->onMainThread);
    EXPECT_EQ(outcome->url, destination);
    EXPECT_FALSE(exporter->exporting);
    EXPECT_TRUE(outcome->progressOnMainThread);
    // Equal neighbours pass, since two reports may fall on the same progress value.
    EXPECT_TRUE(std::is_sorted(outcome->progress.begin(), outcome->progress.end())) << "progress never goes back";
    for (double value : outcome->progress)
        EXPECT_TRUE(value >= 0 && value <= 1);

    auto info = test::inspect(destination);
    ASSERT_EQ(info.streams.size(), 2u);
    // The picture may be off by one frame at 30 per second, the sound by one AAC packet of 1024
    // samples, about 23 ms at 44100 Hz.
    EXPECT_NEAR(info.streams[0].durationSeconds, 3.0, 1.0 / 30);
    EXPECT_NEAR(info.streams[1].durationSeconds, 3.0, 1024.0 / 44100);
    auto pictures = test::readPictures(Asset::createWithURL(destination));
    // 3 s at 30 pictures per second make 90. The cut starts at 2 s, so the first carries number 60
    // and the last 60 + 89 = 149.
    ASSERT_EQ(pictures.size(), 90u);
    for (size_t k = 0; k < pictures.size(); ++k)
        EXPECT_EQ(test::frameNumber(pictures[k]), int(60 + k)) << "picture " << k;
}

TEST(ZKCompositionEsecExporter, QuarterTurnedSourcesComeOutUprightAndCropsHoldOnlyTheRectangle)
{
    test::ClipSpec spec;
    spec.width = 320;
    spec.height = 180;
    spec.seconds = 0.5;
    // Encoding twice moves a colour by a few steps from run to run (the encoder's rate
    // control is not repeatable across its frame threads): grey around the red marker
    // keeps the corners apart by far more than that.
    spec.neutralChroma = true;
    // Maps a stored point (x, y) to (180 - y, x): the 320x180 picture stands up as 180x320 and the
    // stored corner (0, 0) lands at (180, 0), the top right.
    spec.transform = AffineTransform::make(0, 1, -1, 0, 180, 0);
    auto portrait = preparedItem(test::makeClip("portrait.mp4", spec), 0, 0.5);
    auto outcome = std::make_shared<Outcome>();
    auto exporter = startExport(portrait, 4, test::temporaryPath("upright.mp4"), outcome);
    waitFor(outcome);
    ASSERT_FALSE(outcome->error) << outcome->error->toString();
    auto pictures = test::readPictures(Asset::createWithURL(outcome->url));
    ASSERT_FALSE(pictures.empty());
    EXPECT_EQ(pictures[0].width, 180);
    EXPECT_EQ(pictures[0].height, 320);
    // The stored top-left marker shows at the upright top-right.
    int chromaWidth = 90;
    // The colour planes have half the picture's width, 180 / 2 = 90 samples a row. Row 4, column
    // 85 lies in the top-right corner and must be red; row 4, column 4 on the left must not be.
    EXPECT_GT(pictures[0].cr[size_t(4 * chromaWidth + chromaWidth - 5)], 180);
    EXPECT_LT(pictures[0].cr[size_t(4 * chromaWidth + 4)], 160);

    // The marker square of an upright clip, cropped: red and nothing else.
    spec.transform = AffineTransform::identity();
    auto upright = preparedItem(test::makeClip("marker.mp4", spec), 0, 0.5);
    int marker = test::markerSize(320, 180);
    // Four pixels in from each edge of the marker, so that colour blurred across its border by the
    // encoder stays outside the crop.
    upright->setCropVideoFrame(Rect(4, 4, marker - 8, marker - 8));
    auto cropOutcome = std::make_shared<Outcome>();
    auto cropExporter = startExport(upright, 5, test::temporaryPath("cropped.mp4"), cropOutcome);
    waitFor(cropOutcome);
    ASSERT_FALSE(cropOutcome->error) << cropOutcome->error->toString();
    auto cropped = test::readPictures(Asset::createWithURL(cropOutcome->url));
    ASSERT_FALSE(cropped.empty());
    EXPECT_EQ(cropped[0].width, marker - 8);
    // The first and last pictures are both checked, so a crop that drifted or ended early would
    // show.
    for (const auto& picture : { cropped.front(), cropped.back() }) {
        for (size_t i = 0; i < picture.cr.size(); ++i) {
            // Red means a high Cr together with a Cb below the neutral 128.
            EXPECT_GT(picture.cr[i], 180) << "sample " << i;
            EXPECT_LT(picture.cb[i], 128) << "sample " << i;
        }
    }
}

// Each case must end with its own code, an empty url and no output file.
TEST(ZKCompositionEsecExporter, BadInputFailsWithItsCodeAndLeavesNoFile)
{
    test::ClipSpec spec;
    spec.seconds = 1.0;
    spec.audioChannels = { 1 };
    std::string clip = test::makeClip("clip.mp4", spec);
    test::ClipSpec sound = spec;
    sound.video = false;
    std::string soundOnly = test::makeClip("sound.mp4", sound);
    std::string taken = test::temporaryPath("taken.mp4");
    // The temporary stream closes at the end of this statement, so the text is on disk before any
    // export starts.
    std::ofstream(taken) << "keep me";

    struct Case {
        const char* name;
        std::function<std::shared_ptr<ZKCompositionEsecExporter>(std::shared_ptr<Outcome>)> start;
        int code;
        // Whether the completion has already run when start returns.
        bool atOnce;
        // Path that must not exist afterwards; empty where there is none to check. The cases name
        // the path a second time, so temporaryPath has to give the same answer for the same name.
        std::string output;
    };
    const Case cases[] = {
        { "no composition",
            [](auto outcome) {
                // Goes round startExport, which always builds a composition from an item and so
                // cannot pass null.
                auto exporter = ZKCompositionEsecExporter::initWithCompressVideoComposition(nullptr);
                exporter->beginCompressVideoExportWithProgressHandleCompletion({}, [outcome](const std::string& url, const std::optional<Error>& error) {
                    outcome->called = true;
                    ++outcome->calls;
                    outcome->url = url;
                    outcome->error = error;
                });
                return exporter;
            },
            1234, true, "" },
        { "sound-only source", [&](auto outcome) { return startExport(preparedItem(soundOnly, 0, 1), 4, test::temporaryPath("a.mp4"), outcome); }, 1234, true,
            test::temporaryPath("a.mp4") },
        { "range past the end", [&](auto outcome) { return startExport(preparedItem(clip, 12, 3), 4, test::temporaryPath("b.mp4"), outcome); }, 1234, true,
            test::temporaryPath("b.mp4") },
        { "existing destination", [&](auto outcome) { return startExport(preparedItem(clip, 0, 1), 4, taken, outcome); }, 1235, false, "" },
        { "cancelled",
            [&](auto outcome) {
                auto exporter = startExport(preparedItem(clip, 0, 1), 5, test::temporaryPath("c.mp4"), outcome);
                // Cancelled straight after the start, before the main loop runs, yet the 1236
                // still arrives later through waitFor.
                exporter->exportSession->cancelExport();
                return exporter;
            },
            1236, false, test::temporaryPath("c.mp4") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto outcome = std::make_shared<Outcome>();
        auto exporter = c.start(outcome);
        // Checked in both directions: the 1235 and 1236 cases must not have reported by now.
        EXPECT_EQ(outcome->called, c.atOnce) << "1234 comes before the start call returns";
        if (!c.atOnce)
            waitFor(outcome);
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->domain, "com.lindorax.mobapp");
        EXPECT_EQ(outcome->error->code, c.code);
        EXPECT_TRUE(outcome->url.empty());
        if (!c.output.empty()) {
            EXPECT_FALSE(std::filesystem::exists(c.output));
        }
    }
    // A refused destination has to keep its old content, neither overwritten nor removed as a
    // failed output.
    std::ifstream kept(taken);
    std::string text((std::istreambuf_iterator<char>(kept)), {});
    EXPECT_EQ(text, "keep me");
}

TEST(ZKCompositionEsecExporter, WithoutADestinationItTakesTheFirstFreeTemporaryName)
{
    auto tmp = Sandbox::current()->temporaryDirectory();
    // The plain name and number 1 are both occupied, so the search has to go on to number 2.
    std::ofstream(tmp / "VideoConverted-.mp4") << "taken";
    std::ofstream(tmp / "VideoConverted--1.mp4") << "taken";
    test::ClipSpec spec;
    spec.seconds = 0.3;
    auto outcome = std::make_shared<Outcome>();
    auto exporter = startExport(preparedItem(test::makeClip("short.mp4", spec), 0, 0.3), 4, "", outcome);
    waitFor(outcome);
    ASSERT_FALSE(outcome->error) << outcome->error->toString();
    EXPECT_EQ(outcome->url, (tmp / "VideoConverted--2.mp4").string());
    EXPECT_TRUE(std::filesystem::exists(outcome->url));
}

} // namespace
