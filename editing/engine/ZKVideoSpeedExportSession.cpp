/*
 * Re-encodes a source at a different speed by scaling a composition of its tracks and pumping the
 * result from a reader to a writer. The start call checks the parameters and stores the outcome
 * blocks; building, pumping and ending then run on the serial writing queue, which guards the
 * reader, writer and progress state by order alone. The mutex covers the stored blocks and the
 * keep-alive reference. Whichever ending comes first takes the blocks, so a run delivers one
 * outcome, on the main queue.
 */
#include "editing/engine/ZKVideoSpeedExportSession.h"

#include "compression/engine/ZKOSKRAVAssetExportCataSession.h"
#include "platform/media/Asset.h"
#include "platform/media/AssetReaderAudioMixOutput.h"
#include "platform/media/AssetReaderVideoCompositionOutput.h"
#include "platform/media/AssetWriterInput.h"
#include "platform/media/MediaError.h"
#include "platform/media/SamplePump.h"
#include "platform/media/VideoOrientation.h"

#include <cmath>
#include <limits>

using namespace tov;

std::shared_ptr<ZKVideoSpeedExportSession> ZKVideoSpeedExportSession::create()
{
    return std::shared_ptr<ZKVideoSpeedExportSession>(new ZKVideoSpeedExportSession());
}

ZKVideoSpeedExportSession::ZKVideoSpeedExportSession()
    : m_writingQueue(DispatchQueue::createSerial("com.pellicorn.corbelune.queue"))
{
}

// A running session is kept alive by its run, so this only stops what was never started.
ZKVideoSpeedExportSession::~ZKVideoSpeedExportSession() { m_isCancelled.store(true); }

Error ZKVideoSpeedExportSession::parameterError() { return Error::make(kZKVideoSpeedExportSessionErrorDomain, -1, "Parameter error"); }

Error ZKVideoSpeedExportSession::noVideoTrackError(const std::string& sourceURL)
{
    return Error::make(kZKVideoSpeedExportSessionErrorDomain, -3, "The video file has no video track: " + sourceURL);
}

Error ZKVideoSpeedExportSession::stillPictureError(const std::string& sourceURL)
{
    return Error::make(kZKVideoSpeedExportSessionErrorDomain, -4, "The file is a still picture, not a video: " + sourceURL);
}

// Picks the whole frame rate used for the frame duration. Zero, negative and NaN rates fail the
// comparison and give 25; 0.5 truncates to 0, which would make an impossible frame duration, so it
// gives 25 as well.
int ZKVideoSpeedExportSession::framesPerSecondForOutputFrameRate(double outputFrameRate)
{
    // Truncated as the design does (29.97 plays at 29); rates beyond any encoder's are
    // clamped so that the conversion stays defined.
    if (!(outputFrameRate > 0))
        return 25;
    double whole = std::trunc(std::min(outputFrameRate, 1000.0));
    return whole < 1 ? 25 : int(whole);
}

