#include "compression/engine/ZKOSKRAVAssetExportCataSession.h"

#include "platform/media/MediaError.h"
#include "platform/media/SamplePump.h"

#include <cmath>

using namespace tov;

void ZKOSKRAVAssetExportSessionCataDelegate::exportSessionWithProgress(const std::shared_ptr<ZKOSKRAVAssetExportCataSession>&, float) { }

void ZKOSKRAVAssetExportSessionCataDelegate::exportSessionRenderFrameWithPresentationTimeToBuffer(const std::shared_ptr<ZKOSKRAVAssetExportCataSession>&,
    const std::shared_ptr<PixelBuffer>&, MediaTime, const std::shared_ptr<PixelBuffer>&)
{
}

namespace {

// A serial queue must not be destroyed by a task running on it: its thread would
// have to join itself. The last reference is handed to a global queue instead.
void releaseQueue(std::shared_ptr<DispatchQueue> queue)
{
    if (queue && queue->isCurrent())
        DispatchQueue::global()->async([queue = std::move(queue)] {});
}

// Takes the pump blocks (and with them the inputs' references to the input queue)
// off the inputs, so that an input outliving the session, in a task still queued
// somewhere, never holds the queue's last reference.
void detachPumps(const std::shared_ptr<AssetWriterInput>& video, const std::shared_ptr<AssetWriterInput>& audio)
{
    for (const auto& input : { video, audio }) {
        if (input)
            input->requestMediaDataWhenReadyOnQueue(nullptr, nullptr);
    }
}

} // namespace

std::shared_ptr<ZKOSKRAVAssetExportCataSession> ZKOSKRAVAssetExportCataSession::exportSessionWithAsset(std::shared_ptr<Asset> asset)
{
    return std::shared_ptr<ZKOSKRAVAssetExportCataSession>(new ZKOSKRAVAssetExportCataSession(std::move(asset)));
}

ZKOSKRAVAssetExportCataSession::ZKOSKRAVAssetExportCataSession(std::shared_ptr<Asset> asset)
    : m_asset(std::move(asset))
{
}

ZKOSKRAVAssetExportCataSession::~ZKOSKRAVAssetExportCataSession()
{
    // Released mid-export by a caller that kept no reference: the export cannot go
    // on without its session, so it ends as cancelled, and whoever waits for the
    // block still hears of the end. The writer removes its partial file.
    if (m_running) {
        if (m_writer)
            m_writer->cancelWriting();
        if (m_reader)
            m_reader->cancelReading();
        auto handler = std::move(m_completionHandler);
        if (handler)
            handler();
    }
    detachPumps(m_videoInput, m_audioInput);
    // The last reference may go on the input queue itself (a pump or the cancel).
    releaseQueue(std::move(m_inputQueue));
}

int64_t ZKOSKRAVAssetExportCataSession::status() const
{
    std::lock_guard lock(m_mutex);
    if (m_failed)
        return StatusFailed;
    if (!m_writer)
        return StatusUnknown;
    switch (m_writer->status()) {
    case AssetWriterStatus::Writing:
        return StatusExporting;
    case AssetWriterStatus::Completed:
        return StatusCompleted;
    case AssetWriterStatus::Failed:
        return StatusFailed;
    case AssetWriterStatus::Cancelled:
        return StatusCancelled;
    default:
        return StatusUnknown;
    }
}

std::optional<Error> ZKOSKRAVAssetExportCataSession::error() const
{
    std::lock_guard lock(m_mutex);
    if (m_storedError)
        return m_storedError;
    if (m_writer) {
        if (auto error = m_writer->error())
            return error;
    }
    if (m_reader)
        return m_reader->error();
    return std::nullopt;
}

#define TOV_LOCKED_GETTER(Type, name, member)                          \
    std::shared_ptr<Type> ZKOSKRAVAssetExportCataSession::name() const \
    {                                                                  \
        std::lock_guard lock(m_mutex);                                 \
        return member;                                                 \
    }
