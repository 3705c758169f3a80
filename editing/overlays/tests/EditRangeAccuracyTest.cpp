// Every road that cuts a stretch out of a video (trim, crop, split, the compress
// page's trim row, the speed preview) starts on the picture shown at the start time
// and lasts the stretch within one frame, whatever the codec and wherever the start
// falls in its group of pictures. The source's frames carry their own index, so
// each output picture says which source picture it is.

#include "editing/engine/tests/EngineTestSupport.h"
#include "platform/media/tests/MediaFixtures.h"
#include "platform/media/tests/MediaProbe.h"
#include "platform/media/tests/SampleReading.h"

#include "compression/engine/ZKAssetEmslModel.h"
#include "compression/engine/ZKAssetModelCompressEocuUtil.h"
#include "compression/engine/ZKOSKRAVAssetExportCataSession.h"
#include "editing/engine/ZKAssetModelSplitVideoEmslUtil.h"
#include "editing/engine/ZKCompositionEsecExporter.h"
#include "editing/engine/ZKCropVideoEsecItem.h"
#include "editing/engine/ZKVideoSpeedExportSession.h"
#include "editing/overlays/ZKCompositionEsecBuilderFactory.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/TestEnvironment.h"
#include "platform/media/MediaConstants.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>

using namespace tov;