// Builds the layer transform in three steps: turn the stored picture upright, scale it to the
// target, then centre it. A 1920x1080 track with a 90 degree turn becomes 1080x1920, and a 540x960
// target then scales both axes by 0.5.
AffineTransform ZKVideoSpeedExportSession::transformForContentModeWithVideoTrackTargetSize(const AssetTrack& track, Size targetSize)
{
    double width = track.naturalSize.width;
    double height = track.naturalSize.height;
    // A zero side would become a divisor in the scales below.
    if (width == 0 || height == 0 || targetSize.width == 0 || targetSize.height == 0)
        return AffineTransform::identity();

    // Only the linear entries tell the turn; the stored translation is not looked at.
    AffineTransform preferred = VideoOrientation::snapped(track.preferredTransform);
    // Exact comparison works here because the entries were snapped first. A matrix that matches
    // none of the three turns is scaled without any rotation.
    auto is = [&](double a, double b, double c, double d) { return preferred.a == a && preferred.b == b && preferred.c == c && preferred.d == d; };
    AffineTransform rotation = AffineTransform::identity();
    Size rotated { width, height };
    if (is(0, 1, -1, 0)) {
        // Turning by 90 degrees about the origin moves the picture to x from -height to 0; the
        // shift by height brings it back into view. The other two turns are corrected in the same
        // way.
        rotation = AffineTransform::identity().translate(height, 0).rotate(M_PI_2);
        rotated = { height, width };
    } else if (is(0, -1, 1, 0)) {
        rotation = AffineTransform::identity().translate(0, width).rotate(3 * M_PI_2);
        rotated = { height, width };
    } else if (is(-1, 0, 0, -1)) {
        rotation = AffineTransform::identity().translate(width, height).rotate(M_PI);
    }
    // Exact quarter-turn entries keep the compositor on its plain remap path.
    rotation = VideoOrientation::snapped(rotation);

    // Stretched to fill the output: the aspect ratio is not kept, as the design asks.
    double sx = targetSize.width / rotated.width;
    double sy = targetSize.height / rotated.height;
    // Both offsets come out as 0 apart from rounding, since the scales fill the target exactly;
    // they would matter only with a scale that keeps the aspect ratio.
    double offsetX = (targetSize.width - rotated.width * sx) / 2;
    double offsetY = (targetSize.height - rotated.height * sy) / 2;
    return rotation.concat(AffineTransform::makeScale(sx, sy)).concat(AffineTransform::makeTranslation(offsetX, offsetY));
}

// MARK: Start and cancel

void ZKVideoSpeedExportSession::adjustSpeedVideoAssetSuccessBlockCancelBlockFailedBlockProgressBlock(const std::string& sourceURL,
    SuccessBlock success, CancelBlock cancel, FailedBlock failed, ProgressBlock progress)
{
    // Reports on the calling thread before this method returns, unlike the outcomes of a started
    // run. It refers to the failed parameter itself, so it must not be used after that block has
    // been moved into m_running.
    auto fail = [&](Error error) {
        if (failed)
            failed(error);
    };
    // Audio settings are demanded even for a source without sound, because the source has not been
    // opened yet.
    bool settingsPresent = !sourceURL.empty() && !outputURL.empty() && !outputFileType.empty() && videoOutputSettings
        && (audioTrackDisabled || audioOutputSettings);
    // The speed divides the duration: 0, a negative or an unreadable factor has no output.
    bool speedUsable = std::isfinite(speedValue) && speedValue > 0;
    if (!settingsPresent || !speedUsable)
        return fail(parameterError());
    // Integer sides as the settings dictionary would give them.
    auto side = [](double value) -> int64_t {
        // Returns 0 for anything unusable, which the check below turns into a parameter error;
        // 719.9 becomes 719.
        if (!std::isfinite(value) || value < 1 || value > double(std::numeric_limits<int32_t>::max()))
            return 0;
        return int64_t(value);
    };
    int64_t width = side(videoOutputSettings->width);
    int64_t height = side(videoOutputSettings->height);
    if (width < 1 || height < 1)
        return fail(parameterError());

    {
        std::lock_guard lock(m_mutex);
        if (m_running) {
            // One run per session: a second start would share the first one's reader and writer.
            fail(makeMediaError(kMediaErrorOperationNotAllowed, "The speed export is already running"));
            return;
        }
        m_running = Blocks { std::move(success), std::move(cancel), std::move(failed) };
        // The session refers to itself until an ending takes this reference, so the caller may let
        // go of it during the run.
        m_keepAlive = shared_from_this();
    }
    m_outputSize = { double(width), double(height) };
    m_progressBlock = std::move(progress);
    // Starting clears the flag, so a cancel made before the start has no effect on this run.
    m_isCancelled.store(false);
    m_writingQueue->async([self = shared_from_this(), sourceURL] {
        self->m_lastReportedProgress = 0;
        self->buildAndRun(sourceURL);
    });
}