TOV_LOCKED_GETTER(AssetReader, reader, m_reader)
TOV_LOCKED_GETTER(AssetReaderVideoCompositionOutput, videoOutput, m_videoOutput)
TOV_LOCKED_GETTER(AssetReaderOutput, audioOutput, m_audioOutput)
TOV_LOCKED_GETTER(AssetWriter, writer, m_writer)
TOV_LOCKED_GETTER(AssetWriterInput, videoInput, m_videoInput)
TOV_LOCKED_GETTER(AssetWriterInput, audioInput, m_audioInput)
TOV_LOCKED_GETTER(AssetWriterInputPixelBufferAdaptor, videoPixelBufferAdaptor, m_videoPixelBufferAdaptor)
TOV_LOCKED_GETTER(DispatchQueue, inputQueue, m_inputQueue)
#undef TOV_LOCKED_GETTER

// MARK: - Export set-up

void ZKOSKRAVAssetExportCataSession::exportAsynchronouslyWithCompletionHandler(std::function<void()> handler)
{
    {
        std::unique_lock lock(m_mutex);
        // One export at a time: a second start must not disturb the running one.
        if (m_running) {
            lock.unlock();
            if (handler)
                handler();
            return;
        }
    }
    // What an earlier, ended export left behind goes now, synchronously, so that
    // nothing of it can touch this export.
    reset();

    if (outputURL.empty())
        return failSetUp(makeMediaError(kMediaErrorExportFailed, "Output URL not set"), std::move(handler));

    auto createdReader = AssetReader::create(m_asset);
    if (createdReader.isError())
        return failSetUp(createdReader.releaseError(), std::move(handler));
    auto reader = createdReader.releaseValue();
    auto createdWriter = AssetWriter::create(outputURL, outputFileType);
    if (createdWriter.isError())
        return failSetUp(createdWriter.releaseError(), std::move(handler));
    auto writer = createdWriter.releaseValue();

    reader->timeRange = timeRange;
    writer->shouldOptimizeForNetworkUse = shouldOptimizeForNetworkUse;
    writer->metadata = metadata;

    ExportParameters parameters;
    parameters.rangeStart = timeRange.start.isNumeric() ? timeRange.start : MediaTime::zero();
    bool finiteRange = timeRange.duration.isValid() && !timeRange.duration.isPositiveInfinity();
    parameters.rangeSeconds = finiteRange ? timeRange.duration.seconds() : m_asset->duration().seconds();
    // The writer plans its rate control by the length: the file's average bit rate
    // stays under the settings' one.
    writer->overallDurationHint = finiteRange ? MediaTime::minimum(timeRange.duration, m_asset->duration() - parameters.rangeStart) : m_asset->duration();
    parameters.delegate = delegate;
    {
        std::lock_guard lock(m_mutex);
        m_reader = reader;
        m_writer = writer;
        m_parameters = parameters;
    }

    if (auto video = setUpVideo(*reader, *writer); video.isError())
        return failSetUp(video.releaseError(), std::move(handler));
    if (auto audio = setUpAudio(*reader, *writer); audio.isError())
        return failSetUp(audio.releaseError(), std::move(handler));

    uint64_t generation;
    bool hasVideo;
    bool hasAudio;
    {
        std::lock_guard lock(m_mutex);
        hasVideo = m_videoInput != nullptr;
        hasAudio = m_audioInput != nullptr;
    }
    // Without anything to pump nothing would ever end the export.
    if (!hasVideo && !hasAudio) {
        return failSetUp(makeMediaError(kMediaErrorExportFailed,
                             audioTrackDisabled ? "Nothing to export: the asset has no video track and its audio is disabled"
                                                : "Nothing to export: the asset has no video or audio track"),
            std::move(handler));
    }

    auto queue = DispatchQueue::createSerial("VideoEncoderInputQueue");
    {
        std::lock_guard lock(m_mutex);
        generation = ++m_generation;
        m_completionHandler = std::move(handler);
        m_running = true;
        m_inputQueue = queue;
    }

    // Start failures are not checked one by one: a reader that cannot start shows up
    // in the pump. A writer that cannot start never asks for data, so it ends the
    // export here.
    bool writing = writer->startWriting();
    reader->startReading();
    writer->startSessionAtSourceTime(parameters.rangeStart);
    if (!writing) {
        reader->cancelReading();
        queue->async([self = shared_from_this(), generation] { self->complete(generation); });
        return;
    }
    startPump(generation);
}

void ZKOSKRAVAssetExportCataSession::failSetUp(Error error, std::function<void()> handler)
{
    {
        std::lock_guard lock(m_mutex);
        m_storedError = std::move(error);
        m_failed = true;
    }
    if (handler)
        handler();
}

