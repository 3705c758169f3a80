/*
 * Turns an asset into a movie file, either by copying its packets or by decoding and encoding it
 * again, as the chosen preset decides. A request snapshots the caller's settings, then a serial
 * queue checks them, runs one of the two paths and blocks until the file is done. The encoding
 * path ties a reader to a writer through at most one video lane and one audio lane, which a pump
 * drives on queues of their own. Status, error, completion handler and stop source are shared
 * under one mutex, while progress is atomic. Success, failure and cancellation all leave through
 * finish, which also readies the session for another export.
 */
#include "platform/media/AssetExportSession.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/ProcessExit.h"
#include "platform/media/AssetReader.h"
#include "platform/media/AssetReaderAudioMixOutput.h"
#include "platform/media/AssetReaderTrackOutput.h"
#include "platform/media/AssetReaderVideoCompositionOutput.h"
#include "platform/media/AssetWriter.h"
#include "platform/media/FileURL.h"
#include "platform/media/MediaError.h"
#include "platform/media/SamplePump.h"
#include "platform/media/VideoOrientation.h"
#include "platform/media/ffmpeg/Remuxer.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>

namespace tov {

namespace {

// The containers an encoding export can write. A pass-through export tests these one by one
// against the source file and keeps those that can take its streams.
const std::vector<std::string>& containerTypes()
{
    static const std::vector<std::string> types { kFileTypeQuickTimeMovie, kFileTypeMPEG4, kFileTypeAppleM4V };
    return types;
}

// The picture's size as it is shown, after the track's transform. A 1920 × 1080 track with a
// quarter turn gives 1080 × 1920. Rounding removes the tiny errors a rotation matrix leaves, and
// the absolute value covers transforms that flip a side.
Size uprightSize(const AssetTrack& track)
{
    Rect box = track.preferredTransform.apply(Rect { { 0, 0 }, track.naturalSize });
    return { std::round(std::abs(box.size.width)), std::round(std::abs(box.size.height)) };
}

// Tracks that hold something to export (a composition track may be all empty time).
std::vector<std::shared_ptr<AssetTrack>> tracksWithMedia(Asset& asset, MediaType type)
{
    auto tracks = asset.tracksWithMediaType(type);
    std::erase_if(tracks, [](const auto& track) { return !track->hasMedia(); });
    return tracks;
}

// The part of range that lies inside the asset; an open or invalid range is the whole
// asset. A range that starts before 0 is refused: there is nothing before the start
// to export, and exporting something else than asked would be worse.
ErrorOr<TimeRange> clippedRange(const TimeRange& range, MediaTime duration)
{
    TimeRange whole { MediaTime::zero(), duration };
    if (!range.start.isNumeric())
        return whole;
    if (range.start < MediaTime::zero())
        return makeMediaError(kMediaErrorOperationNotAllowed, "The time range starts before the start of the asset: " + range.toString());
    if (range.start >= duration)
        return makeMediaError(kMediaErrorOperationNotAllowed, "The time range starts after the end of the asset");
    // An end past the asset is cut back, and a duration that is not numeric means up to the end.
    // For a 10 s asset, a range starting at 8 s and lasting 5 s becomes 8 s to 10 s.
    MediaTime end = range.duration.isNumeric() ? MediaTime::minimum(range.end(), duration) : duration;
    // Catches zero and negative durations; the start is already known to lie inside the asset.
    if (end <= range.start)
        return makeMediaError(kMediaErrorOperationNotAllowed, "The time range is empty");
    return TimeRange::fromTimeToTime(range.start, end);
}

// What the thread waiting on one re-encoding export learns from its pump.
struct PumpState {
    std::mutex mutex;
    // The _any variant is needed because its wait accepts a stop token, so a cancel wakes the
    // waiting thread without the pump's help.
    std::condition_variable_any changed;
    bool lanesEnded { false };
    std::optional<Error> failure;
};

} // namespace

// Returns null for a null asset, an unknown preset name, or a preset that does not suit this
// asset. Callers therefore have to check the result before setting any property on it.
std::shared_ptr<AssetExportSession> AssetExportSession::create(std::shared_ptr<Asset> asset, const std::string& presetName)
{
    const AssetExportPreset* preset = AssetExportPreset::named(presetName);
    if (!asset || !preset)
        return nullptr;
    auto compatible = exportPresetsCompatibleWithAsset(asset);
    if (std::find(compatible.begin(), compatible.end(), presetName) == compatible.end())
        return nullptr;
    return std::shared_ptr<AssetExportSession>(new AssetExportSession(std::move(asset), preset));
}

// The preset is borrowed, not owned: it points into the static list behind
// AssetExportPreset::all(), which lives as long as the program. The queue is serial, so runs of
// one session follow each other.
AssetExportSession::AssetExportSession(std::shared_ptr<Asset> asset, const AssetExportPreset* preset)
    : m_asset(std::move(asset))
    , m_preset(preset)
    , m_queue(DispatchQueue::createSerial("AssetExportSession"))
{
}

AssetExportSession::~AssetExportSession() = default;

std::vector<std::string> AssetExportSession::allExportPresets()
{
    std::vector<std::string> names;
    for (const auto& preset : AssetExportPreset::all())
        names.push_back(preset.name);
    return names;
}

// Builds the list that create checks against. Quality presets need video or audio, while fixed
// sizes need video. An unreadable asset, or one without media, gets an empty list.
std::vector<std::string> AssetExportSession::exportPresetsCompatibleWithAsset(const std::shared_ptr<Asset>& asset)
{
    std::vector<std::string> names;
    if (!asset || !asset->isReadable())
        return names;
    auto video = tracksWithMedia(*asset, MediaType::Video);
    auto audio = tracksWithMedia(*asset, MediaType::Audio);
    if (video.empty() && audio.empty())
        return names;
    // A composition is always rendered: there is no file whose packets could be copied.
    if (!asset->isComposition() && ff::canRemuxInto(asset->path(), kFileTypeQuickTimeMovie))
        names.push_back(kAssetExportPresetPassthrough);
    for (const auto& preset : AssetExportPreset::all()) {
        if (preset.kind == AssetExportPreset::Kind::Quality)
            names.push_back(preset.name);
    }
    if (video.empty())
        return names;
    // Only the first video track decides which sizes are offered.
    Size source = uprightSize(*video.front());
    for (const auto& preset : AssetExportPreset::all()) {
        if (preset.kind != AssetExportPreset::Kind::FixedSize)
            continue;
        names.push_back(preset.name);
        // Relies on all() listing the fixed sizes from small to large. A 1280 × 720 source gets
        // 640x480, 960x540 and 1280x720, then the loop ends, as larger boxes would give the same
        // picture. The one pixel of slack covers odd widths: 1279 is exported as 1278 and still
        // counts as whole.
        if (preset.outputSize(source).width >= source.width - 1)
            break; // this box already holds the whole picture
    }
    return names;
}

// An encoding export produces its own streams, so the source does not limit the container. With
// pass-through, the file's existing streams must fit the container, which is tested per type.
std::vector<std::string> AssetExportSession::supportedFileTypes() const
{
    if (!m_preset->isPassthrough())
        return containerTypes();
    std::vector<std::string> types;
    for (const auto& type : containerTypes()) {
        if (ff::canRemuxInto(m_asset->path(), type))
            types.push_back(type);
    }
    return types;
}

AssetExportSessionStatus AssetExportSession::status() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

float AssetExportSession::progress() const { return m_progress.load(); }

std::optional<Error> AssetExportSession::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

void AssetExportSession::setProgress(double fraction)
{
    float value = float(std::clamp(fraction, 0.0, 1.0));
    // Progress never goes back, although audio and video report separately.
    float current = m_progress.load();
    // A failed exchange reloads current, so the loop ends either when this value is stored or when
    // another thread has stored one at least as high.
    while (value > current && !m_progress.compare_exchange_weak(current, value)) { }
}

// Returns at once; the work happens on the session's queue. The handler runs on a global queue
// whatever the outcome, and status and error tell it what happened.
void AssetExportSession::exportAsynchronouslyWithCompletionHandler(std::function<void()> handler)
{
    Settings settings;
    {
        std::lock_guard lock(m_mutex);
        if (m_status == AssetExportSessionStatus::Waiting || m_status == AssetExportSessionStatus::Exporting) {
            logLine("AssetExportSession: an export is already running; the second request is refused");
            // The refused caller still gets its handler called, while the status and the stored
            // handler of the running export stay untouched.
            DispatchQueue::global()->async(std::move(handler));
            return;
        }
        m_status = AssetExportSessionStatus::Waiting;
        m_error.reset();
        m_completion = std::move(handler);
        // The public properties are copied here, so changing them after this call does not affect
        // the export just started.
        settings = { filePathFromURL(outputURL), outputFileType, timeRange, videoComposition, audioMix, shouldOptimizeForNetworkUse };
    }
    // setProgress can only raise the value, so a repeated export has to be reset here, before its
    // run is queued.
    m_progress = 0;
    // The captured shared pointer keeps the session alive until run returns, even if the caller
    // drops its own.
    m_queue->async([self = shared_from_this(), settings = std::move(settings)] { self->run(settings); });
}

// Only raises the stop request and returns. The running step notices it, unwinds, and finish then
// sets the status and calls the handler.
void AssetExportSession::cancelExport()
{
    std::lock_guard lock(m_mutex);
    m_stop.request_stop();
}

// The body of one export, on the session's queue. Each way out passes through finish, without
// which the status would stay Waiting or Exporting and later requests would be refused.
void AssetExportSession::run(Settings settings)
{
    std::stop_token stop;
    {
        std::lock_guard lock(m_mutex);
        stop = m_stop.get_token();
    }
    // Once the process ends its queues run no more of the pump's steps: the export
    // is cancelled then (and leaves nothing) instead of waiting for them.
    std::stop_callback atExit(ProcessExit::stopToken(), [this] { cancelExport(); });
    // Catches a cancel that came while the export was still waiting in the queue, before any file
    // is touched.
    if (stop.stop_requested())
        return finish(makeMediaError(kMediaErrorOperationCancelled, "The export was cancelled"));
    {
        std::lock_guard lock(m_mutex);
        m_status = AssetExportSessionStatus::Exporting;
    }
    // Settings are checked before either path starts, so a refused export creates no reader or
    // writer.
    auto check = [&]() -> ErrorOr<void> {
        if (settings.outputPath.empty())
            return makeMediaError(kMediaErrorOperationNotAllowed, "The export has no output URL");
        auto types = supportedFileTypes();
        if (std::find(types.begin(), types.end(), settings.fileType) == types.end())
            return makeMediaError(kMediaErrorOperationNotAllowed, "The output file type is not supported for this export: " + settings.fileType);
        if (auto error = m_asset->loadError())
            return *error;
        return {};
    };
    if (auto checked = check(); checked.isError())
        return finish(checked.releaseError());
    finish(m_preset->isPassthrough() ? runPassthrough(settings) : runReencode(settings));
}

ErrorOr<void> AssetExportSession::runPassthrough(const Settings& settings)
{
    if (settings.videoComposition)
        return makeMediaError(kMediaErrorOperationNotAllowed, "A pass-through export copies the streams and cannot apply a video composition");
    ff::RemuxRequest request;
    request.sourcePath = m_asset->path();
    request.outputPath = settings.outputPath;
    request.fileType = settings.fileType;
    // A range that cannot be used returns its error from here, before the remuxer is called.
    request.timeRange = TRY(clippedRange(settings.range, m_asset->duration()));
    request.optimizeForNetworkUse = settings.optimize;
    return ff::remux(request, m_stop.get_token(), [this](double fraction) { setProgress(fraction); });
}

// The order matters: the range and the lanes are set up before reading and writing start, and the
// session is opened before the first sample is appended. Once both ends are held, failures go
// through abandon so that neither is left running.
ErrorOr<void> AssetExportSession::runReencode(const Settings& settings)
{
    TimeRange range = TRY(clippedRange(settings.range, m_asset->duration()));
    auto reader = TRY(AssetReader::create(m_asset));
    reader->timeRange = range;
    auto writer = TRY(AssetWriter::create(settings.outputPath, settings.fileType));
    writer->shouldOptimizeForNetworkUse = settings.optimize;
    auto lanes = reencodeLanes(settings);
    for (auto& lane : lanes) {
        if (!reader->canAddOutput(lane.output) || !writer->canAddInput(lane.input))
            return makeMediaError(kMediaErrorExportFailed, "The export cannot read or write this asset's tracks");
        reader->addOutput(lane.output);
        writer->addInput(lane.input);
    }
    holdReaderAndWriter(reader, writer);
    if (!reader->startReading())
        return abandon(*reader, *writer, reader->error().value_or(makeMediaError(kMediaErrorExportFailed, "The asset cannot be read")));
    if (!writer->startWriting())
        return abandon(*reader, *writer, writer->error().value_or(makeMediaError(kMediaErrorExportFailed, "The output cannot be written")));
    // Samples keep their times from the source, so the output session starts at the range's start
    // instead of zero. For a range of 5 s to 8 s, the first picture is stamped 5 s.
    writer->startSessionAtSourceTime(range.start);
    if (auto pumped = pumpLanes(lanes, *writer, range); pumped.isError())
        return abandon(*reader, *writer, pumped.releaseError());
    finishWriting(*writer);
    holdReaderAndWriter(nullptr, nullptr);
    // finishWriting returns no result of its own; the writer's status tells whether the file was
    // completed.
    if (writer->status() != AssetWriterStatus::Completed)
        return writer->error().value_or(makeMediaError(kMediaErrorExportFailed, "The output could not be finished"));
    return {};
}

// Pairs a reader output with a writer input for each kind of media. Audio tracks share one lane
// and are mixed. Video tracks are combined only through a video composition; without one, the
// first track is exported.
std::vector<AssetExportSession::Lane> AssetExportSession::reencodeLanes(const Settings& settings) const
{
    auto videoTracks = tracksWithMedia(*m_asset, MediaType::Video);
    auto audioTracks = tracksWithMedia(*m_asset, MediaType::Audio);
    // A composition's pictures come out of its segments only through the compositor.
    std::optional<VideoComposition> videoComposition = settings.videoComposition;
    if (!videoComposition && m_asset->isComposition() && !videoTracks.empty())
        videoComposition = VideoComposition::videoCompositionWithPropertiesOfAsset(m_asset);
    std::vector<Lane> lanes;
    if (!videoTracks.empty())
        lanes.push_back(videoLane(videoTracks, videoComposition));
    if (!audioTracks.empty())
        lanes.push_back(audioLane(audioTracks, settings.audioMix));
    return lanes;
}

// Sets up scaling, rotation, frame rate and encoder for the picture. With a composition, the
// rendered picture is already upright, so transform keeps its default value. Without one, pictures
// stay stored as in the source and the track's transform travels to the output.
AssetExportSession::Lane AssetExportSession::videoLane(const std::vector<std::shared_ptr<AssetTrack>>& tracks, const std::optional<VideoComposition>& composition) const
{
    Lane lane;
    Size upright;
    AffineTransform transform;
    double sourceRate;
    if (composition) {
        auto output = AssetReaderVideoCompositionOutput::create(tracks);
        output->videoComposition = composition;
        lane.output = output;
        // Fractional render sizes are rendered at whole pixels.
        upright = { std::round(composition->renderSize.width), std::round(composition->renderSize.height) };
        sourceRate = 1.0 / composition->frameDuration.seconds();
    } else {
        const auto& track = tracks.front();
        lane.output = AssetReaderTrackOutput::create(track);
        upright = uprightSize(*track);
        transform = track->preferredTransform;
        sourceRate = track->nominalFrameRate;
    }
    // The preset fits the upright picture, but the encoder needs the stored size. A 1920 × 1080
    // track turned to 1080 × 1920 with the 960x540 preset gives out 540 × 960 and stored 960 ×
    // 540.
    Size out = m_preset->outputSize(upright);
    bool turned = VideoOrientation::swapsWidthAndHeight(transform);
    Size stored = turned ? Size { out.height, out.width } : out;
    // The kept display matrix moves the turned picture by the stored size; scale that too.
    Size storedSource = turned ? Size { upright.height, upright.width } : upright;
    // In the same example the scale is 960 / 1920 = 0.5, so a translation of 1080 becomes 540.
    // Unscaled, it would shift the smaller picture out of its frame.
    double scale = storedSource.width > 0 ? stored.width / storedSource.width : 1;
    transform.tx *= scale;
    transform.ty *= scale;
    // A 60 fps source under a 30 fps cap gives 30, and laneDelivery then drops pictures by
    // frameInterval. An unknown rate of 0 is encoded as 30 without dropping any.
    double rate = m_preset->outputFrameRate(sourceRate);
    if (rate + 0.01 < sourceRate)
        lane.frameInterval = 1.0 / rate;
    VideoOutputSettings video;
    video.codec = kVideoCodecTypeH264;
    video.width = stored.width;
    video.height = stored.height;
    video.compressionProperties.averageBitRate = m_preset->videoBitRate(out, rate);
    video.compressionProperties.profileLevel = m_preset->profileLevel;
    // A key frame every two seconds keeps seeking in the result quick.
    video.compressionProperties.maxKeyFrameInterval = std::max(1, int(std::lround(rate * 2)));
    video.compressionProperties.expectedSourceFrameRate = rate;
    // H.264 here is always SDR: an HDR source is tone-mapped to BT.709.
    video.colorProperties = VideoColorProperties { kColorPrimariesITU_R_709_2, kTransferFunctionITU_R_709_2, kYCbCrMatrixITU_R_709_2 };
    lane.input = AssetWriterInput::create(MediaType::Video, video);
    lane.input->transform = transform;
    return lane;
}

AssetExportSession::Lane AssetExportSession::audioLane(const std::vector<std::shared_ptr<AssetTrack>>& tracks, const std::optional<AudioMix>& mix) const
{
    Lane lane;
    auto output = AssetReaderAudioMixOutput::create(tracks);
    output->audioMix = mix;
    lane.output = output;
    // Takes the highest channel count found in any track's formats, so a mono track beside a
    // stereo one gives stereo. Formats without a stream description are passed over, leaving mono
    // if none has one.
    int channels = 1;
    for (const auto& track : tracks) {
        for (const auto& format : track->formatDescriptions) {
            if (format.streamDescription)
                channels = std::max(channels, int(format.streamDescription->channelsPerFrame));
        }
    }
    AudioOutputSettings audio;
    audio.formatID = kAudioFormatMPEG4AAC;
    // Presets write mono or stereo; wider sources are mixed down.
    audio.numberOfChannels = std::min(channels, 2);
    audio.sampleRate = 44100;
    audio.encoderBitRate = m_preset->audioBitRate;
    lane.input = AssetWriterInput::create(MediaType::Audio, audio);
    return lane;
}

void AssetExportSession::holdReaderAndWriter(std::shared_ptr<AssetReader> reader, std::shared_ptr<AssetWriter> writer)
{
    std::lock_guard lock(m_mutex);
    m_reader = std::move(reader);
    m_writer = std::move(writer);
}

// Stops both ends, lets go of them and hands the error back unchanged, so that a caller can return
// the result directly.
ErrorOr<void> AssetExportSession::abandon(AssetReader& reader, AssetWriter& writer, Error error)
{
    reader.cancelReading();
    writer.cancelWriting();
    holdReaderAndWriter(nullptr, nullptr);
    return error;
}

// The sample appended last on any lane moves the progress, up to 99% (finishing the file is the rest).
std::function<bool(std::shared_ptr<SampleBuffer>)> AssetExportSession::laneDelivery(const Lane& lane, const TimeRange& range)
{
    // Weak references let a delivery that arrives after the input or the session is gone end its
    // lane by returning false, instead of keeping them alive.
    std::weak_ptr<AssetWriterInput> weakInput = lane.input;
    std::weak_ptr<AssetExportSession> weakSelf = weak_from_this();
    // Shared, so that copies of the returned function keep one common mark. The very low start
    // value lets the first picture through.
    auto nextFrame = std::make_shared<double>(-1e9);
    double interval = lane.frameInterval;
    double start = range.start.seconds();
    double length = range.duration.seconds();
    return [=](std::shared_ptr<SampleBuffer> sample) {
        auto input = weakInput.lock();
        auto self = weakSelf.lock();
        if (!input || !self)
            return false;
        // The picture on screen at the start began before it; the file opens on it.
        if (sample->mediaType() == MediaType::Video && sample->presentationTimeStamp() < range.start) {
            // The part before the range is taken off the duration: with a start of 5 s, a picture
            // at 4.98 s lasting 0.04 s becomes one at 5 s lasting 0.02 s.
            MediaTime duration = sample->duration().isNumeric() ? sample->duration() - (range.start - sample->presentationTimeStamp()) : sample->duration();
            sample = SampleBuffer::createForImage(sample->imageBuffer(), range.start, duration);
        }
        double time = sample->presentationTimeStamp().seconds();
        if (interval > 0 && sample->mediaType() == MediaType::Video) {
            // Lower frame rate: keep the first picture of every interval.
            if (time + 1e-6 < *nextFrame)
                return true;
            *nextFrame = std::max(*nextFrame + interval, time + interval * 0.5);
        }
        // A failing append ends the lane; the writer's failure is read once every lane has ended.
        if (!input->appendSampleBuffer(sample))
            return false;
        // For a range of 10 s to 20 s, a sample at 15 s reports 0.495. An empty length would
        // divide by zero and is skipped.
        if (length > 0)
            self->setProgress((time - start) / length * 0.99);
        return true;
    };
}

// Blocks the session's queue until the lanes have ended or a stop is requested. Each lane gets its
// own serial queue, so audio and video can advance independently.
ErrorOr<void> AssetExportSession::pumpLanes(const std::vector<Lane>& lanes, AssetWriter& writer, const TimeRange& range)
{
    // Shared with the pump's callback, because a stop can end the wait below before that callback
    // has run, and it would then still write here.
    auto state = std::make_shared<PumpState>();
    auto stop = m_stop.get_token();
    auto pump = SamplePump::create();
    for (const auto& lane : lanes)
        pump->addLane(lane.input, DispatchQueue::createSerial("AssetExportSession.pump"), SamplePump::sourceFromOutput(lane.output), laneDelivery(lane, range));
    pump->start([stop] { return stop.stop_requested(); }, [state](std::optional<Error> failure) {
        std::lock_guard lock(state->mutex);
        state->failure = std::move(failure);
        state->lanesEnded = true;
        state->changed.notify_all(); });
    {
        std::unique_lock lock(state->mutex);
        state->changed.wait(lock, stop, [&] { return state->lanesEnded; });
    }
    // Checked before any failure, so an export stopped midway is reported as cancelled even if the
    // stop also made a lane fail.
    if (stop.stop_requested())
        return makeMediaError(kMediaErrorOperationCancelled, "The export was cancelled");
    std::optional<Error> failure;
    {
        std::lock_guard lock(state->mutex);
        failure = state->failure;
    }
    // A lane that ended on a refused append may bring no failure from the pump, so the writer is
    // asked as well.
    if (!failure && writer.status() == AssetWriterStatus::Failed)
        failure = writer.error();
    if (failure)
        return *failure;
    return {};
}

// Turns the writer's asynchronous finish into a blocking call. The flag covers a handler that runs
// before the wait begins. No stop token is used here, so from this point the writer's own result
// decides the outcome.
void AssetExportSession::finishWriting(AssetWriter& writer)
{
    struct Done {
        std::mutex mutex;
        std::condition_variable changed;
        bool finished { false };
    };
    auto done = std::make_shared<Done>();
    writer.finishWritingWithCompletionHandler([done] {
        std::lock_guard lock(done->mutex);
        done->finished = true;
        done->changed.notify_all();
    });
    std::unique_lock lock(done->mutex);
    done->changed.wait(lock, [&] { return done->finished; });
}

void AssetExportSession::finish(ErrorOr<void> result)
{
    std::function<void()> completion;
    {
        std::lock_guard lock(m_mutex);
        if (!result.isError()) {
            m_status = AssetExportSessionStatus::Completed;
        } else {
            Error error = result.releaseError();
            // Both domain and code are compared, since a code number means something only within
            // its domain.
            bool cancelled = error.domain == kMediaErrorDomain && error.code == kMediaErrorOperationCancelled;
            m_status = cancelled ? AssetExportSessionStatus::Cancelled : AssetExportSessionStatus::Failed;
            m_error = std::move(error);
        }
        // The handler is moved out under the lock but dispatched after it is released, with the
        // final status already set. It can therefore query the session or start another export.
        completion = std::move(m_completion);
        m_completion = nullptr;
        // A new stop source, so that the session can export again after a cancel.
        m_stop = std::stop_source();
    }
    if (!result.isError())
        m_progress = 1;
    if (completion)
        DispatchQueue::global()->async(std::move(completion));
}

} // namespace tov