void ZKVideoSpeedExportSession::cancelExport()
{
    m_isCancelled.store(true);
    // A run still building sees the flag when it is done; a pumping one ends here.
    m_writingQueue->async([weak = weak_from_this()] {
        // The queue is serial, so this block waits until buildAndRun has returned. A cancel that
        // arrives after the last flag check in there finds m_pumping set and ends the run here;
        // with nothing pumping the block does nothing.
        auto self = weak.lock();
        if (self && self->m_pumping)
            self->endWithCancel();
    });
}

// MARK: The run

void ZKVideoSpeedExportSession::buildAndRun(const std::string& sourceURL)
{
    auto source = Asset::createWithURL(sourceURL);
    if (auto loaded = source->load(); loaded.isError())
        return endWithFailure(loaded.releaseError());
    MediaTime length = source->duration();
    // The preview limit counts source time, before the speed is applied: a 60 s source limited to
    // 10 s at speed 2 gives 5 s of output.
    if (previewDuration > 0 && length.isNumeric()) {
        double seconds = std::min(length.seconds(), double(previewDuration));
        length = MediaTime::makeWithSeconds(seconds, length.timescale);
    }
    m_originalAsset = source;

    auto videoTracks = source->tracksWithMediaType(MediaType::Video);
    if (videoTracks.empty())
        return endWithFailure(noVideoTrackError(sourceURL));
    // A picture file has a video track of one frame: there is no motion to speed up,
    // and the output would be that frame for a moment.
    if (videoTracks.front()->frameCount == 1)
        return endWithFailure(stillPictureError(sourceURL));

    auto composition = MutableComposition::create();
    auto videoTrack = composition->addMutableTrackWithMediaType(MediaType::Video, 0);
    TimeRange range = TimeRange::make(MediaTime::zero(), length);
    if (auto inserted = videoTrack->insertTimeRangeOfTrackAtTime(range, videoTracks.front(), MediaTime::zero()); inserted.isError())
        return endWithFailure(inserted.releaseError());

    // A source without sound gets no audio track at all: an empty one would make a
    // silent stream the source never had.
    std::optional<Error> audioError;
    std::shared_ptr<MutableCompositionTrack> audioTrack;
    auto audioTracks = source->tracksWithMediaType(MediaType::Audio);
    if (!audioTrackDisabled && !audioTracks.empty()) {
        audioTrack = composition->addMutableTrackWithMediaType(MediaType::Audio, 0);
        // The list is not empty here, so falling back to index 0 names an existing track.
        size_t chosen = ZKOSKRAVAssetExportCataSession::audioTrackIndexWithFewestChannels(audioTracks).value_or(0);
        if (auto inserted = audioTrack->insertTimeRangeOfTrackAtTime(range, audioTracks[chosen], MediaTime::zero()); inserted.isError())
            audioError = inserted.releaseError();
    }

    // Speed 2 turns 10 s into 5 s, speed 0.5 turns it into 20 s. Scaling the composition as a
    // whole keeps picture and sound the same length.
    MediaTime scaled = length.multiplyByFloat64(1.0 / double(speedValue));
    if (auto scaling = composition->scaleTimeRangeToDuration(range, scaled); scaling.isError())
        return endWithFailure(scaling.releaseError());
    m_scaledDuration = scaled;

    // Copied only after the scaling, so the reader gets the tracks with their new timing.
    auto scaledAsset = composition->copy();
    auto reader = AssetReader::create(scaledAsset);
    if (reader.isError())
        return endWithFailure(reader.releaseError());
    // A failed sound insert is held back until here, so a scaling or reader failure is reported in
    // preference to it.
    if (audioError)
        return endWithFailure(*audioError);
    // Created once the source has passed its checks, so the failures above end without a writer to
    // cancel.
    auto writer = AssetWriter::create(outputURL, outputFileType);
    if (writer.isError())
        return endWithFailure(writer.releaseError());
    m_assetReader = reader.releaseValue();
    m_assetWriter = writer.releaseValue();

    auto videoOutput = AssetReaderVideoCompositionOutput::create(scaledAsset->tracksWithMediaType(MediaType::Video));
    videoOutput->alwaysCopiesSampleData = false;
    videoOutput->videoComposition = createVideoCompositionForAssetVideoTrack(*composition, scaledAsset->tracksWithMediaType(MediaType::Video).front());
    if (!m_assetReader->canAddOutput(videoOutput))
        return endWithFailure(makeMediaError(kMediaErrorInvalidVideoComposition, "The reader refused the video composition output"));
    m_assetReader->addOutput(videoOutput);

    // Gives back nothing when the input was added. On a refusal it asks the input to validate its
    // settings, to report a precise error where there is one and a general one otherwise.
    auto addInput = [&](const std::shared_ptr<AssetWriterInput>& input) -> std::optional<Error> {
        input->expectsMediaDataInRealTime = false;
        if (m_assetWriter->canAddInput(input)) {
            m_assetWriter->addInput(input);
            return std::nullopt;
        }
        auto valid = input->validateSettings();
        return valid.isError() ? valid.releaseError() : makeMediaError(kMediaErrorUnsupportedOutputSettings, "The writer refused an input");
    };
    auto videoInput = AssetWriterInput::create(MediaType::Video, *videoOutputSettings);
    if (auto refused = addInput(videoInput))
        return endWithFailure(*refused);

    std::shared_ptr<AssetReaderAudioMixOutput> audioOutput;
    std::shared_ptr<AssetWriterInput> audioInput;
    // audioTrack is set only when sound is enabled, and the start call has then made sure that
    // audioOutputSettings is present, so the dereference below holds.
    if (audioTrack) {
        audioOutput = AssetReaderAudioMixOutput::create(scaledAsset->tracksWithMediaType(MediaType::Audio));
        audioOutput->alwaysCopiesSampleData = false;
        if (!m_assetReader->canAddOutput(audioOutput))
            return endWithFailure(makeMediaError(kMediaErrorUnsupportedOutputSettings, "The reader refused the audio output"));
        m_assetReader->addOutput(audioOutput);
        audioInput = AssetWriterInput::create(MediaType::Audio, *audioOutputSettings);
        if (auto refused = addInput(audioInput))
            return endWithFailure(*refused);
    }

    if (m_isCancelled.load())
        return endWithCancel();
    // A writer or reader that cannot start would never call a pump back.
    if (!m_assetWriter->startWriting())
        return endWithFailure(m_assetWriter->error().value_or(makeMediaError(kMediaErrorUnknown, "The writer did not start")));
    if (!m_assetReader->startReading()) {
        // The writer has already started at this point and has to be stopped along with the run.
        m_assetWriter->cancelWriting();
        return endWithFailure(m_assetReader->error().value_or(makeMediaError(kMediaErrorUnknown, "The reader did not start")));
    }
    // The tracks were inserted at zero, so the output's timeline begins there too.
    m_assetWriter->startSessionAtSourceTime(MediaTime::zero());

    // The lanes hold the session weakly; the run's keep-alive holds it until the end.
    std::weak_ptr<ZKVideoSpeedExportSession> weakSelf = weak_from_this();
    auto pump = SamplePump::create();
    auto lane = [&](const std::shared_ptr<AssetWriterInput>& input, const std::shared_ptr<AssetReaderOutput>& output) {
        pump->addLane(input, m_writingQueue, SamplePump::sourceFromOutput(output),
            [weakSelf, weakInput = std::weak_ptr(input)](const std::shared_ptr<SampleBuffer>& sample) {
                auto self = weakSelf.lock();
                auto input = weakInput.lock();
                // Progress moves only after a sample has been appended. Picture and sound lanes
                // both report through the same method.
                if (!self || !input || !input->appendSampleBuffer(sample))
                    return false;
                self->updateProgressWithCurrentTime(sample->presentationTimeStamp());
                return true;
            });
    };
    lane(videoInput, videoOutput);
    if (audioInput)
        lane(audioInput, audioOutput);
    m_pumping = true;
    pump->start(
        [weakSelf] {
            auto self = weakSelf.lock();
            // A session that no longer exists counts as cancelled.
            return !self || self->m_isCancelled.load();
        },
        [weakSelf](std::optional<Error> firstFailure) {
            // On the writing queue: the lanes run there.
            auto self = weakSelf.lock();
            if (!self)
                return;
            // Handles only failures that began on the writing side. After a cancel or a reader
            // failure control falls through to finishWriting, which reports the cancel or the
            // reader's own error instead of the append that failed because of it.
            if (firstFailure && self->m_assetReader && self->m_assetReader->status() != AssetReaderStatus::Failed && !self->m_isCancelled.load()) {
                self->m_assetWriter->cancelWriting();
                return self->endWithFailure(*firstFailure);
            }
            self->finishWriting();
        });
}