ErrorOr<void> ZKOSKRAVAssetExportCataSession::setUpVideo(AssetReader& reader, AssetWriter& writer)
{
    auto videoTracks = m_asset->tracksWithMediaType(MediaType::Video);
    if (videoTracks.empty())
        return {};
    VideoComposition composition = videoComposition ? *videoComposition : TRY(buildDefaultVideoComposition());

    auto output = AssetReaderVideoCompositionOutput::create(videoTracks, videoInputSettings);
    output->alwaysCopiesSampleData = false;
    output->videoComposition = composition;
    if (!reader.canAddOutput(output))
        return makeMediaError(kMediaErrorInvalidVideoComposition, "The reader refused the video composition output");
    reader.addOutput(output);

    // Without settings the writer could not encode; its validation says why.
    auto input = AssetWriterInput::create(MediaType::Video, videoSettings.value_or(VideoOutputSettings {}));
    input->expectsMediaDataInRealTime = false;
    if (!writer.canAddInput(input)) {
        auto valid = input->validateSettings();
        return valid.isError() ? valid.releaseError() : makeMediaError(kMediaErrorUnsupportedOutputSettings, "The writer refused the video input");
    }
    writer.addInput(input);

    // The adaptor's pool hands out the buffers a rendering delegate draws into.
    PixelBufferAttributes attributes;
    attributes.pixelFormat = PixelFormat::BGRA32;
    attributes.width = int(composition.renderSize.width);
    attributes.height = int(composition.renderSize.height);
    attributes.openGLESTextureCompatibility = true;
    attributes.openGLESFBOCompatibility = true;
    auto adaptor = AssetWriterInputPixelBufferAdaptor::create(input, attributes);

    std::lock_guard lock(m_mutex);
    m_videoOutput = output;
    m_videoInput = input;
    m_videoPixelBufferAdaptor = adaptor;
    return {};
}

ErrorOr<void> ZKOSKRAVAssetExportCataSession::setUpAudio(AssetReader& reader, AssetWriter& writer)
{
    if (audioTrackDisabled)
        return {};
    auto output = makeAudioOutput(m_asset->tracksWithMediaType(MediaType::Audio));
    if (!output)
        return {};
    output->alwaysCopiesSampleData = false;
    if (!reader.canAddOutput(output))
        return makeMediaError(kMediaErrorUnsupportedOutputSettings, "The reader refused the audio output");
    reader.addOutput(output);

    auto input = AssetWriterInput::create(MediaType::Audio, audioSettings.value_or(AudioOutputSettings {}));
    input->expectsMediaDataInRealTime = false;
    if (!writer.canAddInput(input)) {
        auto valid = input->validateSettings();
        return valid.isError() ? valid.releaseError() : makeMediaError(kMediaErrorUnsupportedOutputSettings, "The writer refused the audio input");
    }
    writer.addInput(input);

    std::lock_guard lock(m_mutex);
    m_audioOutput = output;
    m_audioInput = input;
    return {};
}

std::shared_ptr<AssetReaderOutput> ZKOSKRAVAssetExportCataSession::makeAudioOutput(const std::vector<std::shared_ptr<AssetTrack>>& audioTracks) const
{
    if (audioTracks.empty())
        return nullptr;
    AudioOutputSettings pcm;
    pcm.formatID = kAudioFormatLinearPCM;
    if (keepSpatialAudio) {
        auto mixOutput = AssetReaderAudioMixOutput::create(audioTracks, pcm);
        mixOutput->audioMix = audioMix;
        return mixOutput;
    }
    size_t index = audioTrackIndexWithFewestChannels(audioTracks).value_or(0);
    return AssetReaderTrackOutput::create(audioTracks[index], pcm);
}

std::optional<size_t> ZKOSKRAVAssetExportCataSession::audioTrackIndexWithFewestChannels(const std::vector<std::shared_ptr<AssetTrack>>& audioTracks)
{
    if (audioTracks.empty())
        return std::nullopt;
    // No real track has 99 channels, so the first described track always wins the
    // first comparison; without any description the first track is used.
    uint32_t best = 99;
    size_t chosen = 0;
    for (size_t i = 0; i < audioTracks.size(); ++i) {
        const auto& descriptions = audioTracks[i]->formatDescriptions;
        if (descriptions.empty() || !descriptions.front().streamDescription)
            continue;
        uint32_t channels = descriptions.front().streamDescription->channelsPerFrame;
        if (channels < best)
            chosen = i;
        best = std::min(best, channels);
    }
    return chosen;
}