namespace {

constexpr double kRate = 30;
constexpr double kFrame = 1 / kRate;
// Off the frame grid, so that the end is cut inside a picture too.
constexpr double kLength = 0.99;

// Four seconds of numbered pictures with a key frame every second and reordered
// (B) frames, so that decoding order differs from presentation order.
std::string numberedClip(const std::string& codec)
{
    // The file name follows the codec, so the two clips never share a path.
    test::ClipSpec spec;
    spec.width = 160;
    spec.height = 96;
    spec.seconds = 4;
    spec.codec = codec;
    spec.frameNumber = true;
    spec.maxKeyFrameInterval = int(kRate);
    spec.allowFrameReordering = true;
    spec.audioChannels = { 1 };
    return test::makeClip(codec == kVideoCodecTypeHEVC ? "numbered-hevc.mp4" : "numbered-h264.mp4", spec);
}

// Exports the item as the only video of a timeline, through the builder the factory gives for
// type. Returns the exporter's error, or nothing. A timeout also returns nothing, but the
// expectation on the wait has then failed the test already.
std::optional<Error> exportComposition(const std::shared_ptr<ZKVideoEsecItem>& item, unsigned type, const std::string& destination)
{
    auto timeline = std::make_shared<ZKTimelineEsec>();
    timeline->setVideos({ item });
    auto builder = ZKCompositionEsecBuilderFactory().builderCompressVideoForTimelineWithType(timeline, type);
    auto exporter = ZKCompositionEsecExporter::initWithCompressVideoComposition(builder->buildCompressVideoComposition());
    exporter->setDestFilePath(destination);
    bool ended = false;
    std::optional<Error> failure;
    exporter->beginCompressVideoExportWithProgressHandleCompletion({}, [&](const std::string&, const std::optional<Error>& error) {
        failure = error;
        ended = true;
    });
    // The exporter's completion needs the main loop, and the wait moves the test clock along with
    // it.
    EXPECT_TRUE(test::runMainAndClockUntil([&] { return ended; }, 600, 0.1, 120));
    return failure;
}

std::optional<Error> exportSession(const std::shared_ptr<ZKOSKRAVAssetExportCataSession>& session)
{
    // The handler owns a share of the flag, so a call that comes after the timeout still writes to
    // live memory. It is atomic because the handler may run on another thread.
    auto done = std::make_shared<std::atomic<bool>>(false);
    session->exportAsynchronouslyWithCompletionHandler([done] { *done = true; });
    EXPECT_TRUE(test::runMainUntil([&] { return done->load(); }, 120));
    if (session->status() == ZKOSKRAVAssetExportCataSession::StatusCompleted)
        return std::nullopt;
    // Any end other than completion counts as a failure, also one for which the session has no
    // error of its own.
    return session->error().value_or(Error::make("test", 1, "the session did not complete"));
}

// Size and frame rate equal the source's, so that the cut is the only change and picture numbers
// stay comparable. The start is narrowed to float, which moves 1.52 s by far less than a
// microsecond, too little to reach another picture.
std::shared_ptr<ZKAssetEmslModel> modelCutting(double start, double length)
{
    auto model = ZKAssetEmslModel::create();
    model->afterVideoSize = { 160, 96 };
    model->afterBitRate = 600000;
    model->beforeFrameRate = float(kRate);
    model->afterFrameRate = float(kRate);
    model->trimBeginTime = float(start);
    model->trimDuration = length;
    return model;
}

// Trim and Crop run through a timeline and its exporter; Split and CompressTrimRow configure an
// export session from a model.
enum class Road { Trim,
    Crop,
    Split,
    CompressTrimRow };

const char* nameOf(Road road)
{
    switch (road) {
    case Road::Trim:
        return "trim";
    case Road::Crop:
        return "crop";
    case Road::Split:
        return "split";
    case Road::CompressTrimRow:
        return "compress trim row";
    }
    return "?";
}

// Cuts [start, start + length) of source by road into destination.
std::optional<Error> cut(Road road, const std::string& source, double start, double length, const std::string& destination)
{
    switch (road) {
    case Road::Trim:
    case Road::Crop: {
        auto item = road == Road::Crop ? ZKCropVideoEsecItem::videoItemWithURL(source) : ZKVideoEsecItem::videoItemWithURL(source);
        EXPECT_TRUE(test::prepareAndWait(*item));
        // At 600 units a second a source picture lasts 20 units, and the starts and the length
        // used here are whole numbers of units: 1.005 s is 603 and 0.99 s is 594. Rounding
        // therefore adds no error of its own.
        item->timeRange = TimeRange::make(MediaTime::makeWithSeconds(start, 600), MediaTime::makeWithSeconds(length, 600));
        if (road == Road::Trim) {
            // As the trim screen places it: at its own source time.
            item->startTimeInTimeline = item->timeRange.start;
        } else {
            // The crop keeps the whole picture, so the number drawn in it stays readable and only
            // the timing is tested. The cast holds because this branch is reached only for
            // Road::Crop, which made a crop item above.
            std::static_pointer_cast<ZKCropVideoEsecItem>(item)->setCropVideoFrame(Rect(0, 0, 160, 96));
        }
        return exportComposition(item, road == Road::Trim ? 4 : 5, destination);
    }
    case Road::Split: {
        auto session = ZKOSKRAVAssetExportCataSession::exportSessionWithAsset(Asset::createWithURL(source));
        // A value here is the reason for a refusal; the session is then not started and the reason
        // becomes the error's message.
        if (auto refused = ZKAssetModelSplitVideoEmslUtil::configureSessionForSegment(*session, *modelCutting(start, length), destination))
            return Error::make("test", 1, *refused);
        return exportSession(session);
    }
    case Road::CompressTrimRow: {
        auto session = ZKOSKRAVAssetExportCataSession::exportSessionWithAsset(Asset::createWithURL(source));
        ZKAssetModelCompressEocuUtil::configureSessionForModel(*session, *modelCutting(start, length), destination, false);
        return exportSession(session);
    }
    }
    return Error::make("test", 1, "no such road");
}

// The source picture shown at a time of the numbered clip.
int pictureShownAt(double seconds) { return int(std::floor(seconds * kRate + 1e-6)); }

} // namespace