std::optional<VideoComposition> ZKVideoSpeedExportSession::createVideoCompositionForAssetVideoTrack(const MutableComposition& composition,
    const std::shared_ptr<AssetTrack>& compositionVideoTrack) const
{
    VideoComposition video;
    video.renderSize = m_outputSize;
    video.frameDuration = MediaTime::make(1, framesPerSecondForOutputFrameRate(outputFrameRate));
    if (!compositionVideoTrack)
        return video;
    // Size and turn come from the original asset's track, while the track ID must be the
    // composition's. m_originalAsset therefore has to be set before this is called; without it the
    // result carries only render size and frame rate.
    auto originalTracks = m_originalAsset ? m_originalAsset->tracksWithMediaType(MediaType::Video) : std::vector<std::shared_ptr<AssetTrack>> {};
    if (originalTracks.empty())
        return video;
    VideoCompositionLayerInstruction layer;
    layer.trackID = compositionVideoTrack->trackID;
    layer.setTransformAtTime(transformForContentModeWithVideoTrackTargetSize(*originalTracks.front(), m_outputSize), MediaTime::zero());
    VideoCompositionInstruction instruction;
    // The duration is read after scaling, so the instruction spans the output's length and not the
    // source's.
    instruction.timeRange = TimeRange::make(MediaTime::zero(), composition.duration());
    instruction.layerInstructions.push_back(std::move(layer));
    video.instructions.push_back(std::move(instruction));
    return video;
}