// MARK: - Pump

void ZKOSKRAVAssetExportCataSession::startPump(uint64_t generation)
{
    std::shared_ptr<AssetReaderOutput> videoOutput;
    std::shared_ptr<AssetReaderOutput> audioOutput;
    std::shared_ptr<AssetWriterInput> videoInput;
    std::shared_ptr<AssetWriterInput> audioInput;
    std::shared_ptr<DispatchQueue> queue;
    {
        std::lock_guard lock(m_mutex);
        videoOutput = m_videoOutput;
        audioOutput = m_audioOutput;
        videoInput = m_videoInput;
        audioInput = m_audioInput;
        queue = m_inputQueue;
    }
    // The inputs keep their blocks and with them the pump, so everything the pump
    // calls holds the session (and through it the inputs) weakly.
    std::weak_ptr<ZKOSKRAVAssetExportCataSession> weakSelf = weak_from_this();
    auto pump = SamplePump::create();
    for (bool video : { true, false }) {
        const auto& input = video ? videoInput : audioInput;
        if (!input)
            continue;
        std::weak_ptr<AssetWriterInput> weakInput = input;
        pump->addLane(input, queue, SamplePump::sourceFromOutput(video ? videoOutput : audioOutput), [weakSelf, weakInput, video](const std::shared_ptr<SampleBuffer>& sample) {
            auto self = weakSelf.lock();
            auto input = weakInput.lock();
            return self && input && self->encodeSample(sample, *input, video);
        });
    }
    auto stopped = [weakSelf, generation] {
        auto self = weakSelf.lock();
        if (!self)
            return true;
        // A requested cancel runs next on this queue; feeding more is wasted work.
        std::lock_guard lock(self->m_mutex);
        return self->m_generation != generation || self->m_cancelRequested;
    };
    pump->start(stopped, [weakSelf, generation](std::optional<Error>) {
        // The reader's failure is read from the reader itself.
        if (auto self = weakSelf.lock())
            self->finish(generation);
    });
}

bool ZKOSKRAVAssetExportCataSession::encodeSample(const std::shared_ptr<SampleBuffer>& sample, AssetWriterInput& input, bool isVideo)
{
    std::shared_ptr<AssetReader> reader;
    std::shared_ptr<AssetWriter> writer;
    std::shared_ptr<AssetWriterInputPixelBufferAdaptor> adaptor;
    ExportParameters parameters;
    {
        std::lock_guard lock(m_mutex);
        reader = m_reader;
        writer = m_writer;
        adaptor = m_videoPixelBufferAdaptor;
        parameters = m_parameters;
    }
    if (!reader || !writer || reader->status() != AssetReaderStatus::Reading || writer->status() != AssetWriterStatus::Writing)
        return false;
    if (!isVideo)
        return input.appendSampleBuffer(sample);

    MediaTime fromRangeStart = sample->presentationTimeStamp() - parameters.rangeStart;
    float fraction = progressForPresentationTime(fromRangeStart, parameters.rangeSeconds);
    m_progress.store(fraction);
    auto delegate = parameters.delegate.lock();
    if (delegate)
        delegate->exportSessionWithProgress(shared_from_this(), fraction);
    if (!delegate || !delegate->implementsRenderFrame())
        return input.appendSampleBuffer(sample);
    auto pool = adaptor->pixelBufferPool();
    auto buffer = pool ? pool->createPixelBuffer() : ErrorOr<std::shared_ptr<PixelBuffer>>(makeMediaError(kMediaErrorOutOfMemory, "No pixel buffer pool"));
    if (buffer.isError()) {
        // Neither reader nor writer shows this failure, so the session keeps it.
        std::lock_guard lock(m_mutex);
        m_failed = true;
        if (!m_storedError)
            m_storedError = buffer.releaseError();
        return false;
    }
    delegate->exportSessionRenderFrameWithPresentationTimeToBuffer(shared_from_this(), sample->imageBuffer(), fromRangeStart, buffer.value());
    // The writer's session starts at the range's start in source time, so the
    // rendered frame keeps the source time of the sample it replaces.
    return adaptor->appendPixelBufferWithPresentationTime(buffer.releaseValue(), sample->presentationTimeStamp());
}

