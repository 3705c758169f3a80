#include "platform/media/AssetWriterInput.h"

#include "platform/media/ffmpeg/AudioEncoder.h"
#include "platform/media/ffmpeg/PictureBytes.h"
#include "platform/media/ffmpeg/VideoEncoder.h"
#include "platform/media/ffmpeg/WriterCore.h"

#include <type_traits>

namespace tov {

namespace {

// Pictures waiting for the encoder: enough that the reader decodes the next
// frame while the encoder works on this one; x264 and x265 keep their own
// look-ahead, so more would only hold memory (a 1080p frame is 3 MB; at most
// ff::kPictureQueueBytes of them). On two cores or fewer every stage already
// waits for a core, and two are as fast.
size_t videoQueueCapacity() { return ff::usableCores() > 2 ? 3 : 2; }
// Audio buffers waiting for the encoder: about a third of a second of 1024-frame
// buffers at 44.1 kHz, so audio never starves while video is being encoded.
constexpr size_t kAudioQueueCapacity = 16;

// The stage: takes samples off the queue and encodes them until the queue ends
// (then drains the encoder) or is stopped. Every stage ends with an end (the
// encoder drained) or a failure report to the writer.
template <typename Encoder>
void runStage(std::stop_token stop, std::shared_ptr<ff::WriterCore> core, std::shared_ptr<ff::InputState> state, std::unique_ptr<Encoder> encoder)
{
    if constexpr (std::is_same_v<Encoder, ff::VideoEncoder>) {
        // Only asked while this function runs, which holds stop and core.
        encoder->setShouldStop([&stop, &core] { return stop.stop_requested() || core->status() != ff::WriterStatus::Writing; });
    }
    bool started = false;
    while (auto item = state->queue.pop(stop)) {
        if (core->status() != ff::WriterStatus::Writing)
            return;
        if (!started) {
            encoder->setSessionStart(core->sessionStart());
            started = true;
        }
        auto result = encoder->encode(**item);
        item->reset();
        state->scheduleIfReady();
        if (result.isError()) {
            core->fail(result.releaseError());
            return;
        }
    }
    if (stop.stop_requested() || core->status() != ff::WriterStatus::Writing)
        return;
    if (!started)
        encoder->setSessionStart(core->sessionStart());
    auto result = encoder->finish();
    if (result.isError())
        core->fail(result.releaseError());
}

} // namespace

AssetWriterInput::AssetWriterInput(MediaType type)
    : m_mediaType(type)
{
    if (type == MediaType::Video)
        m_state = std::make_shared<ff::InputState>(type, videoQueueCapacity());
    else
        m_state = std::make_shared<ff::InputState>(type, kAudioQueueCapacity);
}

std::shared_ptr<AssetWriterInput> AssetWriterInput::create(MediaType type, VideoOutputSettings settings)
{
    auto input = std::shared_ptr<AssetWriterInput>(new AssetWriterInput(type));
    input->m_videoSettings = std::move(settings);
    return input;
}

std::shared_ptr<AssetWriterInput> AssetWriterInput::create(MediaType type, AudioOutputSettings settings)
{
    auto input = std::shared_ptr<AssetWriterInput>(new AssetWriterInput(type));
    input->m_audioSettings = std::move(settings);
    return input;
}

AssetWriterInput::~AssetWriterInput()
{
    m_state->queue.close();
    joinStage();
}

ErrorOr<void> AssetWriterInput::validateSettings() const
{
    if (m_mediaType == MediaType::Video && m_videoSettings)
        return ff::VideoEncoder::validate(*m_videoSettings);
    if (m_mediaType == MediaType::Audio && m_audioSettings)
        return ff::AudioEncoder::validate(*m_audioSettings);
    return makeMediaError(kMediaErrorUnsupportedOutputSettings, "The input's settings do not match its media type");
}

ErrorOr<void> AssetWriterInput::start(std::shared_ptr<ff::WriterCore> core, ff::OutputFile& file, int stream, const ff::RateCeiling& shares)
{
    m_core = core;
    m_state->core = core;
    if (m_mediaType == MediaType::Video) {
        auto encoder = std::make_unique<ff::VideoEncoder>(*m_videoSettings, transform, file, stream, shares);
        m_stage = std::jthread(runStage<ff::VideoEncoder>, core, m_state, std::move(encoder));
        return {};
    }
    auto encoder = std::make_unique<ff::AudioEncoder>(*m_audioSettings, file, stream);
    TRY(encoder->open());
    m_stage = std::jthread(runStage<ff::AudioEncoder>, core, m_state, std::move(encoder));
    return {};
}

void AssetWriterInput::joinStage()
{
    if (m_stage.joinable() && m_stage.get_id() != std::this_thread::get_id())
        m_stage.join();
}

bool AssetWriterInput::isReadyForMoreMediaData() const
{
    auto core = m_core.lock();
    return core && core->isReady(*m_state);
}

void AssetWriterInput::requestMediaDataWhenReadyOnQueue(std::shared_ptr<DispatchQueue> queue, std::function<void()> block)
{
    m_state->setRequestBlock(std::move(queue), std::move(block));
}

bool AssetWriterInput::appendSampleBuffer(std::shared_ptr<SampleBuffer> sample) { return m_state->append(std::move(sample)); }

void AssetWriterInput::markAsFinished() { m_state->markAsFinished(); }

} // namespace tov