// Measures against the scaled length, because sample times are output times: 2 s into a 5 s output
// is 0.4, whatever the speed.
void ZKVideoSpeedExportSession::updateProgressWithCurrentTime(MediaTime time)
{
    if (!time.isNumeric())
        return;
    double total = m_scaledDuration.seconds();
    double fraction = total > 0 ? time.seconds() / total : 1.0;
    // The lanes do not advance in step, so a sample from the one behind would pull the value back;
    // the maximum stops that.
    float progress = std::max(m_lastReportedProgress, float(fraction));
    // About 250 reports a run; every sample at or past the end reports 1.
    if (progress < 1 && progress - m_lastReportedProgress < 0.004f)
        return;
    m_lastReportedProgress = progress;
    if (m_progressBlock)
        DispatchQueue::main()->async([block = m_progressBlock, progress] { block(progress); });
}

// MARK: The end

void ZKVideoSpeedExportSession::finishWriting()
{
    // The order decides which outcome is told: a cancel wins over a reader failure, and both are
    // settled before the writer may complete its file.
    if (m_isCancelled.load())
        return endWithCancel();
    if (m_assetReader->status() == AssetReaderStatus::Failed) {
        m_assetWriter->cancelWriting();
        return endWithFailure(m_assetReader->error().value_or(makeMediaError(kMediaErrorDecodeFailed, "The source could not be read")));
    }
    if (m_assetWriter->status() == AssetWriterStatus::Failed)
        return endWithFailure(m_assetWriter->error().value_or(makeMediaError(kMediaErrorUnknown, "The writer failed")));
    // The handler keeps its own reference, since a cancel may clear m_assetWriter while the file
    // is being finished.
    auto writer = m_assetWriter;
    writer->finishWritingWithCompletionHandler([weakSelf = weak_from_this(), writer] {
        // Back on the writing queue, where the run's state lives.
        auto self = weakSelf.lock();
        if (!self)
            return;
        self->m_writingQueue->async([self, writer] {
            if (writer->status() == AssetWriterStatus::Failed)
                self->endWithFailure(writer->error().value_or(makeMediaError(kMediaErrorUnknown, "The writer failed")));
            else
                self->endWithSuccess();
        });
    });
}