float ZKOSKRAVAssetExportCataSession::progressForPresentationTime(MediaTime timeFromRangeStart, double rangeSeconds)
{
    if (rangeSeconds == 0)
        return 1;
    return float(timeFromRangeStart.seconds() / rangeSeconds);
}

void ZKOSKRAVAssetExportCataSession::finish(uint64_t generation)
{
    std::shared_ptr<AssetReader> reader;
    std::shared_ptr<AssetWriter> writer;
    bool failedHere;
    {
        std::lock_guard lock(m_mutex);
        if (m_generation != generation)
            return;
        reader = m_reader;
        writer = m_writer;
        failedHere = m_failed;
    }
    if (!failedHere && (reader->status() == AssetReaderStatus::Cancelled || writer->status() == AssetWriterStatus::Cancelled))
        return; // The cancel completes the export.
    if (writer->status() == AssetWriterStatus::Failed)
        return complete(generation);
    if (reader->status() == AssetReaderStatus::Failed || failedHere) {
        // The file is useless without the rest of the source. The writer is
        // cancelled to drop it, yet the export failed: it reports failed, with the
        // reader's error, never cancelled.
        {
            std::lock_guard lock(m_mutex);
            m_failed = true;
            if (!m_storedError)
                m_storedError = reader->error();
        }
        writer->cancelWriting();
        return complete(generation);
    }
    // The finishing block holds the session until the export is complete.
    writer->finishWritingWithCompletionHandler([self = shared_from_this(), generation] { self->complete(generation); });
}

void ZKOSKRAVAssetExportCataSession::complete(uint64_t generation)
{
    std::function<void()> handler;
    {
        std::lock_guard lock(m_mutex);
        if (m_generation != generation || !m_running)
            return;
        // A failed or cancelled export leaves nothing at the output URL: the writer
        // stages its file under a hidden name and moves it there only once complete,
        // and removes the staged file after a failure or a cancel. So nothing is
        // removed here: a file at the output URL now belongs to someone else.
        handler = std::move(m_completionHandler);
        m_completionHandler = nullptr;
        m_running = false;
    }
    if (handler)
        handler();
}

// MARK: - Cancel and reset

void ZKOSKRAVAssetExportCataSession::cancelExport()
{
    std::shared_ptr<DispatchQueue> queue;
    uint64_t generation;
    {
        std::lock_guard lock(m_mutex);
        if (!m_inputQueue)
            return;
        queue = m_inputQueue;
        generation = m_generation;
        m_cancelRequested = true;
    }
    // Runs after any pump call already on the queue. The task holds the session so
    // that the completion block runs even when the caller lets go meanwhile.
    queue->async([self = shared_from_this(), generation] {
        std::shared_ptr<AssetReader> reader;
        std::shared_ptr<AssetWriter> writer;
        {
            std::lock_guard lock(self->m_mutex);
            if (self->m_generation != generation)
                return;
            reader = self->m_reader;
            writer = self->m_writer;
        }
        writer->cancelWriting();
        reader->cancelReading();
        self->complete(generation);
        self->reset();
    });
}

void ZKOSKRAVAssetExportCataSession::reset()
{
    std::shared_ptr<DispatchQueue> queue;
    std::function<void()> handler;
    std::shared_ptr<AssetReader> reader;
    std::shared_ptr<AssetWriter> writer;
    std::shared_ptr<AssetWriterInput> videoInput;
    std::shared_ptr<AssetWriterInput> audioInput;
    {
        std::lock_guard lock(m_mutex);
        ++m_generation;
        m_storedError.reset();
        m_failed = false;
        m_cancelRequested = false;
        m_running = false;
        m_parameters = {};
        // Released outside the lock: their destructors may wait for worker threads.
        reader = std::move(m_reader);
        writer = std::move(m_writer);
        m_videoOutput.reset();
        m_audioOutput.reset();
        videoInput = std::move(m_videoInput);
        audioInput = std::move(m_audioInput);
        m_videoPixelBufferAdaptor.reset();
        queue = std::move(m_inputQueue);
        handler = std::move(m_completionHandler);
        m_completionHandler = nullptr;
    }
    m_progress.store(0);
    detachPumps(videoInput, audioInput);
    releaseQueue(std::move(queue));
}