// Runs each codec through each road from each start. A fatal assertion ends the whole test, not
// just the case at hand, and the trace names the case that failed.
TEST(EditRangeAccuracy, EveryCutStartsOnThePictureShownAtItsStartAndLastsItsLength)
{
    struct Start {
        const char* where;
        double seconds;
    };
    // Key frames are pictures 30 and 60 around these starts, which show pictures 30, 30, 45 and
    // 59. The last two can be decoded only by going back to picture 30, and a cut that snaps to a
    // key frame would open on 30 or 60 instead.
    const Start starts[] = {
        { "on a key frame", 1.0 },
        { "just after a key frame", 1.005 },
        { "mid-GOP", 1.52 },
        { "just before a key frame", 1.99 },
    };
    // Counts across all the loops, so that each cut has its own file and is never judged by the
    // output of an earlier one.
    int index = 0;
    for (const char* codec : { kVideoCodecTypeH264, kVideoCodecTypeHEVC }) {
        std::string source = numberedClip(codec);
        for (Road road : { Road::Trim, Road::Crop, Road::Split, Road::CompressTrimRow }) {
            for (const auto& start : starts) {
                SCOPED_TRACE(std::string(codec) + ", " + nameOf(road) + ", start " + start.where + " (" + std::to_string(start.seconds) + " s)");
                std::string destination = test::temporaryPath("cut" + std::to_string(index++) + ".mp4");
                auto failure = cut(road, source, start.seconds, kLength, destination);
                ASSERT_FALSE(failure) << failure->toString();

                auto info = test::inspect(destination);
                ASSERT_FALSE(info.streams.empty());
                // The length is 29.7 pictures, so the last one may be kept whole or left out;
                // hence the tolerance of one frame.
                EXPECT_NEAR(info.streams[0].durationSeconds, kLength, kFrame + 1e-6);
                auto pictures = test::readPictures(Asset::createWithURL(destination));
                ASSERT_FALSE(pictures.empty());
                // Fails for a file that kept its source times or has a gap before its first
                // picture, even if the pictures themselves are right.
                EXPECT_NEAR(pictures.front().time, 0, 1e-6) << "the first picture opens the file";
                // The picture shown at the start is the one that began at or before it: 1.99 s
                // times 30 is 59.7, so picture 59, not the nearer 60.
                EXPECT_EQ(test::frameNumber(pictures.front()), pictureShownAt(start.seconds));
                // Admits 29 or 30 pictures.
                EXPECT_NEAR(double(pictures.size()), kLength * kRate, 1.0);
                // Checks each picture against its own time, which finds a repeat, a gap or a wrong
                // order that the count would hide. In the cut from 1.52 s, a picture at 0.5 s must
                // be source picture 60, as 2.02 times 30 is 60.6.
                for (const auto& picture : pictures)
                    EXPECT_EQ(test::frameNumber(picture), pictureShownAt(start.seconds + picture.time)) << "at " << picture.time;
            }
        }
    }
}

// The preview length is measured on the source, before the speed is applied: 0.99 s of source
// gives 1.98 s at half speed and 0.495 s at double speed.
TEST(EditRangeAccuracy, TheSpeedPreviewShowsItsFirstSecondsFromTheFirstPicture)
{
    std::string source = numberedClip(kVideoCodecTypeH264);
    for (float speed : { 0.5f, 2.0f }) {
        SCOPED_TRACE("speed " + std::to_string(speed));
        // Ten times the speed keeps the decimal point out of the name: speed5 and speed20.
        std::string destination = test::temporaryPath("speed" + std::to_string(int(speed * 10)) + ".mp4");
        auto session = ZKVideoSpeedExportSession::create();
        session->outputURL = destination;
        session->outputFileType = kFileTypeMPEG4;
        session->outputFrameRate = kRate;
        session->speedValue = speed;
        session->previewDuration = float(kLength);
        VideoOutputSettings video;
        video.codec = kVideoCodecTypeH264;
        video.width = 160;
        video.height = 96;
        video.compressionProperties.averageBitRate = 600000;
        session->videoOutputSettings = video;
        session->audioTrackDisabled = true;
        // Success, cancel and failure all raise the same counter, so the wait ends whichever
        // comes. A cancel leaves failure empty and is told from success only by the checks on the
        // file.
        std::atomic<int> ended { 0 };
        std::optional<Error> failure;
        session->adjustSpeedVideoAssetSuccessBlockCancelBlockFailedBlockProgressBlock(
            source, [&] { ++ended; }, [&] { ++ended; },
            [&](const Error& error) {
                // Stored before the counter goes up, so a waiter that sees the end also sees the
                // error.
                failure = error;
                ++ended;
            },
            {});
        ASSERT_TRUE(test::runMainUntil([&] { return ended.load() > 0; }, 120));
        ASSERT_FALSE(failure) << failure->toString();

        double length = kLength / speed;
        auto info = test::inspect(destination);
        ASSERT_FALSE(info.streams.empty());
        EXPECT_NEAR(info.streams[0].durationSeconds, length, kFrame + 1e-6);
        auto pictures = test::readPictures(Asset::createWithURL(destination));
        ASSERT_FALSE(pictures.empty());
        EXPECT_EQ(test::frameNumber(pictures.front()), 0);
        // Output time times speed is source time. At double speed output picture 7 shows source
        // picture 14; at half speed output pictures 14 and 15 both show source picture 7.
        for (const auto& picture : pictures)
            EXPECT_EQ(test::frameNumber(picture), pictureShownAt(picture.time * speed)) << "at " << picture.time;
    }
}