// Lets only the first ending of a run go on. If a cancel arrives while the writer is finishing,
// endWithCancel takes the blocks and the later endWithSuccess gets false and returns.
bool ZKVideoSpeedExportSession::takeEnd(Blocks& blocks)
{
    std::lock_guard lock(m_mutex);
    if (!m_running)
        return false;
    blocks = std::move(*m_running);
    m_running.reset();
    return true;
}

// Moving the reference out breaks the cycle of the session holding itself; the ending then passes
// it on to the main queue.
std::shared_ptr<ZKVideoSpeedExportSession> ZKVideoSpeedExportSession::takeKeepAlive()
{
    std::lock_guard lock(m_mutex);
    return std::move(m_keepAlive);
}

namespace {

// The outcome block runs on main and the run's last reference to the session goes
// with it there, never on the session's own queue (which the session owns).
void deliverOnMain(std::shared_ptr<ZKVideoSpeedExportSession> keepAlive, std::function<void()> block)
{
    DispatchQueue::main()->async([keepAlive = std::move(keepAlive), block = std::move(block)] {
        if (block)
            block();
    });
}

} // namespace

// Runs on the writing queue, either from the cancel request or from a step that noticed the flag.
// Reader and writer are cancelled before their references are dropped.
void ZKVideoSpeedExportSession::endWithCancel()
{
    Blocks blocks;
    if (!takeEnd(blocks))
        return;
    m_pumping = false;
    if (m_assetWriter)
        m_assetWriter->cancelWriting();
    if (m_assetReader)
        m_assetReader->cancelReading();
    m_assetReader.reset();
    m_assetWriter.reset();
    deliverOnMain(takeKeepAlive(), std::move(blocks.cancel));
}

// Some callers have already cancelled the writer, and a writer may have failed by itself, so only
// one still writing is cancelled here. The reader and writer may both be absent when the failure
// came early in the build.
void ZKVideoSpeedExportSession::endWithFailure(Error error)
{
    Blocks blocks;
    if (!takeEnd(blocks))
        return;
    m_pumping = false;
    // The writer stages its file and drops it when cancelled: a failed run leaves nothing.
    if (m_assetWriter && m_assetWriter->status() == AssetWriterStatus::Writing)
        m_assetWriter->cancelWriting();
    if (m_assetReader)
        m_assetReader->cancelReading();
    m_assetReader.reset();
    m_assetWriter.reset();
    auto keepAlive = takeKeepAlive();
    auto failed = std::move(blocks.failed);
    deliverOnMain(std::move(keepAlive), [failed, error] {
        if (failed)
            failed(error);
    });
}

// Progress is brought to 1 before success is queued, and the main queue keeps that order, so the
// caller sees the full value first. In a 5 s output at 25 frames a second the last frame starts at
// 4.96 s, which is only 0.992.
void ZKVideoSpeedExportSession::endWithSuccess()
{
    Blocks blocks;
    if (!takeEnd(blocks))
        return;
    m_pumping = false;
    m_assetReader.reset();
    m_assetWriter.reset();
    // The last sample starts one frame before the end; the finished file is all of it.
    if (m_lastReportedProgress < 1) {
        m_lastReportedProgress = 1;
        if (m_progressBlock)
            DispatchQueue::main()->async([block = m_progressBlock] { block(1.0f); });
    }
    deliverOnMain(takeKeepAlive(), std::move(blocks.success));
}
